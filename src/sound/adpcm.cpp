/*
 * Decodes and encodes blocks of sound samples with an adaptive step. DecodeAdpcmCode is the one
 * place where a code moves the reference sample and the step level. DecodeAdpcm splits bytes into
 * codes and feeds them to it in order, while EncodeAdpcm runs it on candidate codes, so both sides
 * go through the same states. Each code depends on the state left by the one before, so a block
 * has to be decoded from its first byte.
 */
#include "sound/adpcm.h"

#include <algorithm>
#include <cstdlib>

namespace zz {

namespace {

// Entries of scale past top_level are zero fillers; they are never reached because the decoder
// clamps the level.
struct CodingTable {
  int magnitude_bits;  // bits of the code below its sign bit
  int top_level;
  int grow_at;  // magnitude from which the step grows
  // Step of level k for magnitude m: (scale[k] * (2m + 1)) / 2, so level 0 moves by m itself.
  int scale[6];
};

const CodingTable& TableFor(AdpcmCoding coding) {
  static const CodingTable k4{3, 3, 5, {1, 2, 4, 8, 0, 0}};
  static const CodingTable k26{2, 4, 3, {1, 2, 4, 8, 10, 0}};
  static const CodingTable k2{1, 5, 1, {1, 2, 4, 8, 16, 32}};
  switch (coding) {
    case AdpcmCoding::k4Bit:
      return k4;
    case AdpcmCoding::k26Bit:
      return k26;
    default:
      return k2;
  }
}

}  // namespace

int DecodeAdpcmCode(AdpcmCoding coding, int code, AdpcmState& state) {
  const CodingTable& t = TableFor(coding);
  const int level = std::clamp(state.level, 0, t.top_level);
  const int magnitude = code & ((1 << t.magnitude_bits) - 1);
  const bool negative = (code >> t.magnitude_bits) & 1;
  // The step uses the level from before this code. In the 4-bit coding, magnitude 7 gives 15 / 2 =
  // 7 at level 0 but 8 * 15 / 2 = 60 at level 3.
  const int step = t.scale[level] * (2 * magnitude + 1) / 2;
  state.reference = std::clamp(state.reference + (negative ? -step : step), 0, 255);
  // Magnitude 0 lowers the level, yet above level 0 it still moves the sample, by 1 at level 1.
  if (magnitude >= t.grow_at && level < t.top_level) {
    state.level = level + 1;
  } else if (magnitude == 0 && level > 0) {
    state.level = level - 1;
  } else {
    state.level = level;
  }
  return state.reference;
}

std::vector<uint8_t> DecodeAdpcm(AdpcmCoding coding, const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  // Without a first byte there is no reference sample, and size - 1 below would wrap around.
  if (size == 0) return out;
  const size_t per_byte = coding == AdpcmCoding::k4Bit ? 2 : coding == AdpcmCoding::k26Bit ? 3 : 4;
  out.reserve(1 + (size - 1) * per_byte);
  AdpcmState state;
  state.reference = data[0];
  out.push_back(data[0]);
  for (size_t i = 1; i < size; ++i) {
    const int b = data[i];
    switch (coding) {
      case AdpcmCoding::k4Bit:
        out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, b >> 4, state)));
        out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, b & 0x0f, state)));
        break;
      case AdpcmCoding::k26Bit:
        out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, b >> 5, state)));
        out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, (b >> 2) & 7, state)));
        // This code has magnitude 0 or 2, so it can lower the step level but not raise it, which
        // takes magnitude 3.
        out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, (b & 3) << 1, state)));
        break;
      case AdpcmCoding::k2Bit:
        for (int shift = 6; shift >= 0; shift -= 2) {
          out.push_back(static_cast<uint8_t>(DecodeAdpcmCode(coding, (b >> shift) & 3, state)));
        }
        break;
    }
  }
  return out;
}

std::vector<uint8_t> DecodeBankSamples(const std::vector<uint8_t>& data, int packing) {
  switch (packing) {
    case 0:
      return data;
    case 1:
      return DecodeAdpcm(AdpcmCoding::k4Bit, data.data(), data.size());
    case 2:
      return DecodeAdpcm(AdpcmCoding::k26Bit, data.data(), data.size());
    default:
      return DecodeAdpcm(AdpcmCoding::k2Bit, data.data(), data.size());
  }
}

std::vector<uint8_t> EncodeAdpcm(AdpcmCoding coding, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  if (samples.empty()) return out;
  const int codes = 1 << (TableFor(coding).magnitude_bits + 1);
  const int per_byte = coding == AdpcmCoding::k4Bit ? 2 : coding == AdpcmCoding::k26Bit ? 3 : 4;
  AdpcmState state;
  state.reference = samples[0];
  out.push_back(samples[0]);
  size_t i = 1;
  while (i < samples.size()) {
    int byte = 0;
    for (int slot = 0; slot < per_byte; ++slot, ++i) {
      const int target = samples[std::min(i, samples.size() - 1)];
      // The third 2.6-bit code has no lowest bit: only even codes fit there.
      const int stride = coding == AdpcmCoding::k26Bit && slot == 2 ? 2 : 1;
      int best = 0;
      int best_error = 256;
      for (int code = 0; code < codes; code += stride) {
        // Candidates run on a copy, so that only the chosen code moves the real state.
        AdpcmState trial = state;
        const int error = std::abs(DecodeAdpcmCode(coding, code, trial) - target);
        // Ties keep the lowest code. Errors are at most 255, so code 0 always replaces the
        // starting 256.
        if (error < best_error) {
          best_error = error;
          best = code;
        }
      }
      DecodeAdpcmCode(coding, best, state);
      switch (coding) {
        case AdpcmCoding::k4Bit:
          byte |= best << (4 * (1 - slot));
          break;
        case AdpcmCoding::k26Bit:
          // The third code is even, so dropping its lowest bit loses nothing: 6 is stored as 3 and
          // doubled back to 6 by the decoder.
          byte |= slot == 0 ? best << 5 : slot == 1 ? best << 2 : best >> 1;
          break;
        case AdpcmCoding::k2Bit:
          byte |= best << (6 - 2 * slot);
          break;
      }
    }
    out.push_back(static_cast<uint8_t>(byte));
  }
  return out;
}

}  // namespace zz
