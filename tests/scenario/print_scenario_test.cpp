// Printing from the print button, in the whole game and through the headless runner.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/printer_backends.h"
#include "scenario/play_run.h"
#include "unit/catalogue_file.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::At;
using testing::GameRun;
using testing::Pixels;

constexpr int kPrintButtonX = 48;
constexpr int kPrintButtonY = 177;

// The page of a picture area with no ink: the line spacing, 46 line ends and the page end.
Bytes BlankPage() {
  Bytes page = {0x1b, 0x33, 0x14, 0x0d, 0x0a};
  for (int band = 0; band < 46; ++band) page.insert(page.end(), {0x0d, 0x0a});
  page.insert(page.end(), {0x0d, 0x0a, 0x0c});
  return page;
}

// The 960 columns of a band, when the band has ink; empty otherwise.
Bytes BandColumns(const Bytes& page, int band) {
  size_t at = 5;
  for (int b = 0; at < page.size(); ++b) {
    const bool ink = page[at] == 0x1b;
    if (b == band) return ink ? Bytes(page.begin() + at + 4, page.begin() + at + 964) : Bytes{};
    at += ink ? 966 : 2;
  }
  return {};
}

TEST(PrintButton, PrintsTheBlankPictureAreaAfterItsClickAndPutsTheScreenBack) {
  GameRun run;
  testing::AddBankSounds(run);
  const int64_t press = testing::kTitleGoneMs + 100;
  const size_t before = run.ShotAt(press - 100);
  run.Click(press, kPrintButtonX, kPrintButtonY);
  const size_t during = run.ShotAt(press + 55);  // 100 bytes of 0.1 ms from the release
  const size_t after = run.ShotAt(press + 200);
  run.Run(press + 300);

  EXPECT_EQ(run.host.printer_bytes(), BlankPage());
  std::vector<int64_t> click = run.TimesOf("bank 1");
  click.erase(std::remove_if(click.begin(), click.end(), [&](int64_t t) { return t < press; }),
              click.end());
  const std::vector<int64_t> end = run.TimesOf("print end 100");
  ASSERT_EQ(click.size(), 1u);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(click[0], press + 50);
  EXPECT_GE(end[0], click[0]);
  EXPECT_LE(end[0], press + 70);
  // The window shows the bar while the page goes out; afterwards the screen is as it was.
  EXPECT_EQ(At(run.shot(during), 245, 402), 0);
  EXPECT_EQ(At(run.shot(during), 300, 434), 0);
  EXPECT_EQ(At(run.shot(before), 300, 434), 15);
  EXPECT_TRUE(run.shot(after) == run.shot(before));
}

TEST(PrintButton, UnjoinedDotsPrintAndAColourFilledInLightRedDoesNot) {
  // While joining: the three dots of the top row, light red circles at y 20, are in band 2.
  {
    GameRun run;
    const std::vector<Dot> dots = testing::GridDots(3);
    testing::WritePlayPicture(run, "BALL", dots);
    testing::ChooseFirstPicture(run, 300);
    run.Click(testing::kPictureReadyMs, kPrintButtonX, kPrintButtonY);
    run.Run(testing::kPictureReadyMs + 8000);
    const Bytes band2 = BandColumns(run.host.printer_bytes(), 2);
    ASSERT_EQ(band2.size(), 960u);
    for (const Dot& d : dots) {
      EXPECT_NE(band2[static_cast<size_t>(d.x - 3)], 0) << d.x;
      EXPECT_NE(band2[static_cast<size_t>(d.x + 3)], 0) << d.x;
    }
    EXPECT_EQ(band2[130], 0);  // between the first two dots
  }
  // Colouring: the inner square filled light red prints white inside its black outline.
  {
    GameRun run;
    const std::vector<Dot> dots = testing::GridDots(1);
    testing::WritePlayPicture(run, "BALL", dots);
    testing::ChooseFirstPicture(run, 300);
    const int64_t ready = testing::kPictureReadyMs;
    run.Click(ready, dots[0].x, dots[0].y);
    run.Click(ready + 3000, 365, 450);  // the light red swatch
    run.Click(ready + 3200, 300, 200);  // inside the inner square
    const size_t filled = run.ShotAt(ready + 3400);
    run.Click(ready + 3400, kPrintButtonX, kPrintButtonY);
    run.Run(ready + 12000);
    ASSERT_EQ(At(run.shot(filled), 300, 200), 12);
    // Band 25 holds rows 200 to 207: the two squares' sides at 200, 250, 350 and 400.
    const Bytes band25 = BandColumns(run.host.printer_bytes(), 25);
    ASSERT_EQ(band25.size(), 960u);
    for (const int x : {200, 250, 350, 400}) EXPECT_EQ(band25[static_cast<size_t>(x)], 0xff) << x;
    for (int x = 251; x <= 349; ++x) EXPECT_EQ(band25[static_cast<size_t>(x)], 0) << x;
    EXPECT_TRUE(run.Logged("print end " + std::to_string(run.host.printer_bytes().size())));
  }
}

