// The compressed picture container ("PBCMP1") and DecompressContainer, which unpacks one into
// another file and reports a status number.
//
// A container is a 16-byte header (magic, unpacked size, block size, check value) followed by
// block records: a signed 16-bit length, then a compressed block (length > 0), a stored block of
// -length bytes (length < 0) or the end of data (length 0).
#ifndef ZZ_FILES_CONTAINER_H
#define ZZ_FILES_CONTAINER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zz {

struct Machine;
class GameFile;

enum ContainerStatus : int {
  kContainerOk = 0,
  kContainerNotContainer = 1011,  // wrong magic, or fewer than 16 bytes
  kContainerEmpty = 1022,         // the unpacked size is 0
  kContainerNoMemory = 1031,      // the decode buffer cannot be had
  // Damaged compressed data; the call stops before writing the damaged block.
  kContainerBadReference = 1041,   // a reference reaches before the start of the block
  kContainerBlockOverflow = 1042,  // a block decodes to more than the block size
  kContainerItemCutShort = 1043,   // an item or control word runs past its block's payload
  kContainerShortPayload = 1044,   // the file ends inside a block's payload
  // The header's unpacked size, or the data unpacked so far, passes kContainerMaxUnpacked; the
  // call stops before writing the block that would pass it.
  kContainerTooLarge = 1045,
  kContainerBadCheck = 1051,  // the check value differs; the output is complete all the same
};

constexpr int kContainerHeaderSize = 16;
constexpr int kContainerMaxBlock = 32767;
constexpr char kContainerMagic[] = "PBCMP1";  // the first six bytes
// The most a container unpacks to: a PCX image of the whole 640 x 480 screen at 4 bits a pixel
// is 153600 bytes, twice that when every byte is run-coded on its own, plus its header and
// palette. Anything larger is no image the game can show.
constexpr int64_t kContainerMaxUnpacked = 2 * 153600 + 1024;

// A byte stream read by the decoders: a game file, or bytes in memory.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Reads up to size bytes; got < size only at the end. Returns 0 or a file error number.
  virtual int Read(void* buffer, size_t size, size_t& got) = 0;
  virtual int64_t Position() = 0;
  virtual int Seek(int64_t position) = 0;
  virtual int64_t Length() = 0;
};

// A byte stream the decoder appends to.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual int Write(const void* data, size_t size) = 0;  // 0 or a file error number
};

class GameFileInput : public ByteInput {
 public:
  explicit GameFileInput(GameFile& file) : file_(file) {}
  int Read(void* buffer, size_t size, size_t& got) override;
  int64_t Position() override;
  int Seek(int64_t position) override;
  int64_t Length() override;

 private:
  GameFile& file_;
};

class GameFileOutput : public ByteOutput {
 public:
  explicit GameFileOutput(GameFile& file) : file_(file) {}
  int Write(const void* data, size_t size) override;

 private:
  GameFile& file_;
};

class MemoryInput : public ByteInput {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit MemoryInput(const std::vector<uint8_t>& bytes)
      : MemoryInput(bytes.data(), bytes.size()) {}
  int Read(void* buffer, size_t size, size_t& got) override;
  int64_t Position() override { return static_cast<int64_t>(pos_); }
  int Seek(int64_t position) override;
  int64_t Length() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class MemoryOutput : public ByteOutput {
 public:
  int Write(const void* data, size_t size) override;
  std::vector<uint8_t> bytes;
};

// The check value table: T[x] is the MSB-first CRC-16 remainder of x with polynomial 1021h.
std::array<uint16_t, 256> ContainerCheckTable();
// Folds bytes into a running check value with the LSB-first update
// c = (c >> 8) ^ T[(c ^ b) & FFh], the pairing the container uses.
uint16_t UpdateContainerCheck(const std::array<uint16_t, 256>& table, uint16_t check,
                              const uint8_t* data, size_t size);
uint16_t ContainerCheckValue(const uint8_t* data, size_t size);

// Unpacks the container read from `in` (at its current position) onto the end of `out`.
// memory_bytes is what the machine has free for the decode buffer. Returns the status: 0, one of
// ContainerStatus, or the error number of a failed read or write.
int DecompressContainer(ByteInput& in, ByteOutput& out, int64_t memory_bytes);
// The same on two open game files, with the machine's free memory.
int DecompressContainer(Machine& m, GameFile& in, GameFile& out);

}  // namespace zz

#endif  // ZZ_FILES_CONTAINER_H
