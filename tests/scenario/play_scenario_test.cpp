// Playing a picture from the dialog to the colouring book, as a child plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font.h"
#include "scenario/play_run.h"
#include "scenario/shows_image.h"
#include "ui/sprites.h"

namespace zz {
namespace {

using testing::At;
using testing::ChooseFirstPicture;
using testing::GameRun;
using testing::GridDots;
using testing::kPictureReadyMs;
using testing::Pixels;

// Plays whole games against a simulated host and judges them by screen pixels and logged events.
// Each test writes its picture file, schedules clicks, keys, actions and screenshots by time, and
// then calls Run once; ShotAt hands back an index that is read through shot() after that. Clicks,
// shots and log records count in milliseconds, while ScheduleKey and ScheduleAction on the host
// take microseconds, hence the factors of 1000. Play input is timed from kReady, when a picture
// chosen at 300 ms is expected to have its dots drawn and to wait for the player.
constexpr int64_t kReady = kPictureReadyMs;

SpriteBank Sprites() {
  SpriteBank bank;
  FillSpriteBank(bank);
  return bank;
}

// The events logged from at_ms on that start with prefix.
std::vector<std::string> EventsFrom(const GameRun& run, int64_t at_ms, const std::string& prefix) {
  // Keeps log order and includes a record at exactly at_ms. Comparing the whole list therefore
  // checks order and count too, and starting from kReady leaves out the sounds made while the
  // picture was being chosen.
  std::vector<std::string> out;
  for (const LogRecord& record : testing::LoggedRecords(run.host.log(), prefix)) {
    if (record.ms >= at_ms) out.push_back(record.event);
  }
  return out;
}

// Gives -1 when nothing matches. A caller that uses the result as an upper time limit then gets an
// empty range, so its own count check fails.
int64_t FirstTimeOf(const GameRun& run, const std::string& prefix) {
  const std::vector<int64_t> times = testing::LoggedTimes(run.host, prefix);
  return times.empty() ? -1 : times.front();
}

// Holds while colour 1 is the chosen one. Choosing another swatch raises the first button and
// turns (120, 377) from 7 to 8, so this answers false although the palette is still on screen.
bool ShowsPalette(const Pixels& p) {
  // The panel's grey face, the first button sunken (light grey border) with colour 1 inside.
  return At(p, 110, 375) == 7 && At(p, 140, 400) == 1 && At(p, 600, 450) == 15 &&
         At(p, 120, 377) == 7;
}

TEST(Play, StartingAPictureShowsItsStartImageAndItsLabelledDots) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(3);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  const size_t shot = run.ShotAt(kReady);
  run.Run(kReady + 100);
  const Pixels& p = run.shot(shot);
  const SpriteBank sprites = Sprites();