// The runner binary on the build's data directory, printing once after the title.
struct RunnerPrint {
  explicit RunnerPrint(const std::string& conditions, const std::string& after = "",
                       const std::string& options = "") {
    std::filesystem::copy(ZZ_GAME_DATA_DIR, dir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Enter closes the title (and the alert of a data directory without its picture).
    testing::WriteTextFile("print.txt", "seed 7\n" + conditions +
                                            "key Enter\n"
                                            "key Enter\n"
                                            "wait 5000\n"
                                            "click 48 177   # print\n" +
                                            after + "wait 4000\n");
    const std::string command = std::string(ZZ_BIN_DIR) +
                                "/zigzaggo-script print.txt --log log.txt --printer printed.bin " +
                                options + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string text = testing::ReadTextFile("printed.bin");
    printed.assign(text.begin(), text.end());
    for (const LogRecord& record : testing::ReadLogFile("log.txt")) {
      const std::string& event = record.event;
      if (event.find("opening TITLE!") != std::string::npos) continue;
      if (event.rfind("print", 0) == 0 || event.rfind("alert", 0) == 0) events.push_back(event);
    }
  }
  testing::ScratchDir dir;
  int status = -1;
  Bytes printed;
  std::vector<std::string> events;  // the printer's and the alert box's
};

TEST(PrintRunner, ScriptedPrinterFailuresGiveTheirAlertsOrTheWholePage) {
  const Bytes page = BlankPage();
  struct Case {
    const char* name;
    std::string conditions;
    std::string after;  // input after the click
    size_t printed;     // bytes of the blank page the printer took
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no failure", "", "", page.size(), {"print end 100"}},
      {"two time-outs",
       "host printer-fail 6 timeout 2\n",
       "",
       page.size(),
       {"print fail 6 timeout", "print fail 6 timeout", "print end 100"}},
      {"out of paper before the start",
       "host printer-status 20\n",
       "wait 1000\nkey Enter\n",
       0,
       {"alert Your printer is / out of paper!"}},
      {"the port reports paper, I/O error and time-out at once",
       "host printer-fail 3 status 29\n",
       "wait 1000\nkey Enter\n",
       3,
       {"print fail 3 paper", "alert Something is wrong / with your printer!", "print cut 3"}},
      {"the port reports an I/O error and a time-out, twice",
       "host printer-fail 3 status 09 2\n",
       "",
       page.size(),
       {"print fail 3 ioerror", "print fail 3 ioerror", "print end 100"}},
      {"another error in band 3",
       "host printer-fail 10 other 71\n",
       "wait 1000\nkey Enter\n",
       10,
       {"print fail 10 other 71", "alert Error 71 at 3 / Printing stopped!", "print cut 10"}},
      {"Esc while the printer keeps timing out",
       "host printer-fail 10 timeout\n",
       "wait 2500\nkey Esc\n",
       10,
       {"print fail 10 timeout", "print fail 10 timeout", "print fail 10 timeout", "print cut 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunnerPrint run(c.conditions, c.after);
    ASSERT_EQ(run.status, 0) << testing::ReadTextFile("err.txt");
    EXPECT_TRUE(run.printed == Bytes(page.begin(), page.begin() + static_cast<long>(c.printed)));
    EXPECT_EQ(run.events, c.events);
  }
}

// What a printout's destination tells the player shows in the runner, in the player's language,
// so that a translator sees each of those alerts on the screen.
TEST(PrintRunner, EachNoteOfThePrintoutsDestinationShowsInTheLanguageAfterThePrint) {
  const std::vector<testing::CatalogueEntry> french =
      testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/fr.po");
  const char* names[] = {"saved-in-pictures", "saved-at-home", "not-saved",   "not-sent",
                         "folder-missing",    "is-folder",     "broken-link", "link",
                         "not-plain",         "read-only"};
  std::vector<std::string> shown;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    PrinterJobNote note;
    ASSERT_TRUE(printing::PrinterNoteNamed(name, note));
    const std::string english = note.line1 + "\n" + note.line2;
    std::string translation;
    for (const testing::CatalogueEntry& e : french) {
      if (e.context == "alert" && e.english == english) translation = e.translation;
    }
    ASSERT_NE(translation.find('\n'), std::string::npos) << english;
    translation.replace(translation.find('\n'), 1, " / ");
    RunnerPrint run(std::string("host printer-note ") + name + "\n", "wait 6000\nkey Enter\n",
                    "--language fr");
    ASSERT_EQ(run.status, 0) << testing::ReadTextFile("err.txt");
    EXPECT_EQ(run.events, (std::vector<std::string>{"print end 100", "alert " + translation}));
    shown.push_back(translation);
  }
  // Each name is a note of its own.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(std::unique(shown.begin(), shown.end()), shown.end());
  // A name that is none is refused with the names there are.
  RunnerPrint wrong("host printer-note saved\n");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("printer-note is one of saved-in-pictures, "),
            std::string::npos);
}

}  // namespace
}  // namespace zz
