// The real game on the headless host, in a directory of its own, as the scenario tests play it.
#ifndef ZZ_TESTS_SCENARIO_GAME_RUN_H
#define ZZ_TESTS_SCENARIO_GAME_RUN_H

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup.h"
#include "platform/host/blaster.h"
#include "platform/host/headless/headless_host.h"
#include "platform/screen.h"
#include "scenario/picture_fixtures.h"
#include "unit/host_log.h"

namespace zz::testing {

using Pixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// The title window opens first and waits for "Ok". A run dismisses it with Enter at this moment.
constexpr int64_t kTitleEnterMs = 100;
// By then the title window is gone, with or without the card: its greeting on the speaker lasts
// about 0.37 s, the press that Enter shows about 0.09 s.
constexpr int64_t kTitleGoneMs = 600;

// The title picture of the runs: light cyan, 270 x 225, with a black outline, drawn with its top
// left corner at (144, 130).
constexpr int kTitleLeft = 144;
constexpr int kTitleTop = 130;
inline PictureImage TitleImage() {
  PictureImage image = PlainImage(11, 270, 225);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) {
        image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                     static_cast<size_t>(x)] = 0;
      }
    }
  }
  return image;
}

// Runs the real game with a sound card setting, in an empty directory or in a copy of
// `data_dir` (such as the data directory the build makes) without the title's greetings. The
// directory gets the title picture
// above when it has none, and the run presses Enter at kTitleEnterMs to close the title window
// (leave it open with dismiss_title = false).
class GameRun {
 public:
  explicit GameRun(const std::string& data_dir = "") {
    dir_ = std::filesystem::temp_directory_path() /
           ("zz-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (!data_dir.empty()) {
      std::filesystem::copy(data_dir, dir_, std::filesystem::copy_options::recursive);
      // The title's greeting is left out, so that the game is ready by kTitleGoneMs whichever
      // greeting it would pick; the tests of the title itself bring their own.
      for (const char* greeting : {"FANFARE.WAV", "STARTUP.WAV"}) {
        std::filesystem::remove(dir_ / greeting);
      }
    }
    if (!std::filesystem::exists(dir_ / "TITLE.TNY")) {
      WritePictureFile(dir_.string(), "TITLE.TNY", PackedPicture(TitleImage()));
    }
    host.conditions.env["TEMP"] = dir_.string();
    host.conditions.env["BLASTER"] = kUsualBlaster;
  }
  ~GameRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  void Click(int64_t at_ms, int x, int y) {
    host.SchedulePress(at_ms * 1000, x, y);
    host.ScheduleRelease((at_ms + 50) * 1000, x, y);
  }
  // The screen as it stands at at_ms; index into shots().
  size_t ShotAt(int64_t at_ms) {
    host.ScheduleAction(at_ms * 1000, [this] { shots_.push_back(host.machine()->screen.pixels); });
    return shot_count_++;
  }
  // Runs the game until it ends by itself or, at the latest, at end_ms (as a window close).
  void Run(int64_t end_ms) {
    if (dismiss_title) host.ScheduleKey(kTitleEnterMs * 1000, "\r");
    host.ScheduleEnd(end_ms * 1000);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    RunGame(host);
    std::filesystem::current_path(previous);
  }

  const Pixels& shot(size_t i) const { return shots_.at(i); }
  bool Logged(const std::string& event) const { return !TimesOf(event).empty(); }
  // The events that start with prefix, logged at from_ms or later.
  size_t CountLogged(const std::string& prefix, int64_t from_ms = 0) const {
    const std::vector<LogRecord> logged = testing::LoggedRecords(host.log(), prefix);
    return static_cast<size_t>(std::count_if(logged.begin(), logged.end(),
                                             [&](const LogRecord& r) { return r.ms >= from_ms; }));
  }
  // The times, in ms, of the events that read exactly `event`.
  std::vector<int64_t> TimesOf(const std::string& event) const {
    std::vector<int64_t> times;
    for (const LogRecord& record : host.log()) {
      if (record.event == event) times.push_back(record.ms);
    }
    return times;
  }
  std::filesystem::path dir() const { return dir_; }

  HeadlessHost host;
  bool dismiss_title = true;

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::vector<Pixels> shots_;
  size_t shot_count_ = 0;
};

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_GAME_RUN_H
