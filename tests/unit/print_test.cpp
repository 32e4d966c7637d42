#include "print/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "ui/sprites.h"
#include "unit/host_log.h"
#include "unit/ui_modal.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Pixels;

constexpr int kAlertButtonX = 317;  // the middle of the alert box's button
constexpr int kAlertButtonY = 279;
constexpr int64_t kInkedBandBytes = 4 + 960 + 2;
constexpr int64_t kHeaderBytes = 5;

// A game on the headless host with the white picture area of a fresh start and the pointer
// shown; each case makes its own.
struct PrintBench {
  PrintBench() {
    host.Attach(m);
    SetGraphicsMode(m);
    FillSpriteBank(g.sprites);
    g.random.engine.seed(7);
    g.saveUnder.assign(64000, 0);
    FillBox(m, 100, 0, 639, 479, 15);
    MouseShow(m);
  }

  // Prints, with the virtual clock standing at 0 when the print starts.
  void Print() { PrintPicture(g); }
  // When the byte with this index of a print without failures is offered.
  int64_t OfferedAt(int64_t index) const { return (index + 1) * host.conditions.printer_byte_us; }
  // A click on the alert box's button, which closes the box open at that moment or the next
  // one to open.
  void ClickAlertButton(int64_t at_us) {
    host.SchedulePress(at_us, kAlertButtonX, kAlertButtonY);
    host.ScheduleRelease(at_us + 20000, kAlertButtonX, kAlertButtonY);
  }
  void ShotAt(int64_t at_us, Pixels& shot) {
    host.ScheduleAction(at_us, [this, &shot] { shot = m.screen.pixels; });
  }
  // A screen where neighbouring pixels differ, in every colour: every band has ink, and a pixel
  // not put back shows.
  void Paper() { testing::PaintBusyScreen(m); }
  // The events of one kind, without their times, in order.
  std::vector<std::string> Events(const std::string& kind) const {
    return testing::LoggedEvents(host, kind);
  }
  std::vector<int64_t> TimesOf(const std::string& kind) const {
    return testing::LoggedTimes(host, kind);
  }

  HeadlessHost host;
  Machine m{host};
  Game g{m};
};

// The stream of a page: the line spacing, each band's bit image when it has one and its line
// end, then the page end. `bands` are the bands sent; `lines` the inked ones by number.
Bytes PageStream(const std::map<int, LineBuffer>& lines, int bands = kPrintBands,
                 bool page_end = true) {
  Bytes out = {0x1b, 0x33, 0x14, 0x0d, 0x0a};
  for (int band = 0; band < bands; ++band) {
    auto it = lines.find(band);
    if (it != lines.end()) {
      out.insert(out.end(), {0x1b, 0x4c, 0xc0, 0x03});
      out.insert(out.end(), it->second.begin(), it->second.end());
    }
    out.insert(out.end(), {0x0d, 0x0a});
  }
  if (page_end) out.insert(out.end(), {0x0d, 0x0a, 0x0c});
  return out;
}

LineBuffer LineWith(int index, uint8_t value) {
  LineBuffer line{};
  line[static_cast<size_t>(index)] = value;
  return line;
}

// A black line down screen column 300: every printed band has ink, byte 300 all set.
void DrawColumnLine(PrintBench& b) {
  DrawLine(b.m, 300, 0, 300, 479, 0);
}
std::map<int, LineBuffer> ColumnLineBands() {
  std::map<int, LineBuffer> lines;
  for (int band = 0; band < kPrintBands; ++band) lines[band] = LineWith(300, 0xff);
  return lines;
}

