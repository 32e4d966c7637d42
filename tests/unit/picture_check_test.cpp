// The picture checker, the picture from a drawing and the contact sheet, run as a person making
// pictures runs them: the real zigzaggo-tool on files in a scratch directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "files/container.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "play/picture_file.h"
#include "scenario/picture_fixtures.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::kBoxBottom;
using testing::kBoxLeft;
using testing::kBoxRight;
using testing::kBoxTop;
using testing::PictureImage;

// Runs `zigzaggo-tool COMMAND`; the exit status, stdout in out.txt, stderr in err.txt.
int Tool(const std::string& command) {
  // The redirections name files relative to the current directory, so a test must already be
  // inside its scratch directory. Every run overwrites the output of the one before, so read
  // out.txt and err.txt before calling this again.
  const std::string line =
      std::string(ZZ_BIN_DIR) + "/zigzaggo-tool " + command + " >out.txt 2>err.txt";
  const int raw = std::system(line.c_str());
  // The raw value is a wait status, not an exit code: exit code 1 arrives as 256 on Linux. A shell
  // that did not exit normally gives -1, which matches neither the 0 nor the 1 that the tests
  // expect.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Takes screen coordinates with both corners included, while the image's own columns start at the
// picture's left edge, x 104. For a 536-wide image, (290, 100) becomes index 100 * 536 + 290 - 104
// = 53786. Nothing is clipped, so the rectangle has to lie within the image.
void Paint(PictureImage& image, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x)
      image.pixels[static_cast<size_t>(y * image.width + x - testing::kPictureLeft)] =
          static_cast<uint8_t>(colour);
  }
}

// A picture fit to ship: four dots at the corners of the boxed finished image, joined round it,
// their labels outside the corners, on a light cyan start image.
struct Picture {
  // Clockwise from the top left, so the joining lines run along the box outline. The label offsets
  // clear the discs even for a letter 14 rows high: with the box top at 100, a label from row 82
  // ends at row 95, and a disc of radius 3 begins at row 97.
  std::vector<Dot> dots{{kBoxLeft, kBoxTop, kBoxLeft - 16, kBoxTop - 18},
                        {kBoxRight, kBoxTop, kBoxRight + 8, kBoxTop - 18},
                        {kBoxRight, kBoxBottom, kBoxRight + 8, kBoxBottom + 6},
                        {kBoxLeft, kBoxBottom, kBoxLeft - 16, kBoxBottom + 6}};
  // Empty counts as not set, so this field cannot ask for a picture file without any content.
  std::string dot_text;  // the picture file when not made from the dots
  PictureImage start = testing::PlainImage(11);
  PictureImage finished = testing::BoxedImage();
  // Runs after packing, so it can damage the container itself, or unpack the bytes, change the PCX
  // inside and pack it again.
  std::function<void(std::vector<uint8_t>&)> tamper_start;  // on the packed start image
};

// Puts the three files of one picture in the current directory and uses the stem exactly as given,
// letter case included. A test that needs them elsewhere has to change directory first.
void Write(const Picture& p, const std::string& stem) {
  testing::WritePictureFile(".", stem + ".DOT",
                            p.dot_text.empty() ? testing::DotText(p.dots) : p.dot_text);
  // Changes to the pixels are already in the image by now; the hook sees the packed bytes, the
  // last point at which the start image can still be altered.
  std::vector<uint8_t> start = testing::PackedPicture(p.start);
  if (p.tamper_start) p.tamper_start(start);
  testing::WritePictureFile(".", stem + ".1", start);
  testing::WritePictureFile(".", stem + ".2", testing::PackedPicture(p.finished));
}

// This is the baseline of the fault table below: because the untouched picture passes here, a
// fault reported there comes from the one thing that the case spoiled.
TEST(PictureCheck, AFitPictureHasNoFault) {
  testing::ScratchDir dir;
  Write(Picture{}, "BOX");
  EXPECT_EQ(Tool("check-picture BOX"), 0) << testing::ReadTextFile("err.txt");
  EXPECT_EQ(testing::ReadTextFile("err.txt"), "");
  EXPECT_EQ(testing::ReadTextFile("out.txt"), "BOX: fit to ship\n");
  // The same picture found by a path, with or without its extension.
  fs::create_directories("pics");
  for (const char* name : {"BOX.DOT", "BOX.1", "BOX.2"}) fs::copy(name, fs::path("pics") / name);
  EXPECT_EQ(Tool("check-picture pics/BOX"), 0);
  EXPECT_EQ(Tool("check-picture pics/BOX.DOT"), 0);
}

