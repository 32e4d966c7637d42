/*
 * Packs bytes into the block container that DecompressContainer reads. PackContainer writes the
 * header, cuts the data into blocks, and stores a block raw when compression does not shrink it.
 * CompressBlock finds the cheapest chain of literals, runs and copies by a forward pass over the
 * positions, then walks that chain back and emits it through GroupWriter. Each block is compressed
 * on its own, so copies never reach into an earlier block.
 */
#include "files/pack.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/container.h"
#include "platform/bytes.h"

namespace zz {
namespace {

// These limits follow from the code bytes. An offset has 12 bits plus 3, so 3 to 4098. A short
// copy keeps its count in the high nibble, where 0, 1 and 2 mark the other codes, leaving 3 to 15.
// A long copy adds 16 to a byte, reaching 271.
constexpr size_t kMinOffset = 3;
constexpr size_t kMaxOffset = 4098;
constexpr size_t kMaxShortRun = 18;
constexpr size_t kMaxLongRun = 4114;
constexpr size_t kMinCopy = 3;
constexpr size_t kMaxShortCopy = 15;
constexpr size_t kMaxLongCopy = 271;
constexpr int kHashBits = 15;

// Cost of each item in bits: its bytes plus its bit of the control word.
constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kTwoByteBits = 17;
constexpr uint32_t kThreeByteBits = 25;

enum class Item : uint8_t { kLiteral, kRun, kCopy };

// The cheapest way found so far to encode the first p bytes of a block, p being the index in the
// steps table. The maximum cost means the position has not been reached yet.
struct Step {
  uint32_t cost = std::numeric_limits<uint32_t>::max();
  uint32_t from = 0;    // position the item starts at
  uint16_t offset = 0;  // copies only
  Item item = Item::kLiteral;
};

// Different triples can share a hash, so the match search still compares the bytes themselves.
uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// On equal cost the earlier proposal stays, so a literal or run wins over a copy tried later from
// the same position.
void Relax(std::vector<Step>& steps, size_t to, uint32_t cost, size_t from, Item item,
           size_t offset) {
  if (cost < steps[to].cost) {
    steps[to].cost = cost;
    steps[to].from = static_cast<uint32_t>(from);
    steps[to].item = item;
    steps[to].offset = static_cast<uint16_t>(offset);
  }
}

// Groups items under their control words: item k of a group is bit 15 - k, 1 for a code.
class GroupWriter {
 public:
  explicit GroupWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Literal(uint8_t byte) {
    Begin(false);
    out_.push_back(byte);
  }
  void Code(std::initializer_list<uint8_t> bytes) {
    Begin(true);
    out_.insert(out_.end(), bytes);
  }

