// A picture of the player's own, copied into their folder, offered and played beside the
// shipped ones.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"

namespace zz {
namespace {

// In a scratch folder: data/, a copy of the game's data, and own/, an empty player's folder.
void CopyGameAndPlayerFolders() {
  std::filesystem::create_directory("data");
  std::filesystem::create_directory("own");
  std::filesystem::copy(ZZ_GAME_DATA_DIR, "data", std::filesystem::copy_options::recursive);
}

// Runs the runner in data/ on play.txt beside it, with the sound card's settings and the
// temporary folder `temp` ("TEMP=DIR"), its log in log.txt and its errors in err.txt: whether
// it ended with status 0.
bool RunPlayInData(const std::string& temp) {
  const std::string command = "cd data && " + temp + " BLASTER='A220 I7 D1' " +
                              std::string(ZZ_BIN_DIR) +
                              "/zigzaggo-script ../play.txt --log ../log.txt 2>../err.txt";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

TEST(PlayerPictures, AnOwnPictureIsOfferedFirstAndPlayed) {
  testing::ScratchDir dir;
  CopyGameAndPlayerFolders();
  // The player's picture: the house's images with only its first three dots.
  std::filesystem::copy_file("data/HOUSE.1", "own/MINE.1");
  std::filesystem::copy_file("data/HOUSE.2", "own/MINE.2");
  {
    std::ifstream in("data/HOUSE.DOT", std::ios::binary);
    std::ofstream out("own/MINE.DOT", std::ios::binary);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) out << line << "\n";
  }
  testing::WriteTextFile("play.txt",
                         "seed 3\n"
                         "host player-dir " +
                             dir.path() +
                             "/own\n"
                             "# Enter closes the title; its greeting plays first\n"
                             "key Enter\n"
                             "wait 5000\n"
                             "click 48 67    # new picture\n"
                             "# the list's sound plays before it opens\n"
                             "wait 1500\n"
                             "click 260 135  # the first name\n"
                             "wait 200\n"
                             "click 384 231  # Ok\n"
                             "wait 20000\n"
                             "key a\n"
                             "wait 5000\n");
  // Every file the game opens in the two folders is only read: none is opened for writing
  // (which shows as a close after writing, even with nothing written), changed or made there,
  // but for the game's own temporary files.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  constexpr uint32_t kWriting =
      IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  ASSERT_GE(::inotify_add_watch(watch, "own", kWriting | IN_OPEN), 0);
  ASSERT_GE(::inotify_add_watch(watch, "data", kWriting), 0);
  ASSERT_TRUE(RunPlayInData("TEMP=" + dir.path())) << testing::ReadTextFile("err.txt");
  std::vector<std::string> written;
  int opened = 0;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->mask & IN_OPEN) ++opened;
      if (e->mask & kWriting) written.push_back(e->len > 0 ? e->name : "(the folder)");
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  EXPECT_GE(opened, 2) << "the picture's images were opened";
  EXPECT_TRUE(written.empty()) << written.front();

  const std::vector<std::string> events =
      testing::LoggedEvents(testing::ReadLogFile("log.txt"), "");
  // Three dots and the clicks of a few buttons (the title's too); a shipped picture has 20 dots
  // or more.
  const auto joins = std::count(events.begin(), events.end(), "bank 1");
  EXPECT_GE(joins, 3);
  EXPECT_LE(joins, 3 + 5);
  EXPECT_EQ(std::count(events.begin(), events.end(), "bank 2"), 0);
}

// The player's own pictures are listed in the order of their names; the wheel scrolls the list
// and a double-click on a name starts that picture, as the runner's script plays them.
TEST(PlayerPictures, OwnPicturesComeByNameAndTheWheelAndADoubleClickChooseOne) {
  testing::ScratchDir dir;
  CopyGameAndPlayerFolders();
  // Made out of the order of their names.
  for (const char* stem : {"ZOO", "APE", "MOLE"}) {
    for (const char* ext : {".1", ".2", ".DOT"}) {
      std::filesystem::copy_file(std::string("data/HOUSE") + ext, std::string("own/") + stem + ext);
    }
  }
  testing::WriteTextFile("play.txt", "seed 3\nhost player-dir " + dir.path() +
                                         "/own\n"
                                         "key Enter\n"
                                         "wait 5000\n"
                                         "click 48 67    # new picture\n"
                                         "wait 1500\n"
                                         "wheel 1        # APE goes off the top\n"
                                         "wait 200\n"
                                         "doubleclick 260 135  # the first line: MOLE\n"
                                         "wait 3000\n");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, "own", IN_OPEN), 0);
  ASSERT_TRUE(RunPlayInData("TEMP=" + dir.path())) << testing::ReadTextFile("err.txt");
  std::vector<std::string> opened;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0) opened.push_back(e->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  std::sort(opened.begin(), opened.end());
  opened.erase(std::unique(opened.begin(), opened.end()), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"MOLE.1", "MOLE.DOT"}));
  // Chosen with no alert: the double-click's name was the one chosen.
  EXPECT_TRUE(testing::LoggedEvents(testing::ReadLogFile("log.txt"), "alert ").empty());
}