// Spoils the fit picture in one way per case and expects exit status 1, the message on stderr and
// nothing on stdout. The message is searched for as a part of stderr, so a case still passes when
// its change causes further faults too.
TEST(PictureCheck, EachFaultIsNamedOnALineOfItsOwn) {
  struct Case {
    const char* what;
    std::function<void(Picture&)> spoil;
    // Compared as the start of a message, directly after the tool's name; it may stop before the
    // message ends.
    const char* said;
  };
  // The coordinates in the messages follow from the box, (200, 100) to (400, 250). The first case,
  // for example, whitens columns 290 to 310 of the top edge, and a label moved down to row 360 is
  // 10 rows high, so it runs past row 367.
  const Case cases[] = {
      {"a gap in the outline lets the fill out",
       [](Picture& p) { Paint(p.finished, 290, kBoxTop, 310, kBoxTop, 15); },
       "BOX.2: a fill at (206, 106), inside the dots' outline, leaks out to the picture's edge"},
      {"a label on its own disc",
       [](Picture& p) {
         // The label now starts at (396, 92) and covers rows 92 to 101, while the disc round (400,
         // 100) starts at row 97.
         p.dots[1].labelX = kBoxRight - 4;
         p.dots[1].labelY = kBoxTop - 8;
       },
       "BOX.DOT: the label of dot 2 as a number covers the disc of dot 2"},
      {"a letter reaching a disc that the number misses",
       [](Picture& p) {
         // From (193, 86) the number's 10 rows end at row 95, short of the disc's first row, 97.
         // The letter's 14 rows end at row 99 and reach it, so the fault shows in letter mode
         // alone.
         p.dots[0].labelX = kBoxLeft - 7;
         p.dots[0].labelY = kBoxTop - 14;
       },
       "BOX.DOT: the label of dot 1 as a letter covers the disc of dot 1"},
      {"a label on a joining line",
       [](Picture& p) {
         // The label covers rows 96 to 105, and the line from dot 1 to dot 2 runs along row 100,
         // hence the reported point (300, 100).
         p.dots[0].labelX = 300;
         p.dots[0].labelY = kBoxTop - 4;
       },
       "BOX.DOT: the label of dot 1 as a number covers a joining line at (300, 100)"},
      {"a label overlapping another",
       [](Picture& p) {
         // Dot 1's label covers columns 184 to 191 and this one starts at 188 in the same row, so
         // four columns are shared. Dot 2 itself moves to (240, 100), still on the box's top edge.
         p.dots[1].labelX = p.dots[0].labelX + 4;
         p.dots[1].labelY = p.dots[0].labelY;
         p.dots[1].x = kBoxLeft + 40;
       },
       "BOX.DOT: the label of dot 2 as a number overlaps the label of dot 1"},
      {"a label outside the picture area", [](Picture& p) { p.dots[3].labelY = 360; },
       "BOX.DOT: the label of dot 4 as a number lies outside x 104 to 639, y 0 to 367"},
      {"a label on a dark colour",
       [](Picture& p) {
         // The dark patch spans columns 180 to 195 and rows 80 to 95, which takes in the whole
         // number cell of dot 1, from (184, 82) to (191, 91).
         Paint(p.start, kBoxLeft - 20, kBoxTop - 20, kBoxLeft - 5, kBoxTop - 5, 1);
       },
       "BOX.DOT: the label of dot 1 as a number lies on the dark colour 1 of the start image"},
      {"a dot under the palette", [](Picture& p) { p.dots[2].y = 366; },
       "BOX.DOT: dot 3 at (400, 366): its disc and hit square are not within x 104 to 639"},
      {"a dot's disc over the strip by the tool panel", [](Picture& p) { p.dots[3].x = 106; },
       "BOX.DOT: dot 4 at (106, 250): its disc and hit square are not within"},
      {"two dots too close",
       [](Picture& p) {
         // Five across and four down from dot 1 is the root of 41, about 6.4 pixels, which the
         // message gives as 6.
         p.dots[3] = {kBoxLeft + 5, kBoxTop + 4, 150, 200};
       },
       "BOX.DOT: dot 4 at (205, 104): 6 pixels from dot 1 (at least 8)"},
      {"a joining line grazing a disc",
       [](Picture& p) {
         // The new dot lies four rows under the line from dot 1 to dot 2: its disc reaches up to
         // row 101 and the line is on row 100, so the two come close without touching.
         p.dots.push_back({300, kBoxTop + 4, 290, 130});
       },
       "BOX.DOT: dot 5 at (300, 104): the line from dot 1 to dot 2 passes within 3 pixels"},
      {"line feeds without carriage returns",
       [](Picture& p) { p.dot_text = "200,100,184,82\n400,100,408,82\n"; },
       "BOX.DOT: line 1 does not end with CR LF"},
      {"the end marker in the file",
       [](Picture& p) { p.dot_text = testing::DotText(p.dots) + "-1,0,0,0\r\n"; },
       "BOX.DOT: dot 5 has x = -1, the table's end marker: the picture ends at dot 4"},
      {"a line the reader drops",
       [](Picture& p) { p.dot_text = testing::DotText(p.dots) + "300,30,310\r\n"; },
       "BOX.DOT: the game reads 4 dots of its 5 lines; line 5 is not four numbers"},
      {"100 dots",
       [](Picture& p) {
         // One line more than the 99 that the message allows.
         p.dot_text.clear();
         for (int k = 0; k < 100; ++k) p.dot_text += "300,300,310,310\r\n";
       },
       "BOX.DOT: 100 lines: a picture has 1 to 99 dots"},
      {"colour 12 in the start image", [](Picture& p) { Paint(p.start, 500, 300, 509, 301, 12); },
       "BOX.1: 20 pixels of colour 12, the dots' light red (the first at (500, 300))"},
      {"a start image that does not unpack",
       [](Picture& p) { p.tamper_start = [](std::vector<uint8_t>& bytes) { bytes[14] ^= 0xFF; }; },
       "BOX.1: does not unpack: status 1051"},
      {"a PCX header the loader refuses",
       [](Picture& p) {
         // Unpacking and packing again keeps the container itself valid, so the tool gets as far
         // as the PCX header and the fault it reports is the header's.
         p.tamper_start = [](std::vector<uint8_t>& bytes) {
           MemoryInput in(bytes);
           MemoryOutput pcx;
           DecompressContainer(in, pcx, 1 << 20);
           pcx.bytes[0] = 0;
           pcx.bytes[1] = 2;
           bytes = PackContainer(pcx.bytes);
         };
       },
       "BOX.1: the game's loader refuses its PCX header (manufacturer 0, version 2)"},
      {"a start image 544 wide", [](Picture& p) { p.start = testing::PlainImage(11, 544); },
       "BOX.1: 544 pixels wide: the game would move it to the screen's left edge"},
      {"a 68-byte row in an image 536 wide",
       [](Picture& p) {
         // An image 544 wide packs 544 / 8 = 68 bytes a row. Lowering Xmax afterwards to 535 makes
         // the header say 536 pixels, which need 67 bytes, while the rows keep their 68. Drawn
         // from byte column 13, 67 bytes end exactly at the screen's 80th byte and the 68th is one
         // too many.
         p.start = testing::PlainImage(11, 544);
         p.tamper_start = [](std::vector<uint8_t>& bytes) {
           MemoryInput in(bytes);
           MemoryOutput pcx;
           DecompressContainer(in, pcx, 1 << 20);
           // PCX header words are stored low byte first: 535 is 2 * 256 + 23, so the bytes are 23
           // and then 2.
           pcx.bytes[8] = 535 & 0xFF;  // Xmax
           pcx.bytes[9] = 535 >> 8;
           bytes = PackContainer(pcx.bytes);
         };
       },
       "BOX.1: 68 bytes a row: the 68th lands at the left edge of the next screen row"},
      {"a start image taller than the screen",
       [](Picture& p) { p.start = testing::PlainImage(11, 536, 481); },
       "BOX.1: 481 rows: the screen has 480"},
      {"a finished image too short",
       [](Picture& p) {
         // The copy has to be taken before the finished image is replaced. The first 300 rows
         // still hold the complete box, whose bottom edge is row 250, so the height is what is
         // wrong and not the drawing.
         PictureImage boxed = p.finished;
         p.finished = testing::PlainImage(15, 536, 300);
         std::copy(boxed.pixels.begin(), boxed.pixels.begin() + 536 * 300,
                   p.finished.pixels.begin());
       },
       "BOX.2: 536 x 300: the finished image is 536 wide and at least 368 rows"},
      {"grey in the finished image", [](Picture& p) { Paint(p.finished, 250, 150, 260, 160, 7); },
       "BOX.2: colour 7 at (250, 150): the finished image is black (0) outlines on white (15)"},
      {"a finished image all black (a transparent drawing read as black)",
       [](Picture& p) { p.finished = testing::PlainImage(0); },
       "BOX.2: 100% of the finished image is black: it is black lines on white, with room to "
       "colour in"},
      {"a finished image with nothing closed in",
       [](Picture& p) { p.finished = testing::PlainImage(15); },
       "BOX.2: nothing to colour in: every white part reaches the picture area's edge; close the "
       "subject's outline"},
      {"a dot off the drawing", [](Picture& p) { p.dots[1].x = kBoxRight + 12; },
       "BOX.DOT: dot 2 at (412, 100) is not on the finished drawing's lines: move it onto the "
       "outline"},
      {"a region too small to colour",
       [](Picture& p) {
         // The order matters: a black 5 x 5 square first, then a white 3 x 3 centre inside it.
         // That leaves a closed region of 9 pixels whose top left pixel is (301, 201), as the
         // message says.
         Paint(p.finished, 300, 200, 304, 204, 0);
         Paint(p.finished, 301, 201, 303, 203, 15);
       },
       "BOX.2: the region at (301, 201) (9 pixels, 3 x 3) is too small to colour in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, so files and output from the case before cannot make this
    // one pass.
    testing::ScratchDir dir;
    Picture p;
    c.spoil(p);
    Write(p, "BOX");
    EXPECT_EQ(Tool("check-picture BOX"), 1);
    const std::string said = testing::ReadTextFile("err.txt");
    EXPECT_NE(said.find(std::string("zigzaggo-tool: ") + c.said), std::string::npos) << said;
    EXPECT_EQ(testing::ReadTextFile("out.txt"), "");
  }

  // A stem the game's file search would not list as it is.
  testing::ScratchDir dir;
  // The same fit picture as in the first test; the lower-case stem is the one difference, so it
  // alone explains the refusal.
  Write(Picture{}, "box");
  EXPECT_EQ(Tool("check-picture box"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("box: not an 8.3 name"), std::string::npos);
}

// Takes the source text out of the guide itself and builds and checks it, so an edit to the guide
// that breaks its example fails here.
TEST(PictureCheck, TheWorkedExampleOfTheGuideIsFitToShip) {
  const fs::path guide =
      fs::path(ZZ_TEST_DATA_DIR).parent_path().parent_path() / "docs" / "pictures.md";
  const std::string text = testing::ReadTextFile(guide.string());
  const size_t example = text.find("## A worked example");
  ASSERT_NE(example, std::string::npos);
  // The source must be in the first block after the heading that opens with three bare backquotes;
  // an opening fence with a language name after it does not match.
  const size_t begin = text.find("```\n", example);
  // Starts four characters on, past the opening fence and its line feed, or the search would find
  // that same fence again.
  const size_t end = text.find("```\n", begin + 4);
  ASSERT_NE(end, std::string::npos);
  testing::ScratchDir dir;
  // Leaves out both fences but keeps the line feed that ends the last source line.
  testing::WriteTextFile("hotair.txt", text.substr(begin + 4, end - begin - 4));
  ASSERT_EQ(Tool("picture hotair.txt mypics"), 0) << testing::ReadTextFile("err.txt");
  EXPECT_EQ(testing::ReadTextFile("err.txt"), "");
  EXPECT_EQ(Tool("check-picture mypics/HOTAIR"), 0) << testing::ReadTextFile("err.txt");
  // A name of its own, beside the shipped pictures.
  EXPECT_FALSE(fs::exists(fs::path(ZZ_GAME_DATA_DIR) / "HOTAIR.DOT"));
  // Shows that the data directory is where the test looks for it; with a wrong path, the check
  // before this would pass without proving anything.
  EXPECT_TRUE(fs::exists(fs::path(ZZ_GAME_DATA_DIR) / "BALLOON.DOT"));
}

TEST(PictureCheck, AGapInABuiltOutlineIsFaultedAndACurveClosingItIsFit) {
  // A source whose outline has a gap builds, and the checker then names the leak.
  testing::ScratchDir dir;
  // The polyline draws the left side, the bottom and the right side. The curve starts at the left
  // side's top but ends at x 330, so the top stays open between there and the right side at x 350.
  testing::WriteTextFile("cup.txt",
                         "dot 250 100\ndot 350 100\ndot 350 250\ndot 250 250\n"
                         "start\ncolour 14\nfill-rect 104 0 639 367\n"
                         "finished\npolyline 250 100 250 250 350 250 350 100\n"
                         "path 250 100 quad 300 60 330 100\n");
  ASSERT_EQ(Tool("picture cup.txt ."), 0) << testing::ReadTextFile("err.txt");
  EXPECT_EQ(Tool("check-picture CUP"), 1);
  // Looks for the start of the message only, without the point from which the leaking fill began.
  EXPECT_NE(testing::ReadTextFile("err.txt").find("CUP.2: a fill at"), std::string::npos)
      << testing::ReadTextFile("err.txt");
  // Closed by a curve, it is fit, and its labels were put clear in both modes.
  testing::WriteTextFile("cup.txt",
                         "dot 250 100\ndot 350 100\ndot 350 250\ndot 250 250\n"
                         "start\ncolour 14\nfill-rect 104 0 639 367\n"
                         "finished\npolyline 250 100 250 250 350 250 350 100\n"
                         "path 250 100 quad 300 60 350 100\n");
  // Builds over the faulty CUP files in the same directory, so the check that follows reads the
  // closed outline.
  ASSERT_EQ(Tool("picture cup.txt ."), 0) << testing::ReadTextFile("err.txt");
  EXPECT_EQ(Tool("check-picture CUP"), 0) << testing::ReadTextFile("err.txt");
}

// A ring drawn in black on white, 300 x 240 (any size will do), with a smaller ring inside.
void WriteRings(const std::string& path) {
  IndexedImage image;
  image.width = 300;
  image.height = 240;
  // Every pixel starts as palette entry 1, white; the loop then sets the ring pixels to entry 0,
  // black.
  image.pixels.assign(static_cast<size_t>(image.width * image.height), 1);
  image.palette[0] = 0x000000;
  image.palette[1] = 0xFFFFFF;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Distance from the image's centre. The outer ring keeps pixels less than 1.5 from radius
      // 100, about three pixels thick; the inner one keeps those less than 1 from radius 40, about
      // two.
      const double d = std::hypot(x - 150, y - 120);
      if (std::fabs(d - 100) < 1.5 || std::fabs(d - 40) < 1.0)
        image.pixels[static_cast<size_t>(y * image.width + x)] = 0;
    }
  }
  std::string error;
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(WriteIndexedPng(path, image, error)) << error;
}

