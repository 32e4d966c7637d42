/*
 * Checks how the bytes of a picture file become a list of dots, and how image file names are
 * formed from the chosen name. Most cases are rows of one table: a file's text goes through
 * ReadPictureDots, and the result is written back as text to be compared. No file on disk is
 * involved. Two plain tests cover the limit on the number of dots and the image names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/picture_file.h"

namespace zz {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Each dot as "x,y,lx,ly;" so a table of cases reads at a glance.
std::string Written(const std::vector<Dot>& dots) {
  std::string out;
  for (const Dot& d : dots) {
    out += std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.labelX) + "," +
           std::to_string(d.labelY) + ";";
  }
  return out;
}

struct ReadCase {
  // Also becomes the name of the generated test, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::string file;
  std::string dots;
};

class PictureFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PictureFileRead, KeepsTheWholeDotsInFileOrder) {
  EXPECT_EQ(Written(ReadPictureDots(Bytes(GetParam().file))), GetParam().dots);
}

// A bad value, an empty line or a \x1a ends the table but keeps the whole dots before it, so
// 5,six,7,8 also hides the 9,9,9,9 that follows. One literal is split after \x1a because the
// escape would otherwise take the next 5 as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFileRead,
    ::testing::Values(
        ReadCase{"OneDotAFileEndsCleanlyAfterItsLineEnd", "110,20,118,10\r\n", "110,20,118,10;"},
        ReadCase{"TwoDotsAtOnePlaceAreTwoDots", "200,200,210,190\r\n200,200,210,190\r\n",
                 "200,200,210,190;200,200,210,190;"},
        ReadCase{"NoLineEndAfterTheLastDot", "1,2,3,4", "1,2,3,4;"},
        ReadCase{"BlankEndsANumberSoTwelveThirtyFourIsTwoNumbers", "12 34,5,6\r\n", "12,34,5,6;"},
        ReadCase{"LeadingBlanksTabsAndLineFeedsAreSkipped", " \t\n150,\t 60 , 70,\n80\r\n",
                 "150,60,70,80;"},
        ReadCase{"UnixLineEndsWork", "1,2,3,4\n5,6,7,8\n", "1,2,3,4;5,6,7,8;"},
        ReadCase{"HalvesRoundToTheEvenNeighbour", "2.5,3.5,301.6,-0.5\r\n", "2,4,302,0;"},
        ReadCase{"EndOfFileCharacterAtADotsStartEnds",
                 "1,2,3,4\r\n\x1a"
                 "5,6,7,8\r\n",
                 "1,2,3,4;"},
        ReadCase{"EndOfFileCharacterInsideADotCutsIt", "1,2,3,4\r\n5,6\x1a,7,8\r\n", "1,2,3,4;"},
        ReadCase{"EmptyLastLineKeepsTheDotsBeforeIt", "1,2,3,4\r\n\r\n", "1,2,3,4;"},
        ReadCase{"FileEndingInsideADotKeepsTheWholeDots", "1,2,3,4\r\n5,6,7", "1,2,3,4;"},
        ReadCase{"ValueThatIsNoNumberEndsTheTable", "1,2,3,4\r\n5,six,7,8\r\n9,9,9,9\r\n",
                 "1,2,3,4;"},
        ReadCase{"ValueBeyondSixteenBitsEndsTheTable", "1,2,3,4\r\n5,6,32768,8\r\n", "1,2,3,4;"},
        ReadCase{"SixteenBitExtremesAreKept", "-32768,32767,0,0\r\n", "-32768,32767,0,0;"},
        ReadCase{"TabsAreSkippedEvenInsideANumber", "1\t50,6\t0\t,\t70,80\t\r\n9,9,9,9\r\n",
                 "150,60,70,80;9,9,9,9;"},
        ReadCase{"ADotAtXMinusOneIsReadWithTheDotsAfterIt", "1,2,3,4\r\n-1,5,6,7\r\n8,9,10,11\r\n",
                 "1,2,3,4;-1,5,6,7;8,9,10,11;"},
        ReadCase{"EmptyFileHasNoDots", "", ""}, ReadCase{"OnlyBlanksHaveNoDots", "  \r\n", ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(PictureFile, TheTableKeepsTheFirstNinetyNineDots) {
  std::string file;
  // Dot i has x = 100 + i, so the x values tell which dots were kept: the first is 101 and the
  // 99th is 199.
  for (int i = 1; i <= 120; ++i) file += std::to_string(100 + i) + ",10,0,0\r\n";
  const std::vector<Dot> dots = ReadPictureDots(Bytes(file));
  ASSERT_EQ(dots.size(), 99u);
  EXPECT_EQ(dots.front().x, 101);
  EXPECT_EQ(dots.back().x, 199);
}

TEST(PictureFile, ImageNamesDropTheExtensionOfTheChosenName) {
  EXPECT_EQ(PictureImageName("CAT.DOT", "1"), "CAT.1");
  EXPECT_EQ(PictureImageName("ROCKET.DOT", "2"), "ROCKET.2");
  EXPECT_EQ(PictureImageName("cat.dot", "2"), "cat.2");
  // The results fit dropping the last three characters: CAT.DOT leaves "CAT.", while AB is too
  // short and leaves nothing before the 1.
  EXPECT_EQ(PictureImageName("AB", "1"), "1");
}

}  // namespace
}  // namespace zz
