/*
 * Packs generated data with PackContainer and unpacks it twice, with the strict decoder below and
 * with DecompressContainer, expecting the original bytes from both. The strict decoder also counts
 * blocks and item kinds, so tests can check what the encoder chose and not just that the result is
 * readable. The inputs come from fixed seeds and simple patterns, sized to reach the limits of the
 * format's length and distance fields. Size limits on the packed data catch an encoder that is
 * correct but wasteful.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pack.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;

// A decoder written from the format alone and stricter than the game's: it copies byte by byte,
// so it agrees with the block-move rule only when a reference never overlaps its own output,
// and it fails the test on anything a careful encoder must not produce.
struct StrictResult {
  // Turns true only after the last check has passed; on an early return, why names the rule that
  // failed and out holds what was unpacked so far.
  bool ok = false;
  std::string why;
  Bytes out;
  int kinds[5] = {};  // literal, short run, long run, long reference, short reference
  int stored_blocks = 0;
  int compressed_blocks = 0;
};

StrictResult StrictUnpack(const Bytes& c) {
  StrictResult r;
  // Reads a little-endian word without a bounds check, so a size test has to come before each use.
  auto word = [&](size_t at) { return static_cast<unsigned>(c[at] | (c[at + 1] << 8)); };
  if (c.size() < 16 || std::memcmp(c.data(), "PBCMP1", 6) != 0) {
    r.why = "header";
    return r;
  }
  // The field is signed: 8000h and above become negative and are refused along with 0.
  const int block_size = static_cast<int16_t>(word(12));
  const unsigned check = word(14);
  const uint32_t unpacked = word(8) | (word(10) << 16);
  if (block_size < 1) {
    r.why = "block size";
    return r;
  }
  size_t at = 16;
  for (;;) {
    if (at + 2 > c.size()) {
      r.why = "no terminator";
      return r;
    }
    // The sign tells the block type: negative is stored, positive is compressed, 0 ends the
    // container. FC18h is -1000, so 1000 raw bytes follow.
    const int length = static_cast<int16_t>(word(at));
    at += 2;
    if (length == 0) break;
    const size_t n = static_cast<size_t>(length < 0 ? -length : length);
    if (at + n > c.size()) {
      r.why = "short payload";
      return r;
    }
    if (length < 0) {
      r.out.insert(r.out.end(), c.begin() + static_cast<long>(at),
                   c.begin() + static_cast<long>(at + n));
      ++r.stored_blocks;
      at += n;
      continue;
    }
    ++r.compressed_blocks;
    const size_t end = at + n;
    // References are measured from here, since a block may not refer to output of an earlier one.
    const size_t block_start = r.out.size();
    unsigned control = 0;
    int left = 0;
    while (at < end) {
      // A control word holds the flags of the next 16 items, highest bit first, and is read only
      // when another item is due. One that ends the payload would describe nothing, so it is
      // refused.
      if (left == 0) {
        if (at + 2 > end) {
          r.why = "control word cut";
          return r;
        }
        control = word(at);
        at += 2;
        left = 16;
        if (at == end) {
          r.why = "control word without items";
          return r;
        }
      }
      const bool code = (control & 0x8000) != 0;
      control = (control << 1) & 0xFFFF;
      --left;
      // Measures against the end of this block's payload, not of the container, so an item cannot
      // borrow bytes from the next block.
      auto need = [&](size_t k) { return at + k <= end; };
      if (!code) {
        r.out.push_back(c[at++]);
        ++r.kinds[0];
      } else {
        const unsigned b = c[at];
        const unsigned hi = b >> 4;
        const unsigned lo = b & 15;
        size_t count = 0;
        size_t offset = 0;
        // High nibbles 0 and 3..15 are two-byte items; 1 and 2 carry a third byte.
        if (hi == 0 || hi >= 3) {
          if (!need(2)) {
            r.why = "item cut";
            return r;
          }
        } else if (!need(3)) {
          r.why = "item cut";
          return r;
        }
        if (hi == 0) {
          // Short runs cover 3..18 bytes and long runs start at 19. The longest is 1Fh FFh: 15 +
          // 16 * 255 + 19 = 4114.
          r.out.insert(r.out.end(), lo + 3, c[at + 1]);
          at += 2;
          ++r.kinds[1];
        } else if (hi == 1) {
          r.out.insert(r.out.end(), lo + 16 * c[at + 1] + 19, c[at + 2]);
          at += 3;
          ++r.kinds[2];
        } else {
          // Distances run from 3 to 15 + 4080 + 3 = 4098. A long reference copies 16..271 bytes; a
          // short one uses its high nibble, 3..15, as the count.
          offset = lo + 16 * c[at + 1] + 3;
          count = hi == 2 ? c[at + 2] + 16u : hi;
          at += hi == 2 ? 3 : 2;
          ++r.kinds[hi == 2 ? 3 : 4];
          const size_t p = r.out.size() - block_start;
          if (offset > p) {
            r.why = "reference before the block";
            return r;
          }
          // Distance 5 with count 5 is allowed, while count 6 would read a byte this same copy has
          // just written.
          if (offset < count) {
            r.why = "reference overlaps its own copy";
            return r;
          }
          // The output grows with each push, so the fixed distance moves the source forward one
          // byte at a time.
          for (size_t k = 0; k < count; ++k) r.out.push_back(r.out[r.out.size() - offset]);
        }
      }
      // Tested after each item, so a run or copy that crosses the block limit is caught at once.
      if (r.out.size() - block_start > static_cast<size_t>(block_size)) {
        r.why = "block larger than the block size";
        return r;
      }
    }
  }
  if (at != c.size()) {
    r.why = "bytes after the terminator";
    return r;
  }
  if (ContainerCheckValue(r.out.data(), r.out.size()) != check) {
    r.why = "check value";
    return r;
  }
  if (unpacked != r.out.size()) {
    r.why = "unpacked size";
    return r;
  }
  r.ok = true;
  return r;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  // The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Rows of plane bytes as a drawing gives them: long white stretches, some shapes, repeats.
Bytes PictureLike(size_t rows, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  // The row is kept between rounds: a change shows in all later rows until overwritten, and
  // unchanged rows repeat at distance 320.
  Bytes row(320, 0xFF);
  for (size_t r = 0; r < rows; ++r) {
    if (rng() % 4 == 0) {
      const size_t at = rng() % 300;
      // The limit is drawn again before every step, so the stretch ends at the first k that
      // reaches it. Moving rng() out of the condition would change all the data that follows.
      for (size_t k = 0; k < 1 + rng() % 20; ++k) row[(at + k) % 320] = static_cast<uint8_t>(rng());
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The period must be 1..17, the number of letters in the string.
Bytes Periodic(size_t n, size_t period) {
  Bytes b(n);
  for (size_t k = 0; k < n; ++k) b[k] = static_cast<uint8_t>("abcdefghijklmnopq"[k % period]);
  return b;
}

struct PackCase {
  // Becomes part of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  Bytes data;
  int block_size;
};

class PackRoundTrip : public testing::TestWithParam<PackCase> {};

TEST_P(PackRoundTrip, BothDecodersGiveBackTheSameBytes) {
  const PackCase& c = GetParam();
  PackOptions options;
  options.block_size = c.block_size;
  const Bytes packed = PackContainer(c.data, options);

  const StrictResult strict = StrictUnpack(packed);
  EXPECT_TRUE(strict.ok) << strict.why;
  EXPECT_EQ(strict.out, c.data);

  MemoryInput in(packed);
  MemoryOutput out;
  EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kContainerOk);
  EXPECT_EQ(out.bytes, c.data);

  // Never much bigger than the data: a block that does not shrink is stored.
  const size_t blocks = (c.data.size() + c.block_size - 1) / c.block_size;
  // Allows 16 header bytes, a 2-byte length per block and the 2-byte terminator. The 70000 random
  // bytes take 3 blocks, so the limit is 70024.
  EXPECT_LE(packed.size(), c.data.size() + 16 + 2 * blocks + 2);
}

// Several cases sit on format limits: a block of 4114 is exactly one longest run, period 3 is the
// shortest distance, and blocks of 7 or 1 leave little or no room for references.
INSTANTIATE_TEST_SUITE_P(Inputs, PackRoundTrip,
                         testing::Values(PackCase{"OneByte", {0x42}, 32767},
                                         PackCase{"Random", RandomBytes(70000, 1), 32767},
                                         PackCase{"Zeros", Bytes(100000, 0), 32767},
                                         PackCase{"LongRunsAcrossBlocks", Bytes(9000, 0xFF), 4114},
                                         PackCase{"PeriodThree", Periodic(5000, 3), 32767},
                                         PackCase{"PeriodSeventeen", Periodic(5000, 17), 1000},
                                         PackCase{"PictureRows", PictureLike(480, 2), 32767},
                                         PackCase{"PictureRowsSmallBlocks", PictureLike(100, 3), 7},
                                         PackCase{"BlockOfOne", PictureLike(3, 4), 1},
                                         PackCase{"FarRepeats",
                                                  [] {
                                                    // The copy starts 4098 bytes after its source, the
                                                    // farthest distance a reference can hold.
                                                    Bytes b = RandomBytes(4098, 5);
                                                    Bytes again(b.begin(), b.begin() + 300);
                                                    b.insert(b.end(), again.begin(), again.end());
                                                    return b;
                                                  }(),
                                                  32767}),
                         [](const testing::TestParamInfo<PackCase>& info) {
                           return info.param.name;
                         });

TEST(Pack, ChoosesEveryKindOfItemAndShrinksPictures) {
  Bytes data = PictureLike(200, 7);
  const Bytes tail = Bytes(20, 0x11);  // a short run
  // Dropping 5 of the 20 bytes leaves 15, inside the 3..18 of a short run; all 20 would make a
  // long one.
  data.insert(data.end(), tail.begin(), tail.end() - 5);
  // After the first five letters a copy can take at most 5 bytes without overlapping, too few for
  // a long reference.
  const Bytes text = Periodic(40, 5);  // short references
  data.insert(data.end(), text.begin(), text.end());
  const Bytes noise = RandomBytes(50, 8);  // literals
  data.insert(data.end(), noise.begin(), noise.end());
  data.insert(data.end(), noise.begin(), noise.end());  // a long reference
  const Bytes packed = PackContainer(data);
  const StrictResult strict = StrictUnpack(packed);
  // Stops here on failure, because the item counts of a partly read container would mean little.
  ASSERT_TRUE(strict.ok) << strict.why;
  EXPECT_EQ(strict.out, data);
  for (int kind = 0; kind < 5; ++kind) EXPECT_GT(strict.kinds[kind], 0) << "kind " << kind;
  EXPECT_LT(packed.size() * 10, data.size());
}

TEST(Pack, StoresWhatDoesNotShrinkAndCompressesTheRest) {
  Bytes data = RandomBytes(1000, 9);
  const Bytes zeros(1000, 0);
  data.insert(data.end(), zeros.begin(), zeros.end());
  PackOptions options;
  // Matches the length of each half, so one block is all noise and the other all zeros.
  options.block_size = 1000;
  const StrictResult r = StrictUnpack(PackContainer(data, options));
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(r.stored_blocks, 1);
  EXPECT_EQ(r.compressed_blocks, 1);
  // With store_only even the zeros, which compressed a moment ago, must come out as a stored
  // block.
  options.store_only = true;
  const StrictResult s = StrictUnpack(PackContainer(data, options));
  ASSERT_TRUE(s.ok) << s.why;
  EXPECT_EQ(s.stored_blocks, 2);
  EXPECT_EQ(s.out, data);
}

TEST(Pack, EmptyInputGivesTheEmptyContainer) {
  const Bytes packed = PackContainer(Bytes{});
  MemoryInput in(packed);
  MemoryOutput out;
  EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kContainerEmpty);
  // Just the 16-byte header and the zero length word that ends the block list.
  EXPECT_EQ(packed.size(), 18u);
}

}  // namespace
}  // namespace zz