TEST(PictureFromImage, ARingBecomesAPictureWithItsDotsRoundTheOutside) {
  testing::ScratchDir dir;
  WriteRings("rings.png");
  ASSERT_EQ(Tool("picture-from-image rings.png ring --dots 12 out"), 0)
      << testing::ReadTextFile("err.txt");
  EXPECT_EQ(testing::EntriesOf("out"), (std::vector<std::string>{"RING.1", "RING.2", "RING.DOT"}));
  EXPECT_EQ(Tool("check-picture out/RING"), 0) << testing::ReadTextFile("err.txt");

  // The drawing is scaled by 336 / 240 = 1.4 and centred: the outer ring's radius becomes about
  // 140 round the middle of the picture area above the palette, (372, 184).
  const std::string text = testing::ReadTextFile("out/RING.DOT");
  const std::vector<Dot> dots = ReadPictureDots(std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(dots.size(), 12u);
  for (const Dot& d : dots) {
    // The outer edge of the ring lies at about 101 * 1.4 = 141, and the tolerance lets a dot sit
    // anywhere in the thickness of the line.
    EXPECT_NEAR(std::hypot(d.x - 372, d.y - 184), 141, 4) << d.x << "," << d.y;
  }
  // Dot 1 at the top, then on clockwise: rightwards first, the angle growing as the screen
  // shows it, each step about a twelfth of the way round.
  EXPECT_LT(dots[0].y, 50);
  // Screen rows grow downwards, so an angle from atan2 that grows means clockwise on the screen.
  // Dot 1 is near minus a quarter turn.
  double previous = std::atan2(dots[0].y - 184, dots[0].x - 372);
  for (size_t i = 1; i < dots.size(); ++i) {
    const double a = std::atan2(dots[i].y - 184, dots[i].x - 372);
    double step = a - previous;
    // atan2 jumps from pi to -pi at the left side of the ring, which is reached near dot 10. A
    // step from 180 to -150 degrees comes out as -330, and a full turn added makes it 30 again.
    if (step < 0) step += 2 * 3.14159265358979;
    // A twelfth of a turn is about 0.52. Going anticlockwise would give about 5.76 after the
    // correction above, so this checks the direction as well as the spacing.
    EXPECT_NEAR(step, 2 * 3.14159265358979 / 12, 0.1) << "dot " << i + 1;
    previous = a;
  }

  // The finished image holds both rings, closed: a fill between them stays out of the inner
  // ring and inside the outer one.
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  // White all round the image, so the point tested outside the outer ring would show a fill that
  // had escaped.
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 15);
  const std::string packed = testing::ReadTextFile("out/RING.2");
  MemoryInput in(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  MemoryOutput pcx;
  ASSERT_EQ(DecompressContainer(in, pcx, 1 << 20), kContainerOk);
  MemoryInput image(pcx.bytes);
  // Byte column 13 is pixel 104, so the drawn image has the same coordinates as the dots.
  DrawPcx(m, image, 0, 13);
  // The rings have radii of about 56 and 140 after scaling, so a point 90 from the centre lies
  // between them. The fill is colour 4 and black is its border.
  FloodFill(m, 372 + 90, 184, 4, 0);
  EXPECT_EQ(ReadPixel(m, 372 - 90, 184), 4) << "the fill goes round between the rings";
  EXPECT_EQ(ReadPixel(m, 372, 184), 15) << "the inner ring keeps the fill out";
  EXPECT_EQ(ReadPixel(m, 372 + 160, 184), 15) << "the outer ring keeps the fill in";

  // A drawing without a line is refused, and nothing is written.
  IndexedImage blank;
  blank.width = 40;
  blank.height = 30;
  blank.pixels.assign(40 * 30, 15);
  blank.palette[15] = 0xFFFFFF;
  std::string error;
  ASSERT_TRUE(WriteIndexedPng("blank.png", blank, error)) << error;
  EXPECT_EQ(Tool("picture-from-image blank.png blank none"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("blank.png has no lines"), std::string::npos)
      << testing::ReadTextFile("err.txt");
  // The output directory would be new, so its absence shows that the refusal came before anything
  // was created.
  EXPECT_FALSE(fs::exists("none"));
}

TEST(ContactSheet, ShowsEachPictureStartScreenBesideItsFinishedImage) {
  testing::ScratchDir dir;
  Picture p;
  fs::create_directories("pics");
  // Write puts its files in the current directory, so the test steps into pics for both pictures.
  // It has to step out again before the tool runs, because pics, sheet.png and err.txt are all
  // named from the parent directory.
  fs::current_path("pics");
  Write(p, "BOX");
  PictureImage yellow = testing::PlainImage(14);
  // The start colour is the one thing that differs between the two pictures, so p.dots serves for
  // checking both halves of the sheet.
  p.start = yellow;
  Write(p, "SUN");
  fs::current_path("..");
  ASSERT_EQ(Tool("contact-sheet sheet.png pics"), 0) << testing::ReadTextFile("err.txt");
  IndexedImage sheet;
  std::string error;
  std::array<uint32_t, 16> palette{};
  ASSERT_TRUE(ReadIndexedPng("sheet.png", palette, sheet, error)) << error;
  // Two pictures side by side, each 540 + 8 + 540 wide under a 20-row caption, 16 apart.
  ASSERT_EQ(sheet.width, 16 + 2 * (1088 + 16));
  ASSERT_EQ(sheet.height, 16 + 20 + 368 + 16);
  // Gives a palette index, not an RGB value, so the results compare directly with the game's
  // colour numbers.
  auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y * sheet.width + x)]; };
  const int top = 16 + 20;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "BOX" : "SUN");
    // BOX starts at column 16 and SUN at 16 + 1104 = 1120.
    const int left = 16 + k * (1088 + 16);
    // The start screen: the strip by the tool panel white, then the start image, with dot 1's
    // light red disc and its label "1" in black, as the game draws them.
    EXPECT_EQ(at(left + 2, top + 50), 15);
    // A panel starts at screen column 100: four columns of strip, then the image from column 104.
    // Sheet column left + 300 is therefore screen column 400, and row 50 is above the labels, so
    // the plain start colour shows.
    EXPECT_EQ(at(left + 300, top + 50), k == 0 ? 11 : 14);
    EXPECT_EQ(at(left + kBoxLeft - 100, top + kBoxTop), 12);
    int black = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 8; ++x)
        black += at(left + p.dots[0].labelX - 100 + x, top + p.dots[0].labelY + y) == 0;
    }
    // Counts black in the 8 x 10 cell of the number instead of comparing its exact shape.
    EXPECT_GT(black, 5);
    // The finished image beside it: the box outline on white.
    const int right = left + 548;
    // Row 150 crosses the box's left side: black at column 200 and white at once beside it, so the
    // image is placed to the exact column.
    EXPECT_EQ(at(right + kBoxLeft - 100, top + 150), 0);
    EXPECT_EQ(at(right + kBoxLeft - 100 + 1, top + 150), 15);
  }
}

}  // namespace
}  // namespace zz

