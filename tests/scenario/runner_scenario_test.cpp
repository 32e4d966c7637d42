// The game as the headless runner plays it: the real zigzaggo-script binary, a script file and
// the data directory the build makes, as a person testing the game by hand would use them.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the script in the current directory; `env` comes before the runner on its command line.
int RunScript(const std::string& script, const std::string& blaster, const std::string& env = "") {
  const std::string runner = std::string(ZZ_BIN_DIR) + "/zigzaggo-script";
  testing::WriteTextFile("play.txt", script);
  const std::string command = env + " BLASTER='" + blaster + "' " + runner +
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

// The data folder is the current directory of a game started from it: a TEMP, TMP or TMPDIR
// that names a folder which is not there sends the picture's temporary files to /tmp, never
// beside the game's own files, where a game that stopped at once would leave them.
TEST_F(RunnerScenario, TemporaryFilesNeverGoIntoTheDataFolder) {
  const std::string missing = dir_.path() + "/missing";
  const std::string cases[] = {
      "env -u TMP -u TMPDIR TEMP=" + missing,
      "env -u TEMP -u TMPDIR TMP=" + missing,
      "env -u TEMP -u TMP TMPDIR=" + missing,
      "env -u TEMP -u TMP -u TMPDIR",
  };
  for (const std::string& env : cases) {
    SCOPED_TRACE(env);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE), 0);
    const int status = RunScript(
        "seed 3\n"
        "key Enter\n"
        "key Enter\n"
        "wait 5000\n"
        "click 48 67    # new picture\n"
        "wait 1500\n"
        "click 260 135  # the first name\n"
        "wait 200\n"
        "click 384 231  # Ok\n"
        "wait 20000\n"
        "# joined to the end: the finished image is unpacked too\n"
        "key a\n"
        "wait 5000\n",
        "A220 I7 D1", env);
    std::vector<std::string> made;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = e->len > 0 ? e->name : "";
        // What the test itself writes there.
        if (name != "play.txt" && name != "log.txt" && name != "heard.wav" && name != "out.txt" &&
            name != "err.txt")
          made.push_back(name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    ::close(watch);
    ASSERT_EQ(status, 0) << testing::ReadTextFile("err.txt");
    EXPECT_EQ(made, std::vector<std::string>{});
    const std::vector<std::string> events = Events("log.txt");
    EXPECT_EQ(testing::LoggedEvents(testing::ReadLogFile("log.txt"), "alert "),
              std::vector<std::string>{})
        << "both images were unpacked and drawn";
    EXPECT_GE(std::count(events.begin(), events.end(), "bank 1"), 20);
  }
}

}  // namespace
}  // namespace zz