TEST(PrintBands, EachPixelLandsInItsColumnByteAndBit) {
  struct Case {
    const char* name;
    int x, y, colour;
    int colouringMode;
    int band;  // -1: the page stays blank
    int index;
    uint8_t value;
  };
  const Case cases[] = {
      {"black at the left edge, bottom row of band 5", 100, 47, 0, 0, 5, 100, 0x01},
      {"black at the right edge, top row of band 0", 639, 0, 0, 0, 0, 639, 0x80},
      {"black in row 2 of band 12", 371, 98, 0, 0, 12, 371, 0x20},
      {"black in the last printed row", 200, 367, 0, 0, 45, 200, 0x01},
      {"light red while joining", 250, 20, 12, 0, 2, 250, 0x08},
      {"light red while colouring", 250, 20, 12, -1, -1, 0, 0},
      {"black while colouring", 250, 20, 0, -1, 2, 250, 0x08},
      {"red", 250, 20, 4, 0, -1, 0, 0},
      {"dark grey", 250, 20, 8, 0, -1, 0, 0},
      {"black on the tool panel", 99, 20, 0, 0, -1, 0, 0},
      {"black below the printed rows", 300, 368, 0, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintBench b;
    b.g.colouringMode = c.colouringMode;
    PutPixel(b.m, c.x, c.y, c.colour);
    b.Print();
    std::map<int, LineBuffer> lines;
    if (c.band >= 0) lines[c.band] = LineWith(c.index, c.value);
    EXPECT_EQ(b.host.printer_bytes(), PageStream(lines));
  }
}

TEST(PrintBands, UnjoinedDotsPrintOnlyUntilColouringBegins) {
  // A dot as the game draws it: a light red circle of radius 3, next to a black line.
  for (const int colouringMode : {0, -1}) {
    SCOPED_TRACE(colouringMode);
    PrintBench b;
    b.g.colouringMode = colouringMode;
    DrawCircle(b.m, 400, 100, 3, 12);
    DrawLine(b.m, 200, 96, 200, 103, 0);
    b.Print();
    const Bytes& sent = b.host.printer_bytes();
    // Band 12 holds rows 96 to 103: the line, and the circle across its columns 397 to 403.
    const size_t band12 = kHeaderBytes + 12 * 2 + 4;
    ASSERT_GT(sent.size(), band12 + 960);
    EXPECT_EQ(sent[band12 + 200], 0xff);
    int dotColumns = 0;
    for (int x = 395; x <= 405; ++x) dotColumns += sent[band12 + static_cast<size_t>(x)] != 0;
    EXPECT_EQ(dotColumns, colouringMode ? 0 : 7);
  }
}

TEST(PrintPage, BlankPictureSendsOnlyLineEndsAndTheFormFeed) {
  PrintBench b;
  b.Print();
  Bytes want = {0x1b, 0x33, 0x14, 0x0d, 0x0a};
  for (int band = 0; band < 46; ++band) want.insert(want.end(), {0x0d, 0x0a});
  want.insert(want.end(), {0x0d, 0x0a, 0x0c});
  EXPECT_EQ(b.host.printer_bytes(), want);
  EXPECT_EQ(b.Events("print"), std::vector<std::string>{"print end 100"});
}

TEST(PrintPage, InkedBandsSendTheirBitImagesBandByBand) {
  PrintBench b;
  DrawColumnLine(b);
  PutPixel(b.m, 100, 7, 0);
  std::map<int, LineBuffer> lines = ColumnLineBands();
  lines[0][100] = 0x01;
  b.Print();
  EXPECT_EQ(b.host.printer_bytes(), PageStream(lines));
  EXPECT_EQ(b.host.printer_bytes().size(), 5u + 46u * 966u + 3u);
}

TEST(PrintPage, EscDuringBandThreeEndsThePageAfterIt) {
  PrintBench b;
  DrawColumnLine(b);
  // Other keys are dropped; Esc arrives while band 3 is being sent.
  b.host.ScheduleKey(b.OfferedAt(kHeaderBytes + 100), "x");
  b.host.ScheduleKey(b.OfferedAt(kHeaderBytes + 3 * kInkedBandBytes + 500), "\x1b");
  b.Print();
  EXPECT_EQ(b.host.printer_bytes(), PageStream(ColumnLineBands(), 4));
  EXPECT_EQ(b.Events("print"),
            std::vector<std::string>{"print end " +
                                     std::to_string(kHeaderBytes + 4 * kInkedBandBytes + 3)});
}

TEST(PrintStatus, ACheckThatFailsShowsItsAlertAndSendsNothing) {
  struct Case {
    int status;
    const char* alert;
  };
  const Case cases[] = {
      {0x20, "alert Your printer is / out of paper!"},
      {0x01, "alert Your printer / is off-line!"},
      {0x08, "alert Your printer / isn't turned on!"},
      // Only the first matching message shows: out of paper, then off-line, then turned off.
      {0x29, "alert Your printer is / out of paper!"},
      {0x09, "alert Your printer / is off-line!"},
      {0x98, "alert Your printer / isn't turned on!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    PrintBench b;
    b.Paper();
    b.host.conditions.printer_status = c.status;
    const Pixels before = b.m.screen.pixels;
    b.ClickAlertButton(500000);
    b.Print();
    EXPECT_TRUE(b.host.printer_bytes().empty());
    EXPECT_EQ(b.Events("alert"), std::vector<std::string>{c.alert});
    EXPECT_TRUE(b.Events("print").empty());  // no job was begun
    EXPECT_TRUE(b.m.screen.pixels == before);
    EXPECT_EQ(b.m.mouse.counter, 0);
  }
}

TEST(PrintFailures, EachFailureIsRecoveredOrStopsWithItsAlert) {
  // The page of the paper screen: ink in every band. Byte 3 is the line end of the line
  // spacing group; byte 6 the 4Ch of the first band's bit-image command; 500 and 1000 are
  // columns of the first and the second band. The "at" number counts the bands from 1.
  PrintBench clean;
  clean.Paper();
  clean.Print();
  const Bytes page = clean.host.printer_bytes();
  ASSERT_EQ(page.size(), 5u + 46u * 966u + 3u);
  const auto last = static_cast<int64_t>(page.size()) - 1;

  struct Case {
    const char* name;
    int64_t index;
    PrinterReply reply;
    int attempts;
    const char* alert;  // "" when the page is recovered
  };
  const Case cases[] = {
      {"time-out in a command", 6, {PrinterOutcome::kTimeOut, 0}, 2, ""},
      {"time-out in the columns", 1000, {PrinterOutcome::kTimeOut, 0}, 1, ""},
      {"I/O errors in the line spacing", 3, {PrinterOutcome::kIoError, 0}, 5, ""},
      {"I/O errors at the form feed", last, {PrinterOutcome::kIoError, 0}, 3, ""},
      {"out of paper",
       6,
       {PrinterOutcome::kOutOfPaper, 0},
       -1,
       "alert Something is wrong / with your printer!"},
      {"out of paper at the form feed",
       last,
       {PrinterOutcome::kOutOfPaper, 0},
       -1,
       "alert Something is wrong / with your printer!"},
      {"device fault",
       2000,
       {PrinterOutcome::kDeviceFault, 0},
       1,
       "alert A printer error has / occurred. Printing stopped!"},
      {"other error in band 1",
       500,
       {PrinterOutcome::kOtherError, 71},
       -1,
       "alert Error 71 at 1 / Printing stopped!"},
      {"other error in band 46",
       last - 5,
       {PrinterOutcome::kOtherError, 25},
       -1,
       "alert Error 25 at 46 / Printing stopped!"},
      {"other error at the start",
       0,
       {PrinterOutcome::kOtherError, 24},
       -1,
       "alert Error 24 at 0 / Printing stopped!"},
      {"other error at the form feed",
       last,
       {PrinterOutcome::kOtherError, 57},
       -1,
       "alert Error 57 at 47 / Printing stopped!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintBench b;
    b.Paper();
    b.host.conditions.printer_failures.push_back({c.index, c.reply, c.attempts});
    const Pixels before = b.m.screen.pixels;
    const std::string alert = c.alert;
    if (!alert.empty()) b.ClickAlertButton(0);
    b.Print();
    const Bytes& sent = b.host.printer_bytes();
    if (alert.empty()) {
      // Only the failed byte went again: the printer took the page as without the failure.
      EXPECT_TRUE(sent == page);
      EXPECT_TRUE(b.Events("alert").empty());
      EXPECT_EQ(b.Events("print fail").size(), static_cast<size_t>(c.attempts));
      EXPECT_EQ(b.Events("print end").size(), 1u);
    } else {
      // Everything before the failed byte, and nothing after it.
      EXPECT_TRUE(sent == Bytes(page.begin(), page.begin() + c.index));
      EXPECT_EQ(b.Events("alert"), std::vector<std::string>{alert});
      EXPECT_EQ(b.Events("print cut"),
                std::vector<std::string>{"print cut " + std::to_string(c.index)});
    }
    EXPECT_TRUE(b.m.screen.pixels == before);
    EXPECT_EQ(b.m.mouse.counter, 0);
  }
}

TEST(PrintFailures, EachTimeOutWaitsASecondBeforeTheByteGoesAgain) {
  PrintBench b;
  b.host.conditions.printer_failures.push_back({7, {PrinterOutcome::kTimeOut, 0}, 3});
  b.Print();
  const std::vector<int64_t> times = b.TimesOf("print fail 7 timeout");
  ASSERT_EQ(times.size(), 3u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 1000);
    EXPECT_LE(times[i] - times[i - 1], 1001);
  }
  // The page itself takes 100 bytes of 0.1 ms: the three waits make up the rest.
  const std::vector<int64_t> end = b.TimesOf("print end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_GE(end[0], 3000);
  EXPECT_LE(end[0], 3020);
  EXPECT_EQ(b.host.printer_bytes(), PageStream({}));
}

TEST(PrintFailures, EscLeavesAPrinterThatKeepsFailingWithoutAFormFeed) {
  struct Case {
    const char* name;
    PrinterOutcome outcome;
    int64_t esc_us;
    // The offers made until Esc is read: one a second, or one every short pause.
    size_t fewest_offers, most_offers;
  };
  const Case cases[] = {
      {"endless time-outs", PrinterOutcome::kTimeOut, 3500000, 4, 4},
      {"endless I/O errors", PrinterOutcome::kIoError, 500000, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintBench b;
    DrawColumnLine(b);
    b.host.conditions.printer_failures.push_back({kHeaderBytes + 10, {c.outcome, 0}, -1});
    b.host.ScheduleKey(c.esc_us - 200000, "q");  // not Esc: the retries go on
    b.host.ScheduleKey(c.esc_us, "\x1b");
    b.Print();
    // The header and band 0's first ten bytes; the job is cut, with no form feed after it.
    const Bytes page = PageStream(ColumnLineBands());
    EXPECT_TRUE(b.host.printer_bytes() == Bytes(page.begin(), page.begin() + kHeaderBytes + 10));
    EXPECT_EQ(b.Events("print end").size(), 0u);
    EXPECT_EQ(b.Events("print cut"), std::vector<std::string>{"print cut 15"});
    EXPECT_TRUE(b.Events("alert").empty());
    const std::vector<int64_t> cut = b.TimesOf("print cut");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_GE(cut[0] * 1000, c.esc_us);
    EXPECT_LE(cut[0] * 1000, c.esc_us + 1001000);
    const size_t offers = b.Events("print fail").size();
    EXPECT_GE(offers, c.fewest_offers);
    EXPECT_LE(offers, c.most_offers);
  }
}

TEST(PrintWindow, ShowsTheTextAndOneBarStepPerBandSent) {
  PrintBench b;
  b.Paper();
  DrawColumnLine(b);
  // The form feed times out once: the window stands with all 46 steps for a second.
  const int64_t form_feed = kHeaderBytes + 46 * kInkedBandBytes + 2;
  b.host.conditions.printer_failures.push_back({form_feed, {PrinterOutcome::kTimeOut, 0}, 1});
  const Pixels before = b.m.screen.pixels;
  Pixels opened{};
  Pixels ten{};
  Pixels all{};
  int hidden = 99;
  b.ShotAt(b.OfferedAt(2), opened);
  b.ShotAt(b.OfferedAt(kHeaderBytes + 10 * kInkedBandBytes + 500), ten);
  b.ShotAt(b.OfferedAt(form_feed) + 500000, all);
  b.host.ScheduleAction(b.OfferedAt(form_feed) + 500000,
                        [&b, &hidden] { hidden = b.m.mouse.counter; });
  b.Print();

  using Fixture = testing::UiModalFixture;
  EXPECT_TRUE(Fixture::ShowsText(opened, "Printing - Press Esc To Stop", 27, 33, 15, 7));
  EXPECT_EQ(Fixture::At(opened, 256, 416 + 15), 7);  // the text starts at (256,416)
  // The panel's black border and the empty bar inside its outline.
  EXPECT_EQ(Fixture::At(opened, 245, 402), 0);
  EXPECT_EQ(Fixture::At(opened, 490, 453), 0);
  for (int x = 277; x <= 459; ++x) {
    EXPECT_EQ(Fixture::At(opened, x, 434), 0) << x;
    EXPECT_EQ(Fixture::At(opened, x, 444), 0) << x;
  }
  for (int x = 278; x <= 458; ++x) EXPECT_NE(Fixture::At(opened, x, 439), 12) << x;

  // Ten bands sent: steps 0 to 9 fill x 278 to 317.
  for (int y = 435; y <= 443; ++y) {
    for (int x = 278; x <= 317; ++x) EXPECT_EQ(Fixture::At(ten, x, y), 12) << x << "," << y;
    EXPECT_NE(Fixture::At(ten, 318, y), 12) << y;
  }
  // All 46: the last step covers x 458 to 461, over the outline's right edge at 459.
  for (int y = 435; y <= 443; ++y) {
    for (int x = 278; x <= 461; ++x) EXPECT_EQ(Fixture::At(all, x, y), 12) << x << "," << y;
    EXPECT_NE(Fixture::At(all, 462, y), 12) << y;
  }
  EXPECT_EQ(Fixture::At(all, 459, 434), 0);
  EXPECT_EQ(Fixture::At(all, 459, 444), 0);

  // The pointer stays hidden while the window is up, and the screen comes back as it was.
  EXPECT_EQ(hidden, -1);
  EXPECT_EQ(b.m.mouse.counter, 0);
  EXPECT_TRUE(b.m.screen.pixels == before);
}

TEST(PrintWindow, TheWindowStaysWhileAnAlertIsOpenAndAllComesBackAfter) {
  PrintBench b;
  b.Paper();
  b.host.conditions.printer_failures.push_back({2000, {PrinterOutcome::kDeviceFault, 0}, -1});
  const Pixels before = b.m.screen.pixels;
  Pixels ahead{};
  Pixels during{};
  b.ShotAt(b.OfferedAt(1999), ahead);
  b.ShotAt(b.OfferedAt(2000) + 500000, during);
  b.ClickAlertButton(b.OfferedAt(2000) + 1000000);
  b.Print();
  using Fixture = testing::UiModalFixture;
  EXPECT_EQ(Fixture::At(during, 220, 165), 0);  // the box's border
  EXPECT_TRUE(Fixture::ShowsText(during, "A printer error has", 13, 33, 15, 7));
  for (int y = 402; y <= 453; ++y)
    for (int x = 245; x <= 490; ++x) ASSERT_EQ(Fixture::At(during, x, y), Fixture::At(ahead, x, y));
  EXPECT_TRUE(b.m.screen.pixels == before);
  EXPECT_EQ(b.m.mouse.counter, 0);
}

TEST(PrintWindow, APrinterNoteShowsInTheBoxOnceTheWindowIsGone) {
  PrintBench b;
  b.Paper();
  b.host.conditions.printer_note = {"Your picture is saved", "in Pictures!"};
  const Pixels before = b.m.screen.pixels;
  Pixels note{};
  const int64_t page = kHeaderBytes + 46 * kInkedBandBytes + 3;
  b.ShotAt(b.OfferedAt(page) + 500000, note);
  b.ClickAlertButton(b.OfferedAt(page) + 1000000);
  b.Print();
  const std::vector<std::string> events = [&] {
    std::vector<std::string> out;
    for (const std::string& e : b.Events("")) {
      if (e.rfind("print", 0) == 0 || e.rfind("alert", 0) == 0) out.push_back(e);
    }
    return out;
  }();
  EXPECT_EQ(events, (std::vector<std::string>{"print end 44444",
                                              "alert Your picture is saved / in Pictures!"}));
  // While the note shows, the progress window is already gone.
  for (int y = 402; y <= 453; ++y)
    for (int x = 245; x <= 490; ++x) {
      ASSERT_EQ(testing::UiModalFixture::At(note, x, y), before[static_cast<size_t>(y * 640 + x)])
          << x << "," << y;
    }
  EXPECT_TRUE(testing::UiModalFixture::ShowsText(note, "Ok", 18, 40, 15, 7));
  EXPECT_TRUE(b.m.screen.pixels == before);
  EXPECT_EQ(b.m.mouse.counter, 0);
}

}  // namespace
}  // namespace zz
