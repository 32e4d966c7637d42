// The WAV effects the build puts in the game's data directory, read as the game's WAV player
// reads them: one file for every member of every effect group, in the form the player takes,
// short, and kindly loud (all about as loud as one another, none near full scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sound/sound.h"
#include "sound/toolbox.h"

namespace zz {
namespace {

std::vector<uint8_t> ReadGameFile(const std::string& name) {
  std::ifstream in(std::string(ZZ_GAME_DATA_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

TEST(ShippedEffects, EveryGroupMemberIsAShortKindWaveTheGameReads) {
  struct Group {
    EffectGroup group;
    const char* what;
    double longest_s;  // the picture dialog waits for its sound before it opens
  } groups[] = {{EffectGroup::kAlert, "alert", 2.0},
                {EffectGroup::kPictureDialog, "picture dialog", 1.1},
                {EffectGroup::kCelebration, "celebration", 2.0},
                {EffectGroup::kTitle, "title", 2.0},
                {EffectGroup::kGoodbye, "goodbye", 2.0}};
  int effects = 0;
  for (const Group& g : groups) {
    for (const std::string& name : EffectNames(g.group)) {
      SCOPED_TRACE(std::string(g.what) + ": " + name);
      const std::vector<uint8_t> file = ReadGameFile(AsciiUpper(name) + ".WAV");
      ASSERT_GT(file.size(), kWaveHeaderSize);
      WaveHeader h;
      ASSERT_TRUE(ParseWaveHeader(file.data(), file.size(), h));
      EXPECT_EQ(h.format, 1);
      EXPECT_EQ(h.channels, 1);
      EXPECT_EQ(h.bits, 8);
      EXPECT_EQ(h.rate_hz, 11025u);
      EXPECT_EQ(h.data_size, file.size() - kWaveHeaderSize);
      ASSERT_EQ(PlayableWaveBytes(h, file.size()), file.size() - kWaveHeaderSize);

      const std::vector<uint8_t> s(file.begin() + kWaveHeaderSize, file.end());
      const double seconds = static_cast<double>(s.size()) / h.rate_hz;
      EXPECT_GE(seconds, 0.5);
      EXPECT_LE(seconds, g.longest_s);
      int peak = 0;
      double squares = 0;
      for (uint8_t v : s) {
        peak = std::max(peak, std::abs(v - 128));
        squares += double(v - 128) * (v - 128);
      }
      const double rms_db = 20 * std::log10(std::sqrt(squares / s.size()) / 128);
      EXPECT_LE(peak, 0.8 * 128);
      EXPECT_GE(peak, 0.45 * 128);
      EXPECT_GE(rms_db, -23.0);
      EXPECT_LE(rms_db, -12.0);
      // Faded out: it ends without a click.
      EXPECT_LE(std::abs(s.back() - 128), 3);
      ++effects;
    }
  }
  EXPECT_EQ(effects, 16);
}

}  // namespace
}  // namespace zz
