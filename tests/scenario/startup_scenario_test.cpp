// The game from start-up to quit, driven through the headless host as a player would drive it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "scenario/game_run.h"
#include "scenario/shows_image.h"
#include "ui/sprites.h"

namespace zz {
namespace {

using testing::GameRun;
using testing::Pixels;

// Inputs that the title window must not take come after it has closed.
constexpr int64_t kAfterTitle = testing::kTitleGoneMs;

int At(const Pixels& p, int x, int y) {
  return p[static_cast<size_t>(y * kScreenWidth + x)];
}

bool ShowsImage(const Pixels& p, const StoredImage& image, int left, int top) {
  return testing::ShowsImage(p.data(), image, left, top);
}

SpriteBank Sprites() {
  SpriteBank bank;
  FillSpriteBank(bank);
  return bank;
}

TEST(StartUp, ShowsTheToolPanelAndTheWhitePictureArea) {
  GameRun run;
  const size_t shot = run.ShotAt(500);
  run.Run(600);
  const Pixels& p = run.shot(shot);
  const SpriteBank sprites = Sprites();

  EXPECT_TRUE(run.Logged("mode graphics"));
  // The panel: black border, groove dark grey at x 5 and y 5, white at x 94 and y 474.
  EXPECT_EQ(At(p, 0, 0), 0);
  EXPECT_EQ(At(p, 99, 479), 0);
  EXPECT_EQ(At(p, 5, 200), 8);
  EXPECT_EQ(At(p, 50, 5), 8);
  EXPECT_EQ(At(p, 94, 200), 15);
  EXPECT_EQ(At(p, 50, 474), 15);
  EXPECT_EQ(At(p, 15, 300), 7);
  // The picture area is white from x 100 to 639.
  for (int y = 0; y < kScreenHeight; y += 7) {
    for (int x = 100; x < kScreenWidth; x += 5) ASSERT_EQ(At(p, x, y), 15) << x << "," << y;
  }
  // Five raised buttons with their icons at rest.
  struct Button {
    int frame_y;
    const StoredImage* icon;
    int icon_x, icon_y;
  };
  const Button buttons[] = {{45, &sprites.iconNewPicture, 38, 52},
                            {100, &sprites.iconHint, 38, 107},
                            {155, &sprites.iconPrint, 35, 164},
                            {210, &sprites.iconNumbers, 35, 215},
                            {395, &sprites.iconQuit, 32, 400}};
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.frame_y);
    EXPECT_EQ(At(p, 27, b.frame_y), 8);       // dark grey outline
    EXPECT_EQ(At(p, 28, b.frame_y + 1), 15);  // lit from the top left
    EXPECT_EQ(At(p, 70, b.frame_y + 43), 8);  // shaded at the bottom right
    EXPECT_TRUE(ShowsImage(p, *b.icon, b.icon_x, b.icon_y));
  }
}

TEST(StartUp, TheQuitButtonEndsTheGameOnTheTextScreen) {
  GameRun run;
  run.Click(300, 48, 417);
  run.Run(5000);
  ASSERT_TRUE(run.Logged("mode text"));
  // The game ended by itself, long before the run's end.
  EXPECT_LT(run.host.NowMicros(), 5000 * 1000);
}

TEST(StartUp, ReleasesDecideWhereverThePressWas) {
  // A press on the picture area released over the quit button quits.
  GameRun quits;
  quits.host.SchedulePress(300 * 1000, 300, 300);
  quits.host.ScheduleRelease(400 * 1000, 50, 420);
  quits.Run(5000);
  EXPECT_TRUE(quits.Logged("mode text"));

  // A press on a button released outside every button restores it and does nothing else.
  GameRun stays;
  stays.host.conditions.card = false;
  const size_t before = stays.ShotAt(kAfterTitle + 250);
  stays.host.SchedulePress((kAfterTitle + 300) * 1000, 48, 417);
  const size_t held = stays.ShotAt(kAfterTitle + 350);
  stays.host.ScheduleRelease((kAfterTitle + 400) * 1000, 300, 300);
  const size_t after = stays.ShotAt(kAfterTitle + 450);
  stays.Run(kAfterTitle + 600);
  EXPECT_FALSE(stays.Logged("mode text"));
  EXPECT_EQ(At(stays.shot(held), 27, 395), 7);  // sunken: light grey outline
  EXPECT_EQ(At(stays.shot(held), 28, 396), 8);  // shadow at the top left
  EXPECT_EQ(stays.shot(before), stays.shot(after));
  EXPECT_EQ(stays.CountLogged("tone ", kAfterTitle), 0u);  // no click
}

