// The game as the headless runner plays it: the real zigzaggo-script binary, a script file and
// the data directory the build makes, as a person testing the game by hand would use them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "platform/screen.h"
#include "scenario/shows_image.h"
#include "ui/sprites.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"

namespace zz {
namespace {

// The event log without its times.
std::vector<std::string> Events(const std::string& log_file) {
  return testing::LoggedEvents(testing::ReadLogFile(log_file), "");
}

int RunScript(const std::string& script, const std::string& blaster) {
  const std::string runner = std::string(ZZ_BIN_DIR) + "/zigzaggo-script";
  testing::WriteTextFile("play.txt", script);
  const std::string command = "BLASTER='" + blaster + "' " + runner +
                              " play.txt --log log.txt --audio heard.wav >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class RunnerScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(ZZ_GAME_DATA_DIR, dir_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  testing::ScratchDir dir_;
};

TEST_F(RunnerScenario, LabelsToggleOnScreenAndQuitEndsTheGame) {
  const int status = RunScript(
      "seed 7\n"
      "# Enter closes the title window, and first the alert while the data has no title\n"
      "# picture of its own\n"
      "key Enter\n"
      "key Enter\n"
      "wait 5000\n"
      "click 48 230   # the labels button\n"
      "wait 150\n"
      "screenshot letters.png\n"
      "click 48 417   # quit\n"
      "wait 5000\n",
      "A220 I7 D1");
  ASSERT_EQ(status, 0) << testing::ReadTextFile("err.txt");

  const std::vector<std::string> events = Events("log.txt");
  ASSERT_GE(events.size(), 3u);
  const auto graphics = std::find(events.begin(), events.end(), "mode graphics");
  EXPECT_NE(graphics, events.end());
  EXPECT_EQ(std::find(events.begin(), graphics, "mode text"), graphics) << "text mode too early";
  // Quit goes back to the text screen and the game ends by itself.
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(events[events.size() - 2], "mode text");

  IndexedImage shot;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("letters.png", {}, shot, error)) << error;
  ASSERT_EQ(shot.width, kScreenWidth);
  ASSERT_EQ(shot.height, kScreenHeight);
  SpriteBank sprites;
  FillSpriteBank(sprites);
  EXPECT_TRUE(testing::ShowsImage(shot.pixels.data(), sprites.iconLetters, 34, 215))
      << "the letters icon is not on the labels button";
}

// A new player's first picture: the first one of the list, joined by key A, then coloured in.
TEST_F(RunnerScenario, AShippedPictureIsJoinedAndColouredIn) {
  const int status = RunScript(
      "seed 3\n"
      "# Enter closes the title window, and first the alert while the data has no title\n"
      "# picture of its own\n"
      "key Enter\n"
      "key Enter\n"
      "wait 5000\n"
      "click 48 67    # new picture\n"
      "wait 1500      # its sound plays before the list opens\n"
      "click 260 135  # the first name\n"
      "wait 200\n"
      "click 384 231  # Ok\n"
      "wait 20000\n"
      "key a\n"
      "wait 5000\n"
      "click 426 400  # magenta\n"
      "wait 200\n"
      "click 120 10   # the sky or the sea above the subject\n"
      "wait 300\n"
      "screenshot coloured.png\n",
      "A220 I7 D1");
  ASSERT_EQ(status, 0) << testing::ReadTextFile("err.txt");

  const std::vector<std::string> events = Events("log.txt");
  const auto joins = std::count(events.begin(), events.end(), "bank 1");
  // Every shipped picture has 20 to 26 dots; the button clicks add a few more.
  EXPECT_GE(joins, 20 + 3);
  EXPECT_LE(joins, 26 + 4);
  EXPECT_EQ(std::count(events.begin(), events.end(), "bank 2"), 0) << "auto-join never misses";

  IndexedImage shot;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("coloured.png", {}, shot, error)) << error;
  const auto at = [&](int x, int y) {
    return shot.pixels[static_cast<size_t>(y * kScreenWidth + x)];
  };
  EXPECT_EQ(at(120, 10), 5) << "the fill";
  EXPECT_EQ(at(140, 400), 1) << "the palette's first swatch";
  EXPECT_EQ(at(430, 400), 5) << "the chosen swatch";
  EXPECT_EQ(at(420, 377), 7) << "its button sunken";
}

}  // namespace
}  // namespace zz
