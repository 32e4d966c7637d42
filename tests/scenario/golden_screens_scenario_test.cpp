// Whole screens of the game compared pixel for pixel with stored references (tests/golden/*.png),
// so that a stray pixel anywhere on a window shows. To store them anew on purpose, after a change
// that is meant to alter what the player sees, run the tests with ZZ_UPDATE_GOLDEN=1 and look at
// every changed PNG before committing it (see tests/README.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "platform/host/headless/script.h"
#include "scenario/play_run.h"

namespace zz {
namespace {

using testing::GameRun;
using testing::GridDots;
using testing::kPictureReadyMs;
using testing::kTitleGoneMs;

// The screen at at_ms, with its palette, as a screenshot stores it.
struct Golden {
  Golden(GameRun& run, int64_t at_ms) {
    run.host.ScheduleAction(at_ms * 1000,
                            [this, &run] { image = SurfaceImage(*run.host.machine()); });
  }
  IndexedImage image;
};

void ExpectGolden(const IndexedImage& shot, const std::string& name) {
  ASSERT_EQ(shot.width, kScreenWidth) << name << ": no screen was taken";
  const std::string path = std::string(ZZ_GOLDEN_DIR) + "/" + name + ".png";
  std::string error;
  const char* update = std::getenv("ZZ_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WriteIndexedPng(path, shot, error)) << error;
    std::printf("stored %s\n", path.c_str());
    return;
  }
  IndexedImage golden;
  ASSERT_TRUE(ReadIndexedPng(path, shot.palette, golden, error)) << error;
  ASSERT_EQ(golden.width, shot.width);
  ASSERT_EQ(golden.height, shot.height);
  EXPECT_EQ(golden.palette, shot.palette) << name;
  int wrong = 0, x1 = shot.width, y1 = shot.height, x2 = -1, y2 = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const size_t at = static_cast<size_t>(y * shot.width + x);
      if (golden.pixels[at] == shot.pixels[at]) continue;
      ++wrong;
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
    }
  }
  if (wrong != 0) {
    // The screen as it is now, beside the build, for a look at what changed.
    const std::string actual = name + "-actual.png";
    WriteIndexedPng(actual, shot, error);
    ADD_FAILURE() << name << ": " << wrong << " pixels differ from " << path << " within (" << x1
                  << "," << y1 << ")-(" << x2 << "," << y2 << "); the screen now is in "
                  << std::filesystem::absolute(actual).string();
  }
}

TEST(GoldenScreen, TheTitleWindow) {
  GameRun run;
  run.dismiss_title = false;
  const Golden shot(run, 1500);
  run.Run(1600);
  ExpectGolden(shot.image, "title");
}

TEST(GoldenScreen, ThePictureDialogWithTheSecondNameChosen) {
  // One picture in the player's folder and one in the game's: the player's is listed first.
  GameRun run;
  const std::filesystem::path mine = run.dir() / "mine";
  std::filesystem::create_directories(mine);
  run.host.conditions.player_dir = mine.string();
  testing::WritePictureFile(mine.string(), "ROCKET.DOT", std::string("300,200,310,190\r\n"));
  testing::WritePictureFile(run.dir().string(), "BALL.DOT", std::string("300,200,310,190\r\n"));
  run.Click(kTitleGoneMs + 300, 48, 67);    // the new-picture button
  run.Click(kTitleGoneMs + 600, 260, 151);  // line 2 of the list
  const Golden shot(run, kTitleGoneMs + 900);
  run.Run(kTitleGoneMs + 1000);
  ExpectGolden(shot.image, "picture-dialog");
}

TEST(GoldenScreen, AnAlertOverTheWipedArea) {
  GameRun run;
  testing::WritePictureFile(run.dir().string(), "EMPTY.DOT", std::string("12,34\r\n"));
  testing::ChooseFirstPicture(run, 300);
  const Golden shot(run, kPictureReadyMs - 2000);
  run.Run(kPictureReadyMs - 1900);
  ExpectGolden(shot.image, "alert");
}

TEST(GoldenScreen, TheColouringPaletteWithAFill) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(1);
  testing::WritePlayPicture(run, "BALL", dots);
  testing::ChooseFirstPicture(run, 300);
  run.Click(kPictureReadyMs, dots[0].x, dots[0].y);
  run.Click(kPictureReadyMs + 3000, 230, 400);  // a swatch
  run.Click(kPictureReadyMs + 3200, 300, 200);  // inside the squares
  const Golden shot(run, kPictureReadyMs + 3400);
  run.Run(kPictureReadyMs + 3500);
  ExpectGolden(shot.image, "colouring");
}

TEST(GoldenScreen, ThePrintingWindowWithItsBarBegun) {
  GameRun run;
  const std::vector<Dot> dots = GridDots(4);
  testing::WritePlayPicture(run, "BALL", dots);
  testing::ChooseFirstPicture(run, 300);
  run.Click(kPictureReadyMs, 48, 177);  // the print button
  const Golden shot(run, kPictureReadyMs + 300);
  run.Run(kPictureReadyMs + 400);
  ExpectGolden(shot.image, "printing");
}

// The text screen as the game leaves it for a card without settings: its five lines, the prompt
// and the cursor after it, light grey on black in the middle of the window.
TEST(GoldenScreen, TheTextScreenAskingForEnter) {
  GameRun run;
  run.dismiss_title = false;
  run.host.conditions.env.erase("BLASTER");
  run.host.conditions.types_on_text_screen = true;  // the line is typed in the window
  const Golden shot(run, 500);
  run.Run(600);
  ExpectGolden(shot.image, "text-screen");
}

}  // namespace
}  // namespace zz