  EXPECT_EQ(At(p, 300, 345), 9);  // the start image's band
  EXPECT_EQ(At(p, 600, 200), 15);
  EXPECT_EQ(At(p, 102, 345), 15);  // left of the image the wiped area stays white
  // A dot is red from its centre to three pixels right of it and white again at the fourth. The
  // label of the dot at index i is digit i + 1, and digitImages is indexed by the digit itself.
  for (int i = 0; i < 3; ++i) {
    const Dot& d = dots[static_cast<size_t>(i)];
    EXPECT_EQ(At(p, d.x, d.y), 12) << i;
    EXPECT_EQ(At(p, d.x + 3, d.y), 12) << i;
    EXPECT_EQ(At(p, d.x + 4, d.y), 15) << i;
    EXPECT_TRUE(testing::ShowsImage(p.data(), sprites.digitImages[static_cast<size_t>(i + 1)],
                                    d.labelX, d.labelY))
        << i;
  }
}

// An offset from the due dot and whether a click there joins it. Screen y grows downward, so a
// negative dy lies above the dot.
struct HitCase {
  const char* name;
  int dx, dy;
  bool joins;
};

class HitSquare : public ::testing::TestWithParam<HitCase> {};

// The corner cases show that the reach is a square and not a circle: (3, -3) is about 4.2 pixels
// away and joins, while (4, 0) is nearer and misses. The outcome is read twice, from the dot's
// colour (0 joined, 12 still due) and from the sound (bank 1 for a hit, bank 2 for a miss).
TEST_P(HitSquare, OnlyClicksWithinThreePixelsOfTheDueDotJoinIt) {
  const HitCase& c = GetParam();
  GameRun run;
  testing::AddBankSounds(run);
  const std::vector<Dot> dots = GridDots(2);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  run.Click(kReady, dots[0].x + c.dx, dots[0].y + c.dy);
  const size_t shot = run.ShotAt(kReady + 200);
  run.Run(kReady + 300);
  EXPECT_EQ(At(run.shot(shot), dots[0].x, dots[0].y), c.joins ? 0 : 12);
  EXPECT_EQ(EventsFrom(run, kReady, "bank"),
            std::vector<std::string>{c.joins ? "bank 1" : "bank 2"});
}

INSTANTIATE_TEST_SUITE_P(Edges, HitSquare,
                         ::testing::Values(HitCase{"ThreeRightThreeAbove", 3, -3, true},
                                           HitCase{"ThreeLeftThreeBelow", -3, 3, true},
                                           HitCase{"FourRight", 4, 0, false},
                                           HitCase{"FourAbove", 0, -4, false},
                                           HitCase{"FourLeftFourBelow", -4, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A finger on a touch screen: the due dot at (300, 200) and one other dot `apart` pixels to its
// right; the press lands at (dx, dy) from the due dot.
struct FingerCase {
  const char* name;
  bool touch;
  int apart;
  int dx, dy;
  bool joins;
};

class FingerReach : public ::testing::TestWithParam<FingerCase> {};

// The reach is measured on each axis. With the neighbour 60 pixels off it is 15; with one 20
// pixels off it must stay under half the gap, so 9 joins and 10 misses, upward as well as
// sideways. At 6 pixels the half is 3, yet a press 3 pixels off still joins, because the mouse's
// reach is the lower limit.
TEST_P(FingerReach, ATouchReachesFartherButNeverHalfwayToAnotherDot) {
  const FingerCase& c = GetParam();
  GameRun run;
  run.host.conditions.touch = c.touch;
  testing::AddBankSounds(run);
  // The due dot must come first in the file, since the first dot is the one due. The presses go to
  // its left or straight above it, away from the neighbour, so a miss comes from the reach and not
  // from being closer to the other dot.
  const Dot due{300, 200, 280, 210};
  const Dot other{300 + c.apart, 200, 300 + c.apart + 6, 210};
  testing::WritePlayPicture(run, "BALL", {due, other});
  ChooseFirstPicture(run, 300);
  run.Click(kReady, due.x + c.dx, due.y + c.dy);
  const size_t shot = run.ShotAt(kReady + 200);
  run.Run(kReady + 300);
  EXPECT_EQ(At(run.shot(shot), due.x, due.y), c.joins ? 0 : 12);
  // Whatever the press does to the due dot, the neighbour must stay red: a wide reach may not join
  // a dot out of its turn.
  EXPECT_EQ(At(run.shot(shot), other.x, other.y), 12);
  EXPECT_EQ(EventsFrom(run, kReady, "bank"),
            std::vector<std::string>{c.joins ? "bank 1" : "bank 2"});
}

INSTANTIATE_TEST_SUITE_P(
    Touches, FingerReach,
    ::testing::Values(FingerCase{"MouseStaysAtThreePixels", false, 60, -4, 0, false},
                      FingerCase{"FingerFifteenLeftFifteenBelow", true, 60, -15, 15, true},
                      FingerCase{"FingerSixteenLeft", true, 60, -16, 0, false},
                      FingerCase{"FingerSixteenAbove", true, 60, 0, -16, false},
                      FingerCase{"NeighbourTwentyAwayNineLeft", true, 20, -9, 0, true},
                      FingerCase{"NeighbourTwentyAwayTenLeft", true, 20, -10, 0, false},
                      FingerCase{"NeighbourTwentyAwayTenAbove", true, 20, 0, -10, false},
                      FingerCase{"CloseNeighbourKeepsThreePixels", true, 6, -3, 3, true},
                      FingerCase{"CloseNeighbourFourLeft", true, 6, -4, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Play, DotsJoinOnlyInOrderWithALineFromTheDotBefore) {
  GameRun run;
  testing::AddBankSounds(run);
  const std::vector<Dot> dots = GridDots(3);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  // A click on a dot that is not due counts as a miss: it sounds bank 2, leaves the dot red and
  // does not move the order on, so dot 1 can still be joined next.
  run.Click(kReady, dots[1].x, dots[1].y);  // dot 2 while dot 1 is due
  const size_t wrong = run.ShotAt(kReady + 100);
  run.Click(kReady + 200, dots[0].x, dots[0].y);
  const size_t first = run.ShotAt(kReady + 300);
  run.Click(kReady + 400, dots[1].x, dots[1].y);
  const size_t second = run.ShotAt(kReady + 500);
  run.Run(kReady + 600);

  // The midpoint lies on the joining line because the first two grid dots share a row. It must
  // also stay clear of both dots' own pixels, or it would turn black without a line.
  const int mid_x = (dots[0].x + dots[1].x) / 2;
  const int mid_y = dots[0].y;
  EXPECT_EQ(At(run.shot(wrong), dots[1].x, dots[1].y), 12);
  EXPECT_EQ(At(run.shot(first), dots[0].x, dots[0].y), 0);
  EXPECT_EQ(At(run.shot(first), mid_x, mid_y), 15) << "the first join draws no line";
  EXPECT_EQ(At(run.shot(second), dots[1].x, dots[1].y), 0);
  EXPECT_EQ(At(run.shot(second), mid_x, mid_y), 0) << "line from dot 1 to dot 2";
  EXPECT_EQ(At(run.shot(second), dots[2].x, dots[2].y), 12);
  EXPECT_EQ(EventsFrom(run, kReady, "bank"),
            (std::vector<std::string>{"bank 2", "bank 1", "bank 1"}));
}

// The first dot is also the last here, so one click without any line has to finish the picture.
// The shot waits three seconds for the finished drawing and the palette to follow the join.
TEST(Play, TheOnlyDotOfAOneDotPictureCompletesItIntoTheColouringBook) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(1);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  run.Click(kReady, dots[0].x, dots[0].y);
  const size_t done = run.ShotAt(kReady + 3000);
  run.Run(kReady + 3100);
  const Pixels& p = run.shot(done);
  EXPECT_EQ(At(p, 200, 200), 0);   // the finished drawing's square
  EXPECT_EQ(At(p, 300, 345), 15);  // it covers the start image
  EXPECT_TRUE(ShowsPalette(p));
  EXPECT_FALSE(run.Logged("alert"));
}

// The colouring book of a one-dot picture, with clicks given after completion.
struct ColouringRun {
  GameRun run;
  // Plays the entire run during construction, so screen() can be read as soon as the object
  // exists. The clicks start at kReady + 3000 and come 200 ms apart, with the shot 200 ms after
  // the last: two clicks fall at +3000 and +3200 and the shot at +3400. An empty list gives the
  // untouched colouring book at +3000.
  explicit ColouringRun(const std::vector<std::pair<int, int>>& clicks) {
    const std::vector<Dot> dots = GridDots(1);
    testing::WritePlayPicture(run, "BALL", dots);
    ChooseFirstPicture(run, 300);
    run.Click(kReady, dots[0].x, dots[0].y);
    int64_t at = kReady + 3000;
    for (const auto& [x, y] : clicks) {
      run.Click(at, x, y);
      at += 200;
    }
    shot = run.ShotAt(at);
    run.Run(at + 100);
  }
  const Pixels& screen() const { return run.shot(shot); }
  size_t shot = 0;
};

TEST(Colouring, SwatchHitsChooseTheirColourAndFillsUseIt) {
  struct Case {
    int x, y;
    int colour;  // filled into the inner square afterwards; 1 when the click chose nothing
  };
  // The pairs sit on either side of an edge: x 426 is inside a swatch and 425 outside, x 608
  // inside the last one and 609 outside, and y 416 falls between the two rows. Colours 5 and 13
  // share x 426 and differ by row alone.
  for (const Case c : {Case{426, 400, 5}, Case{425, 400, 1}, Case{426, 450, 13}, Case{608, 465, 15},
                       Case{609, 465, 1}, Case{500, 416, 1}}) {
    // Each case gets a new game, so colour 1 is chosen at the start and a click that hits no
    // swatch shows up as a fill in 1. The second click does the filling, inside the inner square.
    ColouringRun r({{c.x, c.y}, {300, 200}});
    EXPECT_EQ(At(r.screen(), 300, 200), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(At(r.screen(), 220, 120), 15) << "the fill stays inside its square";
  }
}

TEST(Colouring, TheChosenSwatchIsShownSunkenAndRedrawnOneRowLower) {
  // One click on a swatch and no fill after it, so the changes looked at here come from the choice
  // alone.
  ColouringRun r({{426, 400}});
  const Pixels& p = r.screen();
  // Colour 5's button (420, 377) is sunken: light grey border, dark grey shade top left.
  EXPECT_EQ(At(p, 420, 377), 7);
  EXPECT_EQ(At(p, 421, 378), 8);
  EXPECT_EQ(At(p, 426, 383), 0);  // the redrawn swatch's outline starts at y 383
  EXPECT_EQ(At(p, 430, 382), 7);
  // The first button is raised again with its swatch redrawn from y 383.
  EXPECT_EQ(At(p, 120, 377), 8);
  // Being redrawn lower is not special to the chosen button: the one that loses the choice also
  // has its outline at y 383, with its colour still inside.
  EXPECT_EQ(At(p, 130, 383), 0);
  EXPECT_EQ(At(p, 140, 400), 1);
}

TEST(Colouring, FillsReachTheAreaAboveThePaletteOnly) {
  // Row 367 is the last one above the palette, so this click must still fill. It uses colour 1,
  // the choice the book opens with, and has to spread up to the top of the area and left as far as
  // x 101.
  ColouringRun above({{150, 367}});
  EXPECT_EQ(At(above.screen(), 150, 20), 1);
  EXPECT_EQ(At(above.screen(), 101, 300), 1) << "the strip left of the image fills too";
  EXPECT_EQ(At(above.screen(), 90, 300), 7) << "the tool panel's border stops it";
  EXPECT_EQ(At(above.screen(), 300, 200), 15) << "the squares' lines stop it";
  EXPECT_TRUE(ShowsPalette(above.screen()));

  // A click on the palette's own top row or in its panel below the swatches fills nothing:
  // the palette stays as it was drawn, pixel for pixel.
  ColouringRun on({{150, 368}, {110, 470}});
  // A second run without clicks gives the reference picture, which catches a stray fill anywhere
  // in the palette and not just at a few sampled points.
  ColouringRun untouched({});
  EXPECT_EQ(At(on.screen(), 150, 20), 15);
  EXPECT_TRUE(ShowsPalette(on.screen()));
  for (int y = 368; y < 480; ++y)
    for (int x = 100; x < 640; ++x) {
      // ASSERT ends the test at the first differing pixel; an EXPECT could report tens of
      // thousands of them.
      ASSERT_EQ(At(on.screen(), x, y), At(untouched.screen(), x, y)) << x << "," << y;
    }
}

struct LabelCase {
  const char* name;
  int dots;
  bool letters;
};

class LetterLabels : public ::testing::TestWithParam<LabelCase> {};

// Letters are asked for before the picture is chosen, so the setting has to carry over to it. At
// 27 dots the alphabet runs out, and both the labels and the button's icon must go back to
// numbers.
TEST_P(LetterLabels, PicturesOfMoreThan26DotsSwitchToNumbers) {
  const LabelCase& c = GetParam();
  GameRun run;
  const std::vector<Dot> dots = GridDots(c.dots);
  testing::WritePlayPicture(run, "BALL", dots);
  run.Click(200, 48, 230);  // the labels button: letters
  ChooseFirstPicture(run, 400);
  const size_t shot = run.ShotAt(kReady);
  run.Run(kReady + 100);
  const Pixels& p = run.shot(shot);
  const SpriteBank sprites = Sprites();

  // Dot 10 shows J five pixels in, or the digits 1 and 0 at its label's corner.
  const Dot& d = dots[9];
  // The glyph is 14 bytes, one for each row, with the leftmost pixel in bit 0x80. A row byte of
  // 0x0C, for instance, means black in columns 4 and 5. All 8 by 14 pixels are compared, the white
  // ones included, so a digit over the same spot cannot pass for a J.
  const uint8_t* j = FontGlyph(14, 'J');
  bool shows_j = true;
  for (int row = 0; row < 14; ++row)
    for (int col = 0; col < 8; ++col)
      if (At(p, d.labelX + 5 + col, d.labelY + row) != ((j[row] & (0x80 >> col)) ? 0 : 15))
        shows_j = false;
  EXPECT_EQ(shows_j, c.letters);
  // Checked in both directions along with shows_j: exactly one of the two label forms may be
  // there.
  EXPECT_EQ(testing::ShowsImage(p.data(), sprites.digitImages[1], d.labelX, d.labelY), !c.letters);
  if (c.letters) {
    EXPECT_TRUE(testing::ShowsImage(p.data(), sprites.iconLetters, 34, 215));
  } else {
    EXPECT_TRUE(testing::ShowsImage(p.data(), sprites.iconNumbers, 35, 215));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, LetterLabels,
                         ::testing::Values(LabelCase{"TwentySixKeepLetters", 26, true},
                                           LabelCase{"TwentySevenGetNumbers", 27, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoJoin, NinetyNineDotsJoinThemselvesOneDotAPassAndComplete) {
  GameRun run;
  testing::AddBankSounds(run);
  const std::vector<Dot> dots = GridDots(99);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  // A single key press starts it, and the five seconds to the shot must be enough for all 99 joins
  // and the completion.
  run.host.ScheduleKey(kReady * 1000, "a");
  const size_t done = run.ShotAt(kReady + 5000);
  run.Click(kReady + 5100, 300, 200);  // colouring now: fills, joins nothing
  const size_t filled = run.ShotAt(kReady + 5300);
  run.Run(kReady + 5400);

  std::vector<int64_t> joins;
  // Clicks on buttons sound bank 1 too, so sounds from before kReady are dropped. The later click
  // in the colouring book lies inside the counted time, and a sound from it would make the count
  // 100.
  for (int64_t t : run.TimesOf("bank 1")) {
    if (t >= kReady) joins.push_back(t);
  }
  ASSERT_EQ(joins.size(), 99u);
  // The times come in log order, so two joins in the same pass would stand side by side and
  // comparing neighbours is enough.
  EXPECT_TRUE(std::adjacent_find(joins.begin(), joins.end()) == joins.end())
      << "each pass joins one dot";
  EXPECT_TRUE(ShowsPalette(run.shot(done)));
  EXPECT_EQ(At(run.shot(filled), 300, 200), 1);
}

TEST(AutoJoin, KeyAPressedBeforeAnyPictureJoinsTheNextPictureByItself) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(5);
  testing::WritePlayPicture(run, "BALL", dots);
  // Pressed before the picture is chosen, and as a capital, while other tests send the small
  // letter: both must work, and the setting has to wait for a picture.
  run.host.ScheduleKey(200 * 1000, "A");
  ChooseFirstPicture(run, 300);
  const size_t done = run.ShotAt(kReady + 3000);
  run.Run(kReady + 3100);
  EXPECT_TRUE(ShowsPalette(run.shot(done)));
}

// Auto-join ends with the picture it completed, and the key A does nothing while colouring:
// the next picture waits for the player's clicks.
struct AutoJoinEndCase {
  const char* name;
  bool key_while_colouring;  // A pressed in the colouring book, not during play
};

class AutoJoinEnds : public ::testing::TestWithParam<AutoJoinEndCase> {};

// Both cases reach the colouring book before kReady + 4500, one through auto-join and the other
// through three clicks with the key pressed only afterwards. The same picture is then chosen
// again, and nothing may join by itself.
TEST_P(AutoJoinEnds, TheNextPictureWaitsForClicks) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(3);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  if (GetParam().key_while_colouring) {
    for (size_t i = 0; i < dots.size(); ++i) {
      run.Click(kReady + 200 * static_cast<int64_t>(i), dots[i].x, dots[i].y);
    }
    run.host.ScheduleKey((kReady + 4000) * 1000, "a");
  } else {
    run.host.ScheduleKey(kReady * 1000, "a");
  }
  const size_t colouring = run.ShotAt(kReady + 4500);
  ChooseFirstPicture(run, kReady + 5000);
  // A picture chosen at 300 is ready at kReady, so one chosen at kReady + 5000 is ready at about 2
  // * kReady + 4700. The remaining 3300 ms give an auto-join left on by mistake time to show
  // itself.
  const size_t again = run.ShotAt(2 * kReady + 8000);
  run.Run(2 * kReady + 8100);
  EXPECT_TRUE(ShowsPalette(run.shot(colouring)));
  EXPECT_FALSE(ShowsPalette(run.shot(again)));
  EXPECT_EQ(At(run.shot(again), dots[0].x, dots[0].y), 12) << "dot 1 is still due";
  EXPECT_EQ(At(run.shot(again), dots[1].x, dots[1].y), 12);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoJoinEnds,
                         ::testing::Values(AutoJoinEndCase{"AfterTheCompletedPicture", false},
                                           AutoJoinEndCase{"KeyAWhileColouring", true}),
                         [](const ::testing::TestParamInfo<AutoJoinEndCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(AutoJoin, KeyAStaysSetThroughAPictureWithoutDots) {
  GameRun run;
  // One pair of numbers is less than a whole dot, so the file opens but yields no dots and brings
  // up the alert. The failed start must not use up the key pressed before it.
  testing::WritePictureFile(run.dir().string(), "BALL.DOT", std::string("12,34\r\n"));
  run.host.ScheduleKey(200 * 1000, "a");
  ChooseFirstPicture(run, 300);
  run.Click(kReady - 2000, 318, 278);  // "Oops"
  // The file gets its dots before it is chosen again.
  const std::vector<Dot> dots = GridDots(4);
  // Runs in the middle of the game, after the alert is closed and before the second choice at
  // kReady + 300. The captured references stay valid because Run is called within this same
  // function.
  run.host.ScheduleAction(kReady * 1000, [&] { testing::WritePlayPicture(run, "BALL", dots); });
  ChooseFirstPicture(run, kReady + 300);
  const size_t done = run.ShotAt(2 * kReady + 3000);
  run.Run(2 * kReady + 3100);
  EXPECT_EQ(EventsFrom(run, 0, "alert"),
            std::vector<std::string>{"alert This picture has / no dots to join!"});
  EXPECT_TRUE(ShowsPalette(run.shot(done)));
}

TEST(PictureFiles, ADotAtXMinusOneEndsThePictureAndTheDotsAfterItAreDrawn) {
  GameRun run;
  std::vector<Dot> dots = GridDots(3);
  // An x of -1 ends the joining order but not the reading of the file: dot 3 is still drawn,
  // though it never becomes due, and dot 1 is the last one to join.
  dots[1].x = -1;
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  const size_t ready = run.ShotAt(kReady);
  run.Click(kReady + 100, dots[0].x, dots[0].y);
  const size_t done = run.ShotAt(kReady + 6000);
  run.Run(kReady + 6100);
  EXPECT_EQ(At(run.shot(ready), dots[2].x, dots[2].y), 12) << "the dot after it is drawn";
  EXPECT_FALSE(ShowsPalette(run.shot(ready)));
  EXPECT_TRUE(ShowsPalette(run.shot(done))) << "joining dot 1 completes the picture";
}

TEST(Play, ThePictureAreaStartsRightOfX100) {
  // A dot two pixels inside the area: a click at x 100 is on the panel's edge and misses, one
  // at x 101 joins it.
  GameRun run;
  testing::AddBankSounds(run);
  std::vector<Dot> dots = GridDots(2);
  // The click at x 100 is two pixels from this dot and so within its reach. It can be refused only
  // because of the area's edge, which is what the test separates from a plain miss.
  dots[0].x = 102;
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  run.Click(kReady, 100, dots[0].y);
  const size_t missed = run.ShotAt(kReady + 300);
  run.Click(kReady + 400, 101, dots[0].y);
  const size_t joined = run.ShotAt(kReady + 700);
  run.Run(kReady + 800);
  EXPECT_EQ(At(run.shot(missed), dots[0].x, dots[0].y), 12);
  EXPECT_EQ(At(run.shot(joined), dots[0].x, dots[0].y), 0);
  // The refused click is silent. It does not even sound bank 2, which a miss inside the area
  // would.
  EXPECT_EQ(EventsFrom(run, kReady, "bank"), std::vector<std::string>{"bank 1"});
}

TEST(Hint, FlashesTheDueDotTenTimesAndLeavesItDue) {
  GameRun run;
  testing::AddBankSounds(run);
  const std::vector<Dot> dots = GridDots(3);
  testing::WritePlayPicture(run, "BALL", dots);
  ChooseFirstPicture(run, 300);
  run.Click(kReady, 48, 122);
  // The due dot's centre every 5 ms through the hint.
  constexpr int kStepMs = 5;
  std::vector<int> centre;
  // Samples are scheduled from the moment of the click until well past the last flash, so the list
  // both begins and ends with the dot in its resting red.
  for (int64_t t = kReady; t < kReady + 2500; t += kStepMs) {
    run.host.ScheduleAction(t * 1000, [&] {
      centre.push_back(
          run.host.machine()
              ->screen.pixels[static_cast<size_t>(dots[0].y * kScreenWidth + dots[0].x)]);
    });
  }
  const size_t flash = run.ShotAt(kReady + 60);
  const size_t after = run.ShotAt(kReady + 3000);
  run.Click(kReady + 3100, dots[0].x, dots[0].y);
  run.Run(kReady + 3300);

  const Dot& d = dots[0];
  EXPECT_EQ(At(run.shot(flash), d.x, d.y), 15);
  EXPECT_EQ(At(run.shot(flash), d.x + 3, d.y), 0);
  EXPECT_EQ(At(run.shot(after), d.x, d.y), 12);
  EXPECT_EQ(At(run.shot(after), d.x + 3, d.y), 12);
  // The button's click, the hint's own sound, then the join. The last bank 1 proves that the hint
  // left dot 1 due.
  EXPECT_EQ(EventsFrom(run, kReady, "bank"),
            (std::vector<std::string>{"bank 1", "bank 3", "bank 1"}));
  // Ten flashes, white and red by turns, each half a LineDelay(100) long: 87.5 ms.
  std::vector<std::pair<int, int>> runs;  // colour, samples
  // Folds the samples into runs of equal colour: 12, 15, 15, 12 becomes (12, 1), (15, 2), (12, 1).
  for (int c : centre) {
    if (runs.empty() || runs.back().first != c) runs.push_back({c, 0});
    ++runs.back().second;
  }
  // Needed before the first and last runs are cut off below: with fewer than two, the iterators
  // would cross and the range would be invalid.
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs.front().first, 12);  // before the click
  EXPECT_EQ(runs.back().first, 12);   // after the hint
  const std::vector<std::pair<int, int>> flashes(runs.begin() + 1, runs.end() - 1);
  // Ten white parts have nine red ones between them. The red after the tenth flash merges with the
  // resting dot and is cut off with the last run.
  EXPECT_EQ(flashes.size(), 19u) << "ten white flashes with red between them";
  for (size_t i = 0; i < flashes.size(); ++i) {
    EXPECT_EQ(flashes[i].first, i % 2 == 0 ? 15 : 12) << i;
    // 87.5 ms is 17.5 samples, so a part may count 17 (85 ms) or 18 (90 ms). With 16 or 19 it
    // would be 7.5 ms off and fail.
    EXPECT_NEAR(flashes[i].second * kStepMs, 87.5, kStepMs) << "flash part " << i;
  }
}

TEST(Hint, WithoutAPictureDoesNothingAndMakesNoSound) {
  GameRun run;
  testing::AddBankSounds(run);
  run.Click(testing::kTitleGoneMs + 300, 48, 122);
  run.Click(testing::kTitleGoneMs + 600, 300, 200);  // a click on the empty area misses
  run.Run(testing::kTitleGoneMs + 900);
  // Pressing the button still clicks with bank 1, but the hint's bank 3 does not follow.
  EXPECT_EQ(EventsFrom(run, testing::kTitleGoneMs, "bank"),
            (std::vector<std::string>{"bank 1", "bank 2"}));
}

TEST(Wipes, EachOfFourteenPictureStartsShowsItsWipeFrameByFrame) {
  // Fourteen starts run each pattern once. Looked at every 20 ms on a sparse grid of the area,
  // every wipe changes the screen many times before the dots are drawn: even the patterns
  // without line delays take the time their drawing took, and show it.
  GameRun run;
  testing::WritePlayPicture(run, "BALL", GridDots(3));
  constexpr int64_t kStepMs = 20;
  std::vector<int64_t> starts;
  for (int i = 0; i < 14; ++i) {
    const int64_t at = 300 + i * kReady;
    ChooseFirstPicture(run, at);
    // Must match the timing inside ChooseFirstPicture. If its clicks move, changes near a boundary
    // are credited to the wrong start.
    starts.push_back(at + 650);  // the release on "Ok"
  }
  const int64_t end = starts.back() + kReady;
  std::vector<int> changes(starts.size(), 0);
  std::vector<uint8_t> previous;
  for (int64_t t = starts.front(); t < end; t += kStepMs) {
    // t is captured by value because each action runs long after the loop has moved on; the rest
    // is shared by reference and outlives Run.
    run.host.ScheduleAction(t * 1000, [&, t] {
      std::vector<uint8_t> grid;
      const auto& px = run.host.machine()->screen.pixels;
      for (int y = 0; y < kScreenHeight; y += 8)
        for (int x = 100; x < kScreenWidth; x += 8)
          grid.push_back(px[static_cast<size_t>(y * kScreenWidth + x)]);
      // Finds the latest start not after t. At exactly starts[2], upper_bound points to index 3,
      // and one less gives 2. Sampling begins at the first start, so the index cannot fall below
      // 0.
      const size_t start = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), t) -
                                               starts.begin() - 1);
      if (!previous.empty() && grid != previous) ++changes[start];
      previous = grid;
    });
  }
  run.Run(end);
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_GE(changes[i], 15) << "picture start " << i + 1;
  }
}

TEST(PictureImages, AMissingStartImagePlaysOnWhiteWithoutAMessage) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(2);
  testing::WritePlayPicture(run, "BALL", dots, /*with_start=*/false);
  ChooseFirstPicture(run, 300);
  const size_t shot = run.ShotAt(kReady);
  run.Run(kReady + 100);
  EXPECT_EQ(At(run.shot(shot), 300, 345), 15);
  EXPECT_EQ(At(run.shot(shot), dots[0].x, dots[0].y), 12);
  EXPECT_FALSE(run.Logged("alert"));
}

TEST(PictureImages, AStartImageWithAWrongCheckIsNotShownAndTheDotsComeAllTheSame) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(2);
  testing::WritePlayPicture(run, "BALL", dots);
  std::vector<uint8_t> broken = testing::PackedPicture(testing::BandImage());
  // Byte 14 belongs to the check in the container's header, after the signature, the size and the
  // block size. Flipping all its bits makes it differ whatever it was, while the packed data stays
  // intact.
  broken[14] ^= 0xFF;
  testing::WritePictureFile(run.dir().string(), "BALL.1", broken);
  ChooseFirstPicture(run, 300);
  // Closes the alert well before kReady, so that the dots have time to be drawn before the shot.
  run.Click(kReady - 2000, 318, 278);  // the alert's "Oops"
  const size_t shot = run.ShotAt(kReady);
  run.Run(kReady + 100);
  EXPECT_EQ(EventsFrom(run, 0, "alert"),
            std::vector<std::string>{"alert Error  1051 while / opening picture!"});
  EXPECT_EQ(At(run.shot(shot), 300, 345), 15);
  EXPECT_EQ(At(run.shot(shot), dots[0].x, dots[0].y), 12);
}

TEST(PictureImages, AMissingFinishedImageAlertsAfterTheCelebrationAndBeforeThePalette) {
  GameRun run;
  // Set before Run, so that the game finds no sound card and plays its sounds as tones, whose log
  // times can be set against the alert's.
  run.host.conditions.card = false;  // the celebration is a speaker jingle, logged tone by tone
  const std::vector<Dot> dots = GridDots(1);
  testing::WritePlayPicture(run, "BALL", dots, true, /*with_finished=*/false);
  ChooseFirstPicture(run, testing::kTitleGoneMs);
  run.Click(kReady, dots[0].x, dots[0].y);
  const size_t during = run.ShotAt(kReady + 3000);
  run.Click(kReady + 3100, 318, 278);
  const size_t after = run.ShotAt(kReady + 3300);
  run.Run(kReady + 3400);

  EXPECT_EQ(EventsFrom(run, kReady, "alert"),
            std::vector<std::string>{"alert Error  1011 while / opening picture!"});
  const int64_t alert_at = FirstTimeOf(run, "alert");
  std::vector<int64_t> tones;
  // Counts tones between the joining click and the alert. More than six means that more than the
  // click's own sound was heard before the message.
  for (const int64_t t : testing::LoggedTimes(run.host, "tone ")) {
    if (t >= kReady && t < alert_at) tones.push_back(t);
  }
  EXPECT_GT(tones.size(), 6u) << "the click and the celebration come before the alert";
  EXPECT_FALSE(ShowsPalette(run.shot(during)));
  EXPECT_EQ(At(run.shot(during), dots[0].x, dots[0].y), 0) << "the joined dot stays";
  EXPECT_TRUE(ShowsPalette(run.shot(after)));
}

TEST(PictureFiles, AFileWithoutAWholeDotLeavesNoPictureInPlay) {
  GameRun run;
  testing::AddBankSounds(run);
  testing::WritePictureFile(run.dir().string(), "EMPTY.DOT", std::string("12,34\r\n"));
  ChooseFirstPicture(run, 300);
  run.Click(kReady - 2000, 318, 278);  // "Oops"
  run.host.ScheduleKey(kReady * 1000, "a");
  // The very point named in the file, which would be joined if the half-read pair had been kept as
  // a dot. It lies left of the picture area, so it makes no sound either.
  run.Click(kReady + 200, 12 + 0, 34);  // not in the area: nothing
  run.Click(kReady + 400, 300, 300);
  run.Click(kReady + 600, 48, 122);  // hint: nothing to show
  run.Run(kReady + 900);
  EXPECT_EQ(EventsFrom(run, 0, "alert"),
            std::vector<std::string>{"alert This picture has / no dots to join!"});
  // Bank 2 is the click on the empty area and bank 1 the hint button. Neither the key nor the hint
  // adds a sound, as no dot is due.
  EXPECT_EQ(EventsFrom(run, kReady, "bank"), (std::vector<std::string>{"bank 2", "bank 1"}));
}

}  // namespace
}  // namespace zz