 private:
  void Begin(bool code) {
    // The control word's place is reserved before its items and kept as an index, because growing
    // the vector can move its storage. Starting with used_ at 16 makes the first item open a
    // group.
    if (used_ == 16) {
      control_at_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      control_ = 0;
      used_ = 0;
    }
    if (code) control_ |= 0x8000u >> used_;
    ++used_;
    // Rewriting the word after each item keeps a partly filled last group valid without a closing
    // call.
    out_[control_at_] = static_cast<uint8_t>(control_ & 0xFF);
    out_[control_at_ + 1] = static_cast<uint8_t>(control_ >> 8);
  }
  std::vector<uint8_t>& out_;
  size_t control_at_ = 0;
  unsigned control_ = 0;
  int used_ = 16;
};

}  // namespace

std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size, const PackOptions& options) {
  std::vector<uint8_t> out;
  if (size == 0) return out;

  // run[i]: how many bytes from i on equal data[i].
  std::vector<uint32_t> run(size);
  run[size - 1] = 1;
  for (size_t i = size - 1; i-- > 0;) run[i] = data[i + 1] == data[i] ? run[i + 1] + 1 : 1;

  // Hash chains: head holds the newest position for a hash, previous links each position to the
  // next older one, and -1 ends a chain.
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> previous(size, -1);
  std::vector<Step> steps(size + 1);
  steps[0].cost = 0;
  const int depth = std::max(1, options.chain_depth);

  // Items only lead forward, so the cost of position i is final when the loop arrives here.
  for (size_t i = 0; i < size; ++i) {
    const uint32_t here = steps[i].cost;
    Relax(steps, i + 1, here + kLiteralBits, i, Item::kLiteral, 0);

    const size_t r = run[i];
    if (r >= 3) {
      const size_t short_end = std::min(r, kMaxShortRun);
      for (size_t k = 3; k <= short_end; ++k)
        Relax(steps, i + k, here + kTwoByteBits, i, Item::kRun, 0);
      // Of the long runs only the longest is tried, capped at 4114; the lengths between are left
      // out to save work.
      if (r > kMaxShortRun) {
        Relax(steps, i + std::min(r, kMaxLongRun), here + kThreeByteBits, i, Item::kRun, 0);
      }
    }

    if (size - i >= 3) {
      // The longest earlier match that a copy may take: its count never exceeds its offset, so
      // the copy reads only bytes that were there before it began.
      const uint32_t h = Hash3(data + i);
      size_t best_length = 0;
      size_t best_offset = 0;
      int tries = depth;
      for (int32_t candidate = head[h]; candidate >= 0 && tries-- > 0;
           candidate = previous[static_cast<size_t>(candidate)]) {
        const size_t offset = i - static_cast<size_t>(candidate);
        // The chain runs from newest to oldest, so offsets only grow: one too far ends the search,
        // while one too near is skipped.
        if (offset > kMaxOffset) break;
        if (offset < kMinOffset) continue;
        const size_t limit = std::min({kMaxLongCopy, size - i, offset});
        if (limit <= best_length) continue;
        const uint8_t* a = data + candidate;
        const uint8_t* b = data + i;
        size_t length = 0;
        while (length < limit && a[length] == b[length]) ++length;
        if (length > best_length) {
          best_length = length;
          best_offset = offset;
          if (length == kMaxLongCopy) break;
        }
      }
      // Any shorter part of the match is also a valid copy, and stopping early may let a cheaper
      // item follow.
      for (size_t k = kMinCopy; k <= best_length; ++k) {
        Relax(steps, i + k, here + (k <= kMaxShortCopy ? kTwoByteBits : kThreeByteBits), i,
              Item::kCopy, best_offset);
      }
      // Position i joins its chain only after the search, so it cannot match itself.
      previous[i] = head[h];
      head[h] = static_cast<int32_t>(i);
    }
  }

  // Walk back from the end to list the chosen items in order.
  std::vector<uint32_t> ends;
  for (size_t at = size; at > 0; at = steps[at].from) ends.push_back(static_cast<uint32_t>(at));
  std::reverse(ends.begin(), ends.end());

  // Room for the all-literal case: each 16 literals need a 2-byte control word, an eighth more.
  out.reserve(size + size / 8 + 2);
  GroupWriter writer(out);
  for (const uint32_t end : ends) {
    const Step& s = steps[end];
    const size_t count = end - s.from;
    switch (s.item) {
      case Item::kLiteral:
        writer.Literal(data[s.from]);
        break;
      case Item::kRun:
        if (count <= kMaxShortRun) {
          writer.Code({static_cast<uint8_t>(count - 3), data[s.from]});
        } else {
          // A run of 20 gives n = 1, so the bytes are 11h, 0 and the value; the decoder adds 19
          // back.
          const size_t n = count - 19;
          writer.Code(
              {static_cast<uint8_t>(0x10 | (n & 15)), static_cast<uint8_t>(n >> 4), data[s.from]});
        }
        break;
      case Item::kCopy: {
        const size_t o = s.offset - 3;
        if (count <= kMaxShortCopy) {
          writer.Code(
              {static_cast<uint8_t>((count << 4) | (o & 15)), static_cast<uint8_t>(o >> 4)});
        } else {
          writer.Code({static_cast<uint8_t>(0x20 | (o & 15)), static_cast<uint8_t>(o >> 4),
                       static_cast<uint8_t>(count - 16)});
        }
        break;
      }
    }
  }
  return out;
}

std::vector<uint8_t> PackContainer(const uint8_t* data, size_t size, const PackOptions& options) {
  // The block is no larger than the data, so the decoder needs no bigger buffer than necessary,
  // and at least 1 even for empty data. The upper limit keeps every length within a signed 16-bit
  // word.
  const size_t block =
      std::clamp<size_t>(std::min<size_t>(static_cast<size_t>(std::max(options.block_size, 1)),
                                          std::max<size_t>(size, 1)),
                         1, kContainerMaxBlock);
  std::vector<uint8_t> out(kContainerMagic, kContainerMagic + 6);
  AppendLe(out, 0, 2);  // not examined by the decoder
  const uint32_t unpacked = static_cast<uint32_t>(std::min<size_t>(size, 0x7FFFFFFF));
  AppendLe(out, unpacked & 0xFFFF, 2);
  AppendLe(out, unpacked >> 16, 2);
  AppendLe(out, static_cast<unsigned>(block), 2);
  AppendLe(out, ContainerCheckValue(data, size), 2);

  for (size_t at = 0; at < size; at += block) {
    const size_t n = std::min(block, size - at);
    std::vector<uint8_t> payload;
    if (!options.store_only) payload = CompressBlock(data + at, n, options);
    // A tie is stored raw.
    if (!options.store_only && payload.size() < n) {
      AppendLe(out, static_cast<unsigned>(payload.size()), 2);
      out.insert(out.end(), payload.begin(), payload.end());
    } else {
      // The negative length marks a stored block: 5 bytes are written as FFFBh.
      AppendLe(out, static_cast<unsigned>(-static_cast<int>(n)) & 0xFFFF, 2);
      out.insert(out.end(), data + at, data + at + n);
    }
  }
  // A zero length ends the records.
  AppendLe(out, 0, 2);
  return out;
}

}  // namespace zz
