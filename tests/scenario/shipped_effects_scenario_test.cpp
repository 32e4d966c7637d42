// The shipped WAV effects in the real game: the game with a card in a copy of the data directory
// the build makes. Opening the picture list plays a picture-dialog effect before the list is
// shown; pressing Ok with no picture chosen brings the alert box with an alert effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/game_run.h"
#include "sound/sound.h"
#include "unit/audio_measure.h"

namespace zz {
namespace {

using testing::kRate;

struct PlayedWave {
  int64_t ms = 0;
  std::string name;  // as the game names it, without ".WAV"
};

std::vector<PlayedWave> PlayedWaves(const HeadlessHost& host) {
  std::vector<PlayedWave> played;
  for (const LogRecord& wav : testing::LoggedRecords(host.log(), "wav ")) {
    std::string name = wav.event.substr(4);
    if (name.size() > 4) name.resize(name.size() - 4);
    played.push_back({wav.ms, name});
  }
  return played;
}

bool InGroup(EffectGroup group, const std::string& name) {
  const auto& names = EffectNames(group);
  return std::find(names.begin(), names.end(), name) != names.end();
}

double SecondsOf(const std::string& name) {
  std::string file = name;
  for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto size = std::filesystem::file_size(std::string(ZZ_GAME_DATA_DIR) + "/" + file + ".WAV");
  return static_cast<double>(size - 44) / 11025.0;
}

TEST(ShippedEffectsScenario, ThePictureListAndTheAlertBoxAreHeard) {
  testing::GameRun run(ZZ_GAME_DATA_DIR);
  run.host.seconds_since_midnight = 9 * 3600;
  // No FM chip, so that the card is heard alone.
  run.host.conditions.fm = false;
  run.host.record_audio = true;
  // Once the title has closed: new picture, its release at 350 ms after that opens the list.
  constexpr int64_t kFrom = testing::kTitleGoneMs;
  run.Click(kFrom + 300, 48, 67);
  run.Click(kFrom + 2000, 384, 231);  // Ok with no picture chosen
  run.Run(kFrom + 5000);

  const std::vector<PlayedWave> played = PlayedWaves(run.host);
  std::string log;
  for (const PlayedWave& p : played) log += std::to_string(p.ms) + " " + p.name + "\n";
  ASSERT_GE(played.size(), 2u) << log;

  // The list's sound starts after the button's click and the card's reset, and is heard to its
  // end.
  EXPECT_TRUE(InGroup(EffectGroup::kPictureDialog, played[0].name)) << log;
  EXPECT_GE(played[0].ms, kFrom + 350);
  EXPECT_LE(played[0].ms, kFrom + 470);
  const std::vector<int> left = testing::LeftChannel(run.host.audio_samples());
  const auto runs = testing::SoundingRuns(left, kRate / 20);
  const auto heard = std::find_if(runs.begin(), runs.end(), [&](const testing::Run& r) {
    return std::abs(1000.0 * static_cast<double>(r.begin) / kRate - played[0].ms) < 10;
  });
  ASSERT_NE(heard, runs.end()) << log;
  EXPECT_NEAR(static_cast<double>(heard->length()) / kRate, SecondsOf(played[0].name), 0.1);

  // Ok without a choice: the alert box and one of its sounds.
  EXPECT_TRUE(InGroup(EffectGroup::kAlert, played[1].name)) << log;
  EXPECT_GE(played[1].ms, kFrom + 2050);
  EXPECT_LE(played[1].ms, kFrom + 2300);
}

}  // namespace
}  // namespace zz
