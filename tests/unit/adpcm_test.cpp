#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/adpcm.h"

namespace zz {
namespace {

// An encoder of the three codings, written from their published step tables: for each sample
// it picks the code whose step lands nearest, and keeps the reconstruction the card will play.
struct Coding {
  AdpcmCoding coding;
  int magnitude_bits;
  std::vector<std::vector<int>> steps;  // steps[level][magnitude]
  int grow_magnitude;                   // this magnitude moves one level up
  int codes_per_byte;
};

const Coding kFourBit{AdpcmCoding::k4Bit,
                      3,
                      {{0, 1, 2, 3, 4, 5, 6, 7},
                       {1, 3, 5, 7, 9, 11, 13, 15},
                       {2, 6, 10, 14, 18, 22, 26, 30},
                       {4, 12, 20, 28, 36, 44, 52, 60}},
                      5,
                      2};
const Coding kTwoSixBit{
    AdpcmCoding::k26Bit,
    2,
    {{0, 1, 2, 3}, {1, 3, 5, 7}, {2, 6, 10, 14}, {4, 12, 20, 28}, {5, 15, 25, 35}},
    3,
    3};
const Coding kTwoBit{
    AdpcmCoding::k2Bit, 1, {{0, 1}, {1, 3}, {2, 6}, {4, 12}, {8, 24}, {16, 48}}, 1, 4};

struct Encoded {
  std::vector<uint8_t> packed;  // reference byte, then the codes
  std::vector<uint8_t> played;  // what the decoder must give back
};

Encoded Encode(const Coding& c, const std::vector<int>& signal) {
  Encoded e;
  int ref = signal[0];
  int level = 0;
  const int top = static_cast<int>(c.steps.size()) - 1;
  e.packed.push_back(static_cast<uint8_t>(ref));
  e.played.push_back(static_cast<uint8_t>(ref));
  std::vector<int> codes;
  for (size_t i = 1; i < signal.size(); ++i) {
    int best_code = 0;
    int best_value = 0;
    int best_error = 1 << 30;
    for (int sign = 0; sign < 2; ++sign) {
      for (int mag = 0; mag < static_cast<int>(c.steps[level].size()); ++mag) {
        const int step = c.steps[level][mag];
        int value = ref + (sign ? -step : step);
        value = value < 0 ? 0 : value > 255 ? 255 : value;
        const int error = std::abs(value - signal[i]);
        if (error < best_error) {
          best_error = error;
          best_code = sign << c.magnitude_bits | mag;
          best_value = value;
        }
      }
    }
    const int mag = best_code & ((1 << c.magnitude_bits) - 1);
    ref = best_value;
    if (mag >= c.grow_magnitude && level < top) ++level;
    if (mag == 0 && level > 0) --level;
    codes.push_back(best_code);
    e.played.push_back(static_cast<uint8_t>(ref));
  }
  // Pad the last byte with codes that keep the sample (magnitude 0 at level 0 moves nothing).
  while (codes.size() % c.codes_per_byte != 0) {
    codes.push_back(0);
    const int step = c.steps[level][0];
    ref = std::min(255, ref + step);
    if (level > 0) --level;
    e.played.push_back(static_cast<uint8_t>(ref));
  }
  for (size_t i = 0; i < codes.size(); i += c.codes_per_byte) {
    int byte = 0;
    switch (c.codes_per_byte) {
      case 2:
        byte = codes[i] << 4 | codes[i + 1];
        break;
      default:
        byte = codes[i] << 6 | codes[i + 1] << 4 | codes[i + 2] << 2 | codes[i + 3];
    }
    e.packed.push_back(static_cast<uint8_t>(byte));
  }
  return e;
}

// The third 2.6-bit code of a byte has no lowest bit: the encoder may only choose even codes
// there, so the test signal's choices are recomputed with that rule.
Encoded EncodeTwoSix(const std::vector<int>& signal) {
  const Coding& c = kTwoSixBit;
  Encoded e;
  int ref = signal[0];
  int level = 0;
  e.packed.push_back(static_cast<uint8_t>(ref));
  e.played.push_back(static_cast<uint8_t>(ref));
  size_t i = 1;
  while (i < signal.size()) {
    int codes[3];
    for (int slot = 0; slot < 3; ++slot) {
      const int target = signal[std::min(i, signal.size() - 1)];
      int best_code = 0, best_value = 0, best_error = 1 << 30;
      for (int code = 0; code < 8; ++code) {
        if (slot == 2 && (code & 1)) continue;
        const int mag = code & 3;
        const int step = c.steps[level][mag];
        int value = ref + ((code & 4) ? -step : step);
        value = value < 0 ? 0 : value > 255 ? 255 : value;
        if (std::abs(value - target) < best_error) {
          best_error = std::abs(value - target);
          best_code = code;
          best_value = value;
        }
      }
      const int mag = best_code & 3;
      ref = best_value;
      if (mag >= c.grow_magnitude && level < 4) ++level;
      if (mag == 0 && level > 0) --level;
      codes[slot] = best_code;
      e.played.push_back(static_cast<uint8_t>(ref));
      ++i;
    }
    e.packed.push_back(static_cast<uint8_t>(codes[0] << 5 | codes[1] << 2 | codes[2] >> 1));
  }
  return e;
}

std::vector<int> TestSignal() {
  std::vector<int> s;
  // A swelling tone, a loud square that drives the steps to their top level and the 0..255
  // limits, then silence that brings them back down.
  for (int i = 0; i < 400; ++i) {
    s.push_back(128 + static_cast<int>(std::lround(i / 4.0 * std::sin(i * 0.21))));
  }
  for (int i = 0; i < 200; ++i) s.push_back((i / 20) % 2 ? 255 : 0);
  for (int i = 0; i < 100; ++i) s.push_back(128);
  return s;
}

TEST(Adpcm, FourBitDecodesWhatTheEncoderMeant) {
  const Encoded e = Encode(kFourBit, TestSignal());
  EXPECT_EQ(DecodeAdpcm(AdpcmCoding::k4Bit, e.packed.data(), e.packed.size()), e.played);
  EXPECT_EQ(DecodeBankSamples(e.packed, 1), e.played);
}

TEST(Adpcm, TwoSixBitDecodesWhatTheEncoderMeant) {
  const Encoded e = EncodeTwoSix(TestSignal());
  EXPECT_EQ(DecodeAdpcm(AdpcmCoding::k26Bit, e.packed.data(), e.packed.size()), e.played);
  EXPECT_EQ(DecodeBankSamples(e.packed, 2), e.played);
}

TEST(Adpcm, TwoBitDecodesWhatTheEncoderMeant) {
  const Encoded e = Encode(kTwoBit, TestSignal());
  EXPECT_EQ(DecodeAdpcm(AdpcmCoding::k2Bit, e.packed.data(), e.packed.size()), e.played);
  // Every packing code other than 0, 1 and 2 is the 2-bit coding.
  EXPECT_EQ(DecodeBankSamples(e.packed, 3), e.played);
  EXPECT_EQ(DecodeBankSamples(e.packed, 200), e.played);
}

TEST(Adpcm, TheDecodedSoundFollowsTheSignal) {
  const std::vector<int> signal = TestSignal();
  const Encoded e = Encode(kFourBit, signal);
  const auto played = DecodeAdpcm(AdpcmCoding::k4Bit, e.packed.data(), e.packed.size());
  // The swelling tone is tracked closely once the step has adapted.
  for (size_t i = 20; i < 400; ++i) EXPECT_NEAR(played[i], signal[i], 12) << i;
  // The square reaches both limits.
  EXPECT_EQ(*std::max_element(played.begin(), played.end()), 255);
  EXPECT_EQ(*std::min_element(played.begin(), played.end()), 0);
}

TEST(Adpcm, PackedBlockSizes) {
  const std::vector<uint8_t> block(10, 0x88);
  EXPECT_EQ(DecodeBankSamples(block, 0), block);  // 8-bit data is played as it is
  EXPECT_EQ(DecodeBankSamples(block, 1).size(), 1u + 9 * 2);
  EXPECT_EQ(DecodeBankSamples(block, 2).size(), 1u + 9 * 3);
  EXPECT_EQ(DecodeBankSamples(block, 3).size(), 1u + 9 * 4);
  EXPECT_TRUE(DecodeBankSamples({}, 1).empty());
  EXPECT_EQ(DecodeBankSamples({77}, 1), std::vector<uint8_t>{77});
}

}  // namespace
}  // namespace zz
