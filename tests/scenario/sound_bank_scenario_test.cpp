// The shipped bank sounds as a player hears them: the real game in a copy of the data directory
// the build makes, a button clicked, the click played through the card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/host/headless/headless_host.h"
#include "unit/audio_measure.h"

namespace zz {
namespace {

using testing::kRate;
using testing::LeftChannel;
using testing::SoundingRuns;

// The game with a card, run in its own copy of the build's data directory. The FM chip is left
// out, so that no background tune covers what the card plays.
struct ShippedDataRun {
  ShippedDataRun() {
    dir =
        std::filesystem::temp_directory_path() / ("zz-bank-scenario-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(ZZ_GAME_DATA_DIR, dir, std::filesystem::copy_options::recursive);
    host.conditions.env["TEMP"] = dir.string();
    host.conditions.env["BLASTER"] = "A220 I7 D1";
    host.conditions.fm = false;
    host.record_audio = true;
  }
  ~ShippedDataRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  void Run(int64_t end_ms) {
    host.ScheduleEnd(end_ms * 1000);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    RunGame(host);
    std::filesystem::current_path(previous);
  }
  // The times of the events that read exactly `event`.
  std::vector<int64_t> TimesOf(const std::string& event) const {
    std::vector<int64_t> times;
    for (const std::string& line : host.log()) {
      const size_t space = line.find(' ');
      if (line.substr(space + 1) == event) times.push_back(std::stoll(line.substr(0, space)));
    }
    return times;
  }

  std::filesystem::path dir;
  HeadlessHost host;
};

TEST(ShippedBankSounds, AToolPanelButtonPlaysTheClick) {
  ASSERT_TRUE(std::filesystem::exists(std::string(ZZ_GAME_DATA_DIR) + "/dots.pow"));
  ShippedDataRun run;
  // The labels button: pressed at 300 ms, released at 350 ms, when it acts and clicks.
  run.host.SchedulePress(300 * 1000, 48, 230);
  run.host.ScheduleRelease(350 * 1000, 48, 230);
  run.Run(800);

  const std::vector<int64_t> clicks = run.TimesOf("bank 1");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_GE(clicks[0], 350);
  EXPECT_LE(clicks[0], 360);

  // One short burst of sound, starting with the click and lasting as long as the click does.
  const std::vector<int> left = LeftChannel(run.host.audio_samples());
  ASSERT_GT(left.size(), static_cast<size_t>(kRate * 600 / 1000));
  const auto runs = SoundingRuns(left, kRate / 200);
  ASSERT_EQ(runs.size(), 1u);
  const double begin_ms = 1000.0 * static_cast<double>(runs[0].begin) / kRate;
  const double length_ms = 1000.0 * static_cast<double>(runs[0].length()) / kRate;
  EXPECT_NEAR(begin_ms, static_cast<double>(clicks[0]), 2.0);
  EXPECT_GE(length_ms, 30.0);
  EXPECT_LE(length_ms, 80.0);
  // A bright pop: its pitch sits between 1 and 2.5 kHz.
  EXPECT_GE(testing::FrequencyHz(left, runs[0]), 1000.0);
  EXPECT_LE(testing::FrequencyHz(left, runs[0]), 2500.0);
}

}  // namespace
}  // namespace zz
