// The shipped bank sounds as a player hears them: the real game in a copy of the data directory
// the build makes, a button clicked, the click played through the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/game_run.h"
#include "unit/audio_measure.h"

namespace zz {
namespace {

using testing::kRate;
using testing::LeftChannel;
using testing::SoundingRuns;

TEST(ShippedBankSounds, AToolPanelButtonPlaysTheClick) {
  ASSERT_TRUE(std::filesystem::exists(std::string(ZZ_GAME_DATA_DIR) + "/dots.pow"));
  // The game with a card in a copy of the build's data directory. The FM chip is left out, so
  // that no background tune covers what the card plays.
  testing::GameRun run(ZZ_GAME_DATA_DIR);
  run.host.conditions.fm = false;
  run.host.record_audio = true;
  // Once the title window has closed with its own click: the labels button, pressed at 300 ms
  // after that, released at 350 ms, when it acts and clicks.
  constexpr int64_t kFrom = testing::kTitleGoneMs;
  run.Click(kFrom + 300, 48, 230);
  run.Run(kFrom + 800);

  std::vector<int64_t> clicks = run.TimesOf("bank 1");
  clicks.erase(std::remove_if(clicks.begin(), clicks.end(), [](int64_t t) { return t < kFrom; }),
               clicks.end());
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_GE(clicks[0], kFrom + 350);
  EXPECT_LE(clicks[0], kFrom + 360);

  // One short burst of sound, starting with the click and lasting as long as the click does.
  std::vector<int> left = LeftChannel(run.host.audio_samples());
  ASSERT_GT(left.size(), static_cast<size_t>(kRate * (kFrom + 600) / 1000));
  // Heard from the moment the title window has gone; times below count from 0 all the same.
  std::fill(left.begin(), left.begin() + kRate * kFrom / 1000, 0);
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