TEST(StartUp, PressesOnThePanelOutsideTheButtonsDoNothing) {
  GameRun run;
  run.host.conditions.card = false;
  const size_t before = run.ShotAt(kAfterTitle + 250);
  run.Click(kAfterTitle + 300, 10, 300);   // panel, no button
  run.Click(kAfterTitle + 400, 100, 300);  // the picture area starts right of x 100
  const size_t after = run.ShotAt(kAfterTitle + 600);
  run.Run(kAfterTitle + 700);
  EXPECT_EQ(run.shot(before), run.shot(after));
  EXPECT_EQ(run.CountLogged("tone ", kAfterTitle), 0u);
}

TEST(StartUp, TheLabelsButtonTogglesNumbersAndLetters) {
  GameRun run;
  run.host.conditions.card = false;
  run.Click(kAfterTitle + 300, 48, 230);
  const size_t letters = run.ShotAt(kAfterTitle + 450);
  // Released over the labels button after a press elsewhere on the panel: it toggles all the same.
  run.host.SchedulePress((kAfterTitle + 500) * 1000, 10, 300);
  run.host.ScheduleRelease((kAfterTitle + 550) * 1000, 48, 230);
  const size_t numbers = run.ShotAt(kAfterTitle + 700);
  run.Run(kAfterTitle + 800);
  const SpriteBank sprites = Sprites();
  EXPECT_TRUE(ShowsImage(run.shot(letters), sprites.iconLetters, 34, 215));
  EXPECT_TRUE(ShowsImage(run.shot(numbers), sprites.iconNumbers, 36, 215));
  // Each release on the button clicks: the rising click is six tones.
  EXPECT_EQ(run.CountLogged("tone ", kAfterTitle), 12u);
}

// Each tool button held down shows its icon one pixel right and down, and a release away from
// every button puts it back at rest; the labels button does so with letters too.
TEST(StartUp, PressedButtonsMoveTheirIconsAndReleasesPutThemBack) {
  const SpriteBank sprites = Sprites();
  struct Case {
    int press_x, press_y;
    const StoredImage* icon;
    int rest_x, rest_y;
  };
  const Case cases[] = {
      {48, 67, &sprites.iconNewPicture, 38, 52}, {48, 122, &sprites.iconHint, 38, 107},
      {48, 177, &sprites.iconPrint, 35, 164},    {48, 230, &sprites.iconNumbers, 35, 215},
      {48, 417, &sprites.iconQuit, 32, 400},     {48, 230, &sprites.iconLetters, 33, 215}};
  GameRun run;
  run.host.conditions.card = false;
  int64_t t = kAfterTitle + 300;
  std::vector<std::pair<size_t, size_t>> shots;  // held, released
  for (const Case& c : cases) {
    if (c.icon == &sprites.iconLetters) {
      run.Click(t, 48, 230);  // letters
      t += 300;
    }
    run.host.SchedulePress(t * 1000, c.press_x, c.press_y);
    const size_t held = run.ShotAt(t + 50);
    run.host.ScheduleRelease((t + 100) * 1000, 10, 300);  // the panel, away from the buttons
    shots.push_back({held, run.ShotAt(t + 150)});
    t += 300;
  }
  run.Run(t);
  for (size_t i = 0; i < shots.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(ShowsImage(run.shot(shots[i].first), *c.icon, c.rest_x + 1, c.rest_y + 1));
    EXPECT_TRUE(ShowsImage(run.shot(shots[i].second), *c.icon, c.rest_x, c.rest_y));
  }
}

