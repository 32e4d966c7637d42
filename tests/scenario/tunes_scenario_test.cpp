// The shipped tunes in the real game: the game on the headless host in a copy of the data
// directory the build makes, with a sound card, plays a tune from the start and another when
// the player presses M.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/game_run.h"

namespace zz {
namespace {

std::vector<LogRecord> MusicEvents(const HeadlessHost& host) {
  return testing::LoggedRecords(host.log(), "music ");
}

bool IsShippedTune(const std::string& name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".CMF" &&
         std::filesystem::exists(std::filesystem::path(ZZ_GAME_DATA_DIR) / name);
}

TEST(TunesScenario, ATunePlaysFromTheStartAndKeyMPlaysAnother) {
  testing::GameRun run(ZZ_GAME_DATA_DIR);
  run.host.seconds_since_midnight = 12 * 3600;  // the same random sequence on every run
  constexpr int64_t kKeyMs = 5000;
  run.host.ScheduleKey(kKeyMs * 1000, "m");
  run.Run(8000);

  const std::vector<LogRecord> music = MusicEvents(run.host);
  std::string log;
  for (const LogRecord& e : music) log += LogLine(e) + "\n";

  // A tune starts within the first seconds and plays on until the key.
  const auto first = std::find_if(music.begin(), music.end(), [](const LogRecord& e) {
    return e.event.compare(0, 12, "music start ") == 0;
  });
  ASSERT_NE(first, music.end()) << log;
  EXPECT_LT(first->ms, 3000) << log;
  EXPECT_TRUE(IsShippedTune(first->event.substr(12))) << log;
  for (auto e = first + 1; e != music.end() && e->ms < kKeyMs; ++e)
    EXPECT_NE(e->event, "music stop") << "the first tune stopped before the key\n" << log;

  // The key stops it, and the same pass of the main loop, finding nothing playing, starts a
  // tune again (stopping the driver once more first).
  auto e =
      std::find_if(music.begin(), music.end(), [](const LogRecord& le) { return le.ms >= kKeyMs; });
  ASSERT_NE(e, music.end()) << log;
  EXPECT_EQ(e->event, "music stop") << log;
  while (e != music.end() && e->event == "music stop") ++e;
  ASSERT_NE(e, music.end()) << log;
  ASSERT_EQ(e->event.compare(0, 12, "music start "), 0) << log;
  EXPECT_LT(e->ms - kKeyMs, 100) << log;
  EXPECT_TRUE(IsShippedTune(e->event.substr(12))) << log;
}

// A run that records nothing does not synthesise the chip, but its tunes keep their time: they
// end, and the next ones start, at the same moments as in a run that records what is heard.
TEST(TunesScenario, UnrecordedTunesEndWhenRecordedOnesDo) {
  std::vector<std::vector<LogRecord>> logs;
  for (const bool record : {true, false}) {
    testing::GameRun run(ZZ_GAME_DATA_DIR);
    run.host.seconds_since_midnight = 12 * 3600;
    run.host.record_audio = record;
    run.Run(60000);
    EXPECT_EQ(run.host.audio_samples().empty(), !record);
    logs.push_back(run.host.log());
  }
  const size_t starts = testing::LoggedRecords(logs[1], "music start ").size();
  EXPECT_GE(starts, 2u) << "the first tune did not end by itself within the run";
  EXPECT_EQ(logs[0], logs[1]);
}

}  // namespace
}  // namespace zz
