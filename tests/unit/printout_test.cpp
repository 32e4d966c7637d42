// The printout: where each dot of the game's stream lands on the sheet, and the PDF and PNG
// files that carry the sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/png.h"
#include "desktop/printer_backends.h"
#include "desktop/printout_png.h"
#include "platform/printing/escp_render.h"
#include "platform/printing/printout_pdf.h"
#include "unit/files_scratch_dir.h"
#include "unit/printout_fixtures.h"

namespace zz {
namespace {

using printing::Paper;
using printing::PrintedPage;
using testing::Band;
using testing::Bytes;
using testing::GameStream;

// Page pixels at 360 dots an inch. The 8-inch line is centred: 48 pixels from the left edge of
// an A4 sheet, 90 on Letter. The first line end moves the paper 20/216 inch below the top
// margin of 54/216 inch, to pixel row 123; each further line end 33 1/3 rows; the pins are 5
// rows apart, and a column is 3 pixels wide with its dot centred on the middle one.
constexpr int kA4Left = 48;
constexpr int kLetterLeft = 90;
constexpr int kBand0Top = 123;
constexpr int kBand1Top = 157;
constexpr int kBand2Top = 190;

// A dot is a 5 x 5 square without its corners.
constexpr long kDotInk = 21;

// Checks the dot whose centre column is x and whose top row is top; a dot with no other touching
// it shows its round corners.
void ExpectDot(const PrintedPage& page, int x, int top, const std::string& what,
               bool alone = true) {
  SCOPED_TRACE(what + " at x " + std::to_string(x) + ", top " + std::to_string(top));
  for (int y = top; y < top + 5; ++y) {
    EXPECT_TRUE(page.InkAt(x - 1, y) && page.InkAt(x, y) && page.InkAt(x + 1, y)) << "row " << y;
  }
  EXPECT_TRUE(page.InkAt(x - 2, top + 1) && page.InkAt(x + 2, top + 3));
  if (alone) {
    EXPECT_FALSE(page.InkAt(x - 2, top) || page.InkAt(x + 2, top + 4)) << "round";
  }
}

TEST(Printout, DotsOfABandSitWhereItsPinsAndColumnsPutThem) {
  struct Case {
    Paper paper;
    int left;
    int width;
    int height;
  };
  for (const Case& c :
       {Case{Paper::kA4, kA4Left, 2976, 4209}, Case{Paper::kLetter, kLetterLeft, 3060, 3960}}) {
    SCOPED_TRACE(c.paper == Paper::kA4 ? "A4" : "Letter");
    const Bytes stream = GameStream({Band({{0, 0x10}, {100, 0x80}, {639, 0x01}})});
    const std::vector<PrintedPage> pages = printing::RenderEscp(stream, c.paper);
    ASSERT_EQ(pages.size(), 1u);
    const PrintedPage& page = pages[0];
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    ExpectDot(page, c.left + 1, kBand0Top + 15, "column 0, pin 4");
    ExpectDot(page, c.left + 301, kBand0Top, "column 100, pin 1");
    ExpectDot(page, c.left + 1918, kBand0Top + 35, "column 639, pin 8");
    EXPECT_EQ(testing::InkCount(page), 3 * kDotInk) << "nothing else is inked";
  }
}

TEST(Printout, EachBandOverlapsTheLastAsOnPaper) {
  // The line feed is 20/216 inch while the eight pins span 24/216: the first pin of a band
  // fires above where the last pin of the band before it did.
  const Bytes stream =
      GameStream({Band({{200, 0x01}, {300, 0xFF}}), Band({{200, 0x80}, {300, 0xFF}})});
  const std::vector<PrintedPage> pages = printing::RenderEscp(stream, Paper::kA4);
  ASSERT_EQ(pages.size(), 1u);
  const PrintedPage& page = pages[0];
  ExpectDot(page, kA4Left + 601, kBand0Top + 35, "band 0, pin 8", false);
  ExpectDot(page, kA4Left + 601, kBand1Top, "band 1, pin 1", false);
  EXPECT_LT(kBand1Top, kBand0Top + 35);
  // Two full columns make one unbroken stroke of 74 rows, not two of 40.
  const int x = kA4Left + 901;
  EXPECT_FALSE(page.InkAt(x, kBand0Top - 1));
  for (int y = kBand0Top; y <= kBand1Top + 39; ++y) EXPECT_TRUE(page.InkAt(x, y)) << "row " << y;
  EXPECT_FALSE(page.InkAt(x, kBand1Top + 40));
}

TEST(Printout, BlankBandsStillFeedThePaper) {
  const Bytes stream = GameStream({{}, {}, Band({{100, 0x80}})});
  const std::vector<PrintedPage> pages = printing::RenderEscp(stream, Paper::kA4);
  ASSERT_EQ(pages.size(), 1u);
  ExpectDot(pages[0], kA4Left + 301, kBand2Top, "band 2, pin 1");
  EXPECT_EQ(testing::InkCount(pages[0]), kDotInk);
}

TEST(Printout, FollowsTheCommandsItKnowsAndStepsOverOthers) {
  struct Dot {
    size_t page;
    int x;  // from the left end of the line
    int top;
  };
  struct Case {
    const char* name;
    Bytes stream;
    size_t pages;
    std::vector<Dot> dots;
    long ink;
  };
  // Without ESC 3 the line feed is 1/6 inch (36/216): the first line sits at 90/216, row 150.
  // Without any line feed the head is at the top margin, 54/216, row 90.
  const std::vector<Case> cases = {
      {"ESC 3 sets the line feed",
       {0x1B, '3', 72, 0x0A, 0x1B, 'L', 1, 0, 0x80},
       1,
       {{0, 1, 210}},
       kDotInk},
      {"ESC J feeds at once", {0x1B, 'J', 100, 0x1B, 'L', 1, 0, 0x80}, 1, {{0, 1, 257}}, kDotInk},
      {"ESC K prints 60 columns an inch",
       {0x0A, 0x1B, 'K', 2, 0, 0x80, 0x80},
       1,
       {{0, 3, 150}, {0, 9, 150}},
       2 * kDotInk},
      {"an image goes on where the last ended",
       {0x0A, 0x1B, 'L', 1, 0, 0x80, 0x1B, 'L', 1, 0, 0x80},
       1,
       {{0, 1, 150}, {0, 4, 150}},
       36},
      {"CR takes the head back",
       {0x0A, 0x1B, 'L', 1, 0, 0x80, 0x0D, 0x1B, 'L', 1, 0, 0x80},
       1,
       {{0, 1, 150}},
       kDotInk},
      {"a parameter is not a command", {0x0A, 0x1B, '!', 0x1B, 'L', 1, 0, 0x80}, 1, {}, 0},
      {"ESC * 7 prints 144 columns an inch",
       {0x0A, 0x1B, '*', 7, 3, 0, 0x80, 0x00, 0x80},
       1,
       {{0, 1, 150}, {0, 6, 150}},
       2 * kDotInk},
      {"24-pin images are stepped over",
       {0x0A, 0x1B, '*', 39, 1, 0, 0x1B, 'L', 1, 0, 0x80},
       1,
       {},
       0},
      {"an image cut short prints what came",
       {0x0A, 0x1B, 'L', 0xC0, 0x03, 0x80, 0x80},
       1,
       {{0, 1, 150}, {0, 4, 150}},
       36},
      {"FF starts a new sheet",
       {0x0A, 0x1B, 'L', 1, 0, 0x80, 0x0C, 0x1B, 'L', 1, 0, 0x08},
       2,
       {{0, 1, 150}, {1, 1, 90 + 20}},
       2 * kDotInk},
      {"unknown bytes print nothing", {'H', 'i', 0x07, 0x1B, 0x7F, 0x0A}, 1, {}, 0},
      {"nothing moved, nothing printed", {0x1B, '3', 20, 0x0D}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PrintedPage> pages = printing::RenderEscp(c.stream, Paper::kA4);
    ASSERT_EQ(pages.size(), c.pages);
    for (const Dot& d : c.dots) {
      ExpectDot(pages[d.page], kA4Left + d.x, d.top, c.name,
                c.ink == kDotInk * long(c.dots.size()));
    }
    long ink = 0;
    for (const PrintedPage& page : pages) ink += testing::InkCount(page);
    EXPECT_EQ(ink, c.ink);
  }
}

TEST(Printout, StreamsOfAnyLengthStayOnTheSheetOrOffIt) {
  // Far more line feeds and columns than a sheet holds: the dots beyond it are dropped.
  Bytes stream;
  for (int k = 0; k < 200; ++k) stream.insert(stream.end(), {0x1B, 'J', 255});
  stream.insert(stream.end(), {0x1B, 'L', 0xFF, 0xFF});
  stream.insert(stream.end(), 65535, 0xFF);
  for (int k = 0; k < 40; ++k) stream.push_back(0x0C);
  const std::vector<PrintedPage> pages = printing::RenderEscp(stream, Paper::kA4);
  ASSERT_EQ(pages.size(), static_cast<size_t>(printing::kMaxPages));
  for (const PrintedPage& page : pages) EXPECT_EQ(testing::InkCount(page), 0);
}

TEST(Printout, PdfShowsTheSheetsDotForDot) {
  testing::ScratchDir dir;
  for (Paper paper : {Paper::kA4, Paper::kLetter}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "A4" : "Letter");
    Bytes stream = testing::PictureStream();
    const Bytes second = GameStream({Band({{320, 0xFF}})});
    stream.insert(stream.end(), second.begin(), second.end());
    const std::vector<PrintedPage> pages = printing::RenderEscp(stream, paper);
    ASSERT_EQ(pages.size(), 2u);
    Bytes pdf;
    std::string error;
    ASSERT_TRUE(printing::WritePdf(pages, paper, pdf, error)) << error;
    testing::WriteBytes("sheet.pdf", pdf);
    std::vector<PrintedPage> shown;
    ASSERT_TRUE(testing::RasterisePdf("sheet.pdf", "shown", shown, error)) << error;
    ASSERT_EQ(shown.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      // The renderer rounds the sheet up to whole pixels: 4209.45 rows of A4 make 4210.
      EXPECT_NEAR(shown[k].width, pages[k].width, 1);
      EXPECT_NEAR(shown[k].height, pages[k].height, 1);
      EXPECT_GT(testing::InkCount(pages[k]), 0);
      EXPECT_EQ(testing::InkDifferences(shown[k], pages[k]), 0) << "sheet " << k + 1;
    }
  }
}

TEST(Printout, PngHoldsTheSheetPixelForPixel) {
  testing::ScratchDir dir;
  const std::vector<PrintedPage> pages =
      printing::RenderEscp(testing::PictureStream(), Paper::kLetter);
  ASSERT_EQ(pages.size(), 1u);
  Bytes png;
  std::string error;
  ASSERT_TRUE(printing::WritePng(pages[0], png, error)) << error;
  testing::WriteBytes("sheet.png", png);
  std::array<uint32_t, 16> black_on_white{};
  black_on_white.fill(0xFFFFFF);
  black_on_white[0] = 0x000000;
  IndexedImage image;
  ASSERT_TRUE(ReadIndexedPng("sheet.png", black_on_white, image, error)) << error;
  ASSERT_EQ(image.width, pages[0].width);
  ASSERT_EQ(image.height, pages[0].height);
  long differences = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool black = image.pixels[static_cast<size_t>(y * image.width + x)] == 0;
      differences += black != pages[0].InkAt(x, y);
    }
  }
  EXPECT_GT(testing::InkCount(pages[0]), 0);
  EXPECT_EQ(differences, 0);
}