// A start image whose container would unpack to a gigabyte (it says so in its header, or its
// runs would make it so) is refused at once with its own error number: the alert says so and the
// temporary folder never holds more than an image's worth.
TEST(PlayerPictures, AnImageThatWouldUnpackToAGigabyteIsRefusedAtOnce) {
  // Stored "x", then 250 compressed blocks of seven runs of 4114 bytes: 7 MB from 13 KB.
  const auto container = [](uint32_t claimed) {
    std::string c = "PBCMP1";
    c += std::string(2, '\0');
    for (int i = 0; i < 4; ++i) c += static_cast<char>((claimed >> (8 * i)) & 0xFF);
    c += std::string("\xff\x7f\0\0", 4);  // block size 32767, check 0
    std::string block = std::string("\x00\xfe", 2);
    for (int k = 0; k < 7; ++k) block += "\x1f\xff\x55";
    for (int k = 0; k < 250; ++k)
      c += static_cast<char>(block.size()) + std::string(1, '\0') + block;
    return c + std::string(2, '\0');
  };
  struct Case {
    const char* name;
    uint32_t claimed;
  };
  for (const Case c : {Case{"by its header", 1150000000u}, Case{"by its runs", 150000u}}) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    CopyGameAndPlayerFolders();
    std::filesystem::create_directory("tmp");
    std::filesystem::copy_file("data/HOUSE.DOT", "own/BIG.DOT");
    std::filesystem::copy_file("data/HOUSE.2", "own/BIG.2");
    testing::WriteTextFile("own/BIG.1", container(c.claimed));
    testing::WriteTextFile("play.txt", "seed 3\nhost player-dir " + dir.path() +
                                           "/own\n"
                                           "key Enter\n"
                                           "wait 5000\n"
                                           "click 48 67    # new picture\n"
                                           "wait 1500\n"
                                           "click 260 135  # the first name\n"
                                           "wait 200\n"
                                           "click 384 231  # Ok\n"
                                           "wait 3000\n");
    ASSERT_TRUE(RunPlayInData("TMP=" + dir.path() + "/tmp")) << testing::ReadTextFile("err.txt");
    EXPECT_EQ(testing::LoggedEvents(testing::ReadLogFile("log.txt"), "alert "),
              std::vector<std::string>{"alert Error  1045 while / opening picture!"})
        << testing::ReadTextFile("log.txt");
    EXPECT_TRUE(testing::EntriesOf("tmp").empty());
  }
}

// Drawings dropped on the game as it starts: each becomes one of the player's pictures at the
// main screen, told in an alert and first in the list at once, under a name that hides no
// shipped picture; a drawing the tool refuses, and a file that is not there, are told in the
// tool's words, and leave nothing in the player's folder.
TEST(PlayerPictures, ADroppedDrawingBecomesAPictureOrIsToldWhyNot) {
  testing::ScratchDir dir;
  CopyGameAndPlayerFolders();
  const std::string ring =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
      "<circle cx=\"200\" cy=\"150\" r=\"100\" fill=\"none\" stroke=\"black\" "
      "stroke-width=\"6\"/></svg>\n";
  testing::WriteTextFile("my ring.svg", ring);
  // A drawing named as a shipped picture is.
  testing::WriteTextFile("house.svg", ring);
  // Half a ring: no closed part to colour.
  testing::WriteTextFile(
      "open.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
      "<path d=\"M 120 150 A 100 100 0 1 1 280 150\" fill=\"none\" stroke=\"black\" "
      "stroke-width=\"6\"/></svg>\n");
  const std::string here = dir.path() + "/";
  testing::WriteTextFile("play.txt",
                         "seed 3\n"
                         "host player-dir " +
                             here +
                             "own\n"
                             "host drop " +
                             here +
                             "my ring.svg\n"
                             "host drop " +
                             here +
                             "house.svg\n"
                             "host drop " +
                             here +
                             "open.svg\n"
                             "host drop " +
                             here +
                             "missing.png\n"
                             "key Enter\n"
                             "wait 8000\n"
                             "key Enter\n"
                             "wait 3000\n"
                             "key Enter\n"
                             "wait 3000\n"
                             "key Enter\n"
                             "wait 3000\n"
                             "key Enter\n"
                             "wait 3000\n"
                             "click 48 67    # new picture\n"
                             "wait 1500\n"
                             "click 260 135  # the first name\n"
                             "wait 200\n"
                             "click 384 231  # Ok\n"
                             "wait 20000\n"
                             "key a\n"
                             "wait 8000\n");
  ASSERT_TRUE(RunPlayInData("TEMP=" + dir.path())) << testing::ReadTextFile("err.txt");
  std::vector<std::string> alerts;
  int joins = 0;
  bool whole_reason = false;
  for (const std::string& e : testing::LoggedEvents(testing::ReadLogFile("log.txt"), "")) {
    if (e.rfind("alert ", 0) == 0) alerts.push_back(e);
    if (e == "bank 1") ++joins;
    if (e.rfind("error open.svg has no closed part to colour in: ", 0) == 0) whole_reason = true;
  }
  EXPECT_EQ(alerts,
            (std::vector<std::string>{
                "alert Your new picture is / MYRING!", "alert Your new picture is / HOUSE2!",
                "alert open.svg has no / closed part to...", "alert Cannot read / missing.png"}));
  std::vector<std::string> own;
  for (const auto& entry : std::filesystem::directory_iterator("own")) {
    own.push_back(entry.path().filename().string());
  }
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::string>{"HOUSE2.1", "HOUSE2.2", "HOUSE2.DOT", "MYRING.1",
                                           "MYRING.2", "MYRING.DOT"}));
  // The whole reason is on the error output.
  EXPECT_TRUE(whole_reason);
  // The first name of the list is the first picture made, and it plays: its dots join
  // themselves (a ring of at least ten).
  EXPECT_GE(joins, 10);
}

}  // namespace
}  // namespace zz
