// Creative's ADPCM codings of the sound card: 4-bit, 2.6-bit and 2-bit codes that each move an
// 8-bit unsigned reference sample by a step whose size adapts to the signal.
#ifndef ZZ_SOUND_ADPCM_H
#define ZZ_SOUND_ADPCM_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zz {

enum class AdpcmCoding { k4Bit, k26Bit, k2Bit };

// The decoder's state between codes: the last sample and the step level.
struct AdpcmState {
  int reference = 128;
  int level = 0;
};

// Applies one code (its sign in the top bit of its `bits`-wide value) and returns the new
// sample, 0..255.
int DecodeAdpcmCode(AdpcmCoding coding, int code, AdpcmState& state);

// Decodes a packed block: its first byte is the reference sample, sent as it is; every later
// byte holds two 4-bit codes (high nibble first), three 2.6-bit codes (bits 7-5, 4-2, then 1-0
// doubled) or four 2-bit codes (high pair first). The result is 8-bit unsigned samples.
std::vector<uint8_t> DecodeAdpcm(AdpcmCoding coding, const uint8_t* data, size_t size);

// The samples of a bank sound as 8-bit unsigned data: packing code 0 is already so, 1 is 4-bit,
// 2 is 2.6-bit, any other code 2-bit ADPCM.
std::vector<uint8_t> DecodeBankSamples(const std::vector<uint8_t>& data, int packing);

// Packs 8-bit unsigned samples into a block the decoder reads back: the first sample as the
// reference byte, then for every later sample the code that brings the decoder nearest to it.
// The last byte is filled with codes that hold the last sample, so the decoded sound can be up to
// three samples longer than the samples given.
std::vector<uint8_t> EncodeAdpcm(AdpcmCoding coding, const std::vector<uint8_t>& samples);

}  // namespace zz

#endif  // ZZ_SOUND_ADPCM_H