TEST(Printout, PaperFollowsTheLocale) {
  struct Case {
    const char* width_mm;
    const char* locale;
    Paper paper;
  };
  const Case cases[] = {
      {"216", "", Paper::kLetter},
      {"210", "en_US.UTF-8", Paper::kA4},
      {"", "en_US.UTF-8", Paper::kLetter},
      {"", "fr_CA", Paper::kLetter},
      {"", "es_MX.UTF-8", Paper::kLetter},
      {"", "en_GB.UTF-8", Paper::kA4},
      {"", "de_DE@euro", Paper::kA4},
      {"", "C", Paper::kA4},
      {"", "", Paper::kA4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printing::PaperForLocale(c.width_mm, c.locale), c.paper)
        << "width " << c.width_mm << ", locale " << c.locale;
  }
}

TEST(Printout, EscpRenderToolWritesThePrintout) {
  testing::ScratchDir dir;
  const Bytes stream = testing::PictureStream();
  testing::WriteBytes("in.prn", stream);
  const std::string tool = std::string(ZZ_BIN_DIR) + "/zigzaggo-tool";
  std::string output;
  ASSERT_EQ(printing::RunProgram({tool, "escp-render", "in.prn", "out.png", "--paper", "letter"},
                                 true, output),
            0)
      << output;
  std::array<uint32_t, 16> black_on_white{};
  black_on_white.fill(0xFFFFFF);
  black_on_white[0] = 0x000000;
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("out.png", black_on_white, image, error)) << error;
  const PrintedPage expected = printing::RenderEscp(stream, Paper::kLetter)[0];
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);

  ASSERT_EQ(printing::RunProgram({tool, "escp-render", "in.prn", "out.pdf", "--paper", "a4"}, true,
                                 output),
            0)
      << output;
  std::vector<PrintedPage> shown;
  ASSERT_TRUE(testing::RasterisePdf("out.pdf", "shown", shown, error)) << error;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(testing::InkDifferences(shown[0], printing::RenderEscp(stream, Paper::kA4)[0]), 0);

  // A wrong paper is a wrong command line (status 2); a file it cannot write is a failure (1).
  EXPECT_EQ(printing::RunProgram({tool, "escp-render", "in.prn", "out.pdf", "--paper", "a3"}, true,
                                 output),
            2);
  EXPECT_EQ(printing::RunProgram({tool, "escp-render", "in.prn", "out.txt"}, true, output), 1);
}

}  // namespace
}  // namespace zz