TEST(StartUp, ThePictureListHoldsTheFirstHundredNames) {
  // 101 pictures of one dot each, every dot at its own place. Scrolled to its end, the list's
  // last line is the hundredth name the directory gives; choosing it shows that picture's dot.
  GameRun run;
  const auto place = [](int k) {
    return std::pair<int, int>{110 + 5 * (k % 100), 100 + 100 * (k / 100)};
  };
  for (int k = 0; k <= 100; ++k) {
    const auto [x, y] = place(k);
    const std::string name = "P" + std::to_string(1000 + k).substr(1) + ".DOT";
    testing::WritePictureFile(run.dir().string(), name,
                              std::to_string(x) + "," + std::to_string(y) + ",0,0\r\n");
  }
  std::vector<int> order;  // picture numbers in the order the directory gives them
  for (const auto& entry : std::filesystem::directory_iterator(run.dir())) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 8 && name[0] == 'P') order.push_back(std::stoi(name.substr(1, 3)));
  }
  ASSERT_EQ(order.size(), 101u);
  const int64_t open = kAfterTitle + 300;
  run.Click(open, 48, 67);                                // the new-picture button
  run.host.SchedulePress((open + 300) * 1000, 384, 196);  // hold the down arrow
  run.host.ScheduleRelease((open + 9300) * 1000, 384, 196);
  run.Click(open + 9600, 260, 279);  // line 10
  run.Click(open + 9900, 384, 231);  // "Ok"
  const size_t shot = run.ShotAt(open + 30000);
  run.Run(open + 30100);
  for (int i = 0; i < 101; ++i) {
    const auto [x, y] = place(order[static_cast<size_t>(i)]);
    EXPECT_EQ(At(run.shot(shot), x, y), i == 99 ? 12 : 15) << "name " << i + 1;
  }
}

TEST(StartUp, SeveralPressesBetweenTwoPassesCountAsOneAtTheLastPosition) {
  GameRun run;
  run.host.conditions.card = false;
  // Two presses at the same moment: only the last position, on the hint button, is tested.
  run.host.SchedulePress((kAfterTitle + 300) * 1000, 48, 417);
  run.host.SchedulePress((kAfterTitle + 300) * 1000, 48, 120);
  const size_t held = run.ShotAt(kAfterTitle + 350);
  run.Run(kAfterTitle + 400);
  EXPECT_EQ(At(run.shot(held), 27, 100), 7);  // hint sunken
  EXPECT_EQ(At(run.shot(held), 27, 395), 8);  // quit still raised
}

struct RefusalCase {
  const char* name;
  void (*condition)(HeadlessHost&);
  std::vector<std::string> lines;
};

class StartUpRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StartUpRefuses, WithItsMessageOnTheTextScreen) {
  GameRun run;
  GetParam().condition(run.host);
  run.Run(5000);
  const std::vector<std::string>& text = run.host.text_lines();
  ASSERT_GE(text.size(), GetParam().lines.size());
  EXPECT_TRUE(std::equal(GetParam().lines.begin(), GetParam().lines.end(),
                         text.end() - static_cast<long>(GetParam().lines.size())));
  EXPECT_LT(run.host.NowMicros(), 5000 * 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, StartUpRefuses,
    ::testing::Values(
        RefusalCase{"NoDisplay",
                    [](HeadlessHost& h) { h.conditions.display = false; },
                    {"Sorry, this program must be run in VGA mode."}},
        RefusalCase{"LittleMemory",
                    [](HeadlessHost& h) { h.conditions.memory_bytes = 199999; },
                    {"Sorry, you have insufficient free memory to run this program.",
                     "Please consult your DOS manual on how to free up more conventional memory."}},
        RefusalCase{"NoMouse",
                    [](HeadlessHost& h) { h.conditions.mouse = false; },
                    {"Sorry, a mouse is required for this program"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(StartUp, NoMouseReturnsToTheTextScreenFirst) {
  GameRun run;
  run.host.conditions.mouse = false;
  run.Run(5000);
  EXPECT_TRUE(run.Logged("mode graphics"));
  EXPECT_TRUE(run.Logged("mode text"));
}

TEST(StartUp, JustEnoughMemoryRuns) {
  GameRun run;
  run.host.conditions.memory_bytes = 200000;
  run.Run(300);
  EXPECT_TRUE(run.Logged("mode graphics"));
}

}  // namespace
}  // namespace zz
