#include "files/container.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace zz {
namespace {

int32_t SignedLong(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

// Decodes one compressed block of `size` payload bytes into the decode buffer from position 0.
// On success `produced` is the final output position. Damaged data stops the decoding with a
// status of its own before anything outside the payload or the buffer is touched.
int DecodeBlock(const uint8_t* in, size_t size, std::vector<uint8_t>& buffer, size_t& produced) {
  uint8_t* out = buffer.data();
  const size_t capacity = buffer.size();
  size_t i = 0;
  size_t p = 0;
  unsigned mask = 0;
  unsigned control = 0;
  produced = 0;
  while (i < size) {
    mask >>= 1;
    if (mask == 0) {
      if (size - i < 2) return kContainerItemCutShort;
      control = ReadWord(in + i);
      i += 2;
      mask = 0x8000;
      // A payload that ends right after a control word has no more items.
      if (i == size) break;
    }
    if ((control & mask) == 0) {
      if (p >= capacity) return kContainerBlockOverflow;
      out[p++] = in[i++];
      continue;
    }
    const unsigned b = in[i++];
    const unsigned lo = b & 15;
    const unsigned hi = b >> 4;
    const size_t left = size - i;
    size_t count = 0;
    if (hi <= 1) {
      // A run of one byte value.
      unsigned value;
      if (hi == 0) {
        if (left < 1) return kContainerItemCutShort;
        value = in[i++];
        count = lo + 3;
      } else {
        if (left < 2) return kContainerItemCutShort;
        count = lo + 16u * in[i] + 19;
        value = in[i + 1];
        i += 2;
      }
      if (count > capacity - p) return kContainerBlockOverflow;
      std::memset(out + p, static_cast<int>(value), count);
      p += count;
      continue;
    }
    // A reference to bytes decoded earlier in this block.
    size_t offset;
    if (hi == 2) {
      if (left < 2) return kContainerItemCutShort;
      offset = lo + 16u * in[i] + 3;
      count = in[i + 1] + 16u;
      i += 2;
    } else {
      if (left < 1) return kContainerItemCutShort;
      offset = lo + 16u * in[i] + 3;
      count = hi;
      i += 1;
    }
    if (offset > p) return kContainerBadReference;
    if (count > capacity - p) return kContainerBlockOverflow;
    // A block move: where the source overlaps the destination, the bytes at p and beyond are
    // the buffer's earlier content, never bytes of this same copy.
    std::memmove(out + p, out + p - offset, count);
    p += count;
  }
  produced = p;
  return kContainerOk;
}

}  // namespace

int GameFileInput::Read(void* buffer, size_t size, size_t& got) {
  return file_.Read(buffer, size, got);
}

int64_t GameFileInput::Position() {
  return file_.Position();
}

int GameFileInput::Seek(int64_t position) {
  return file_.Seek(position);
}

int64_t GameFileInput::Length() {
  return file_.Length();
}

int GameFileOutput::Write(const void* data, size_t size) {
  return file_.Write(data, size);
}

int MemoryInput::Read(void* buffer, size_t size, size_t& got) {
  got = pos_ < size_ ? std::min(size, size_ - pos_) : 0;
  if (got > 0) std::memcpy(buffer, data_ + pos_, got);
  pos_ += got;
  return kFileOk;
}

int MemoryInput::Seek(int64_t position) {
  if (position < 0) return kFileAccessError;
  pos_ = static_cast<size_t>(position);
  return kFileOk;
}

int MemoryOutput::Write(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
  return kFileOk;
}

std::array<uint16_t, 256> ContainerCheckTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned x = 0; x < 256; ++x) {
    unsigned value = x << 8;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x8000) ? ((value << 1) ^ 0x1021) : (value << 1);
      value &= 0xFFFF;
    }
    table[x] = static_cast<uint16_t>(value);
  }
  return table;
}

uint16_t UpdateContainerCheck(const std::array<uint16_t, 256>& table, uint16_t check,
                              const uint8_t* data, size_t size) {
  unsigned c = check;
  for (size_t k = 0; k < size; ++k) c = (c >> 8) ^ table[(c ^ data[k]) & 0xFF];
  return static_cast<uint16_t>(c);
}

uint16_t ContainerCheckValue(const uint8_t* data, size_t size) {
  return UpdateContainerCheck(ContainerCheckTable(), 0, data, size);
}

int DecompressContainer(ByteInput& in, ByteOutput& out, int64_t memory_bytes) {
  const int64_t start = in.Position();
  uint8_t header[kContainerHeaderSize];
  size_t got = 0;
  int error = in.Read(header, sizeof header, got);
  if (error != kFileOk) return error;
  if (got < sizeof header || std::memcmp(header, kContainerMagic, 6) != 0) {
    in.Seek(start);
    return kContainerNotContainer;
  }
  const int32_t unpacked_size = SignedLong(header + 8);
  const int block_size = ReadSignedWord(header + 12);
  const uint16_t expected_check = ReadWord(header + 14);

  // A block size below 1 gives no decode buffer at all, the same as one too big for memory.
  if (block_size < 1 || block_size > memory_bytes) return kContainerNoMemory;
  std::vector<uint8_t> buffer(static_cast<size_t>(block_size), 0);

  if (unpacked_size == 0) {
    uint8_t terminator[2];
    in.Read(terminator, sizeof terminator, got);  // its value is not examined
    return kContainerEmpty;
  }

  // A negative size stands for more than 2 GiB.
  if (unpacked_size < 0 || unpacked_size > kContainerMaxUnpacked) return kContainerTooLarge;

  const std::array<uint16_t, 256> table = ContainerCheckTable();
  uint16_t check = 0;
  int64_t written = 0;
  // A length word of -32768 names 32768 stored bytes; the payload holds any record.
  std::vector<uint8_t> payload(kContainerMaxBlock + 1);
  for (;;) {
    uint8_t length_word[2];
    error = in.Read(length_word, sizeof length_word, got);
    if (error != kFileOk) return error;
    if (got < sizeof length_word) return kFilePastEnd;
    const int length = ReadSignedWord(length_word);
    if (length == 0) break;
    const size_t size = static_cast<size_t>(length < 0 ? -length : length);
    error = in.Read(payload.data(), size, got);
    if (error != kFileOk) return error;
    if (got < size) return kContainerShortPayload;
    if (length < 0) {
      if (written + static_cast<int64_t>(size) > kContainerMaxUnpacked) return kContainerTooLarge;
      written += static_cast<int64_t>(size);
      check = UpdateContainerCheck(table, check, payload.data(), size);
      error = out.Write(payload.data(), size);
      if (error != kFileOk) return error;
      continue;
    }
    size_t produced = 0;
    const int status = DecodeBlock(payload.data(), size, buffer, produced);
    if (status != kContainerOk) return status;
    if (written + static_cast<int64_t>(produced) > kContainerMaxUnpacked) {
      return kContainerTooLarge;
    }
    written += static_cast<int64_t>(produced);
    if (produced > 0) {
      check = UpdateContainerCheck(table, check, buffer.data(), produced);
      error = out.Write(buffer.data(), produced);
      if (error != kFileOk) return error;
    }
  }
  return check == expected_check ? kContainerOk : kContainerBadCheck;
}

int DecompressContainer(Machine& m, GameFile& in, GameFile& out) {
  GameFileInput input(in);
  GameFileOutput output(out);
  return DecompressContainer(input, output, m.host.LargestFreeBlock());
}

}  // namespace zz