namespace zz {
namespace {

// The image drawn as the game draws a PCX at (0, 0); its width and height from the header.
struct Shown {
  // Stays 0 when the file does not unpack, so the size checks in the tests stop them before they
  // read a pixel.
  int width = 0;
  int height = 0;
  // The machine is built on this host, so the host has to be declared first. With both on the
  // heap, returning the struct by value does not move the host away from under the machine.
  std::unique_ptr<HeadlessHost> host = std::make_unique<HeadlessHost>();
  std::unique_ptr<Machine> m = std::make_unique<Machine>(*host);
};

// The position is given in the units of DrawPcx: top in rows, left in bytes of eight pixels, so
// left 18 is pixel 144.
Shown ShowPacked(const std::string& path, int top, int left) {
  Shown s;
  const std::string packed = testing::ReadTextFile(path);
  MemoryInput in(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return s;
  // Low byte plus 256 times the high byte of Xmax, plus one because Xmax is the last column. An
  // image 270 wide holds 269 = 13 + 256. Xmin is not subtracted, so this suits images that start
  // at 0.
  s.width = pcx.bytes[8] + 256 * pcx.bytes[9] + 1;
  s.height = pcx.bytes[10] + 256 * pcx.bytes[11] + 1;
  SetGraphicsMode(*s.m);
  // Grey marks the pixels that the image did not touch; the tests read 8 just outside an image to
  // show that nothing spilled over.
  FillBox(*s.m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 8);
  MemoryInput image(pcx.bytes);
  DrawPcx(*s.m, image, top, left);
  return s;
}

TEST(ImageBuild, CurvesPassThroughTheirPointsAndPathsFill) {
  testing::ScratchDir dir;
  testing::WriteTextFile("shapes.txt",
                         "colour 0\n"
                         "bezier 10 50 50 10 90 50           # its middle at (50, 30)\n"
                         "curve 10 100 50 80 90 100          # through (50, 80)\n"
                         "colour 4\n"
                         "fill-path 120 10 to 180 10 cubic 200 30 200 60 180 80 to 120 80\n"
                         "colour 1\n"
                         "text 10 120 2 A\n");
  ASSERT_EQ(Tool("image shapes.txt SHAPES.PIC --width 208 --height 160"), 0)
      << testing::ReadTextFile("err.txt");
  const Shown s = ShowPacked("SHAPES.PIC", 0, 0);
  ASSERT_EQ(s.width, 208);
  ASSERT_EQ(s.height, 160);
  const Machine& m = *s.m;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 50}, {50, 30}, {90, 50}})
    EXPECT_EQ(ReadPixel(m, x, y), 0) << "bezier at " << x << "," << y;
  EXPECT_EQ(ReadPixel(m, 50, 40), 15) << "the bezier bends, it runs no straight line";
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 100}, {50, 80}, {90, 100}})
    EXPECT_EQ(ReadPixel(m, x, y), 0) << "curve at " << x << "," << y;
  EXPECT_EQ(ReadPixel(m, 150, 45), 4) << "inside the path";
  // At its middle the cubic reaches x = (180 + 3 * 200 + 3 * 200 + 180) / 8 = 195 on row 45. A
  // straight edge would stop at 180, so colour at 190 shows that the curve was followed.
  EXPECT_EQ(ReadPixel(m, 190, 45), 4) << "inside the cubic bulge";
  EXPECT_EQ(ReadPixel(m, 198, 12), 15) << "outside the bulge";
  // The letter A at scale 2: 16 x 28 from (10, 120), its strokes two pixels thick.
  int blue = 0;
  for (int y = 120; y < 148; ++y) {
    for (int x = 10; x < 26; ++x) blue += ReadPixel(m, x, y) == 1;
  }
  EXPECT_GT(blue, 60);
  // The image covers columns 0 to 207, so 208 is the first that must keep its grey.
  EXPECT_EQ(ReadPixel(m, 208, 10), 8) << "nothing right of the image's width";

  // A dot statement belongs to a picture source; the image command has to refuse it and name the
  // line.
  testing::WriteTextFile("bad.txt", "dot 10 10\n");
  EXPECT_EQ(Tool("image bad.txt BAD.PIC"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("bad.txt: line 1: an image holds shapes"),
            std::string::npos);
}

TEST(ImageBuild, TheTitlePictureFitsItsFrameAndLeavesTheVersionWhite) {
  // As the title window draws it: top row 130, left byte column 18.
  const Shown s = ShowPacked(std::string(ZZ_GAME_DATA_DIR) + "/TITLE.TNY", 130, 18);
  ASSERT_EQ(s.width, 270);
  ASSERT_EQ(s.height, 225);
  const Machine& m = *s.m;
  EXPECT_NE(ReadPixel(m, 144, 130), 8) << "drawn where it was asked for";
  EXPECT_EQ(ReadPixel(m, 143, 130), 8);
  // 270 pixels take 34 whole bytes, which is 272 pixels, so the two spare columns are left
  // unchecked and the first that must stay grey is 144 + 272 = 416.
  EXPECT_EQ(ReadPixel(m, 144 + 272, 130), 8);
  // The version "V1.31" is written black on white in row 22, column 24.
  for (int y = 336; y < 352; ++y) {
    // Counting rows and columns from 1, row 22 starts at 21 * 16 = 336 and column 24 at 23 * 8 =
    // 184; five characters of 8 pixels end at 223. ASSERT stops at the first bad pixel instead of
    // reporting up to 640.
    for (int x = 184; x < 224; ++x) ASSERT_EQ(ReadPixel(m, x, y), 15) << x << "," << y;
  }
  // A cheerful picture: many colours.
  std::array<int, 16> counts{};
  for (int y = 130; y < 355; ++y) {
    for (int x = 144; x < 414; ++x) ++counts[static_cast<size_t>(ReadPixel(m, x, y))];
  }
  // At least half of the 16 colours must cover more than 100 of the 60750 pixels each, so stray
  // dots of a colour do not count. White is sure to be one of them, from the version's area.
  EXPECT_GE(std::count_if(counts.begin(), counts.end(), [](int c) { return c > 100; }), 8);
}

}  // namespace
}  // namespace zz
