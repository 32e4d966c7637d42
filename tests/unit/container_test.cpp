#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/container.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Repeat(uint8_t value, size_t n) {
  return Bytes(n, value);
}

Bytes Header(int block_size, uint16_t check, uint32_t unpacked = 1000, uint16_t bytes67 = 0) {
  Bytes h = Text("PBCMP1");
  AppendLe(h, bytes67, 2);
  AppendLe(h, unpacked & 0xFFFF, 2);
  AppendLe(h, unpacked >> 16, 2);
  AppendLe(h, static_cast<unsigned>(block_size) & 0xFFFF, 2);
  AppendLe(h, check, 2);
  return h;
}

// A block record: positive length for compressed payloads, negative for stored bytes.
Bytes Compressed(const Bytes& payload) {
  Bytes r;
  AppendLe(r, static_cast<unsigned>(payload.size()), 2);
  r.insert(r.end(), payload.begin(), payload.end());
  return r;
}

Bytes Stored(const Bytes& bytes) {
  Bytes r;
  AppendLe(r, static_cast<unsigned>(-static_cast<int>(bytes.size())) & 0xFFFF, 2);
  r.insert(r.end(), bytes.begin(), bytes.end());
  return r;
}

const Bytes kEnd = {0, 0};

// A container whose check value matches `unpacked`.
Bytes Container(int block_size, const Bytes& records, const Bytes& unpacked) {
  return Concat(
      {Header(block_size, ContainerCheckValue(unpacked.data(), unpacked.size())), records, kEnd});
}

struct Result {
  int status;
  Bytes out;
};

Result Unpack(const Bytes& container, int64_t memory = 1 << 20) {
  MemoryInput in(container);
  MemoryOutput out;
  const int status = DecompressContainer(in, out, memory);
  return {status, out.bytes};
}

TEST(ContainerCheck, TableAndUpdateArePairedAsTheFormatSays) {
  const auto table = ContainerCheckTable();
  EXPECT_EQ(table[0], 0x0000);
  EXPECT_EQ(table[1], 0x1021);
  EXPECT_EQ(table[128], 0x9188);
  EXPECT_EQ(table[255], 0x1EF0);
  const Bytes abc = Text("abc");
  EXPECT_EQ(ContainerCheckValue(abc.data(), abc.size()), 0xC390);
  EXPECT_EQ(ContainerCheckValue(nullptr, 0), 0);
  // Folding in pieces gives the same value as folding at once.
  const Bytes ab = Text("ab");
  const Bytes c = Text("c");
  EXPECT_EQ(UpdateContainerCheck(table, ContainerCheckValue(ab.data(), 2), c.data(), 1), 0xC390);
}

struct DecodeCase {
  const char* name;
  int block_size;
  Bytes records;
  Bytes expected;
};

class ContainerDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(ContainerDecode, UnpacksToTheExpectedBytes) {
  const DecodeCase& c = GetParam();
  const Result r = Unpack(Container(c.block_size, c.records, c.expected));
  EXPECT_EQ(r.status, kContainerOk);
  EXPECT_EQ(r.out, c.expected);
}

Bytes Alphabet(char from, int n) {
  Bytes b;
  for (int k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(from + k));
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ContainerDecode,
    testing::Values(
        // Word 8000h: the first item is a code (a short run of five 'A'), fifteen literals follow.
        DecodeCase{"ControlWord8000", 100,
                   Compressed(Concat({{0x00, 0x80, 0x02, 'A'}, Alphabet('a', 15)})),
                   Concat({Repeat('A', 5), Alphabet('a', 15)})},
        // Word 0080h: only the ninth item is a code (a short run with lo 0: three bytes).
        DecodeCase{
            "ControlWord0080", 100,
            Compressed(Concat({{0x80, 0x00}, Alphabet('a', 8), {0x00, 'Z'}, Alphabet('i', 7)})),
            Concat({Alphabet('a', 8), Repeat('Z', 3), Alphabet('i', 7)})},
        // Long run: lo 15, B2 255 gives 4114 bytes; B2 is read before the value.
        DecodeCase{"LongestRun", 4200, Compressed({0x00, 0x80, 0x1F, 0xFF, 0x5A}),
                   Repeat(0x5A, 4114)},
        DecodeCase{"LongRunB2ThenValue", 100, Compressed({0x00, 0x80, 0x11, 0x02, 0x07}),
                   Repeat(0x07, 1 + 32 + 19)},
        // Offset 3, count 15 after three bytes: three real bytes, then twelve zero bytes of the
        // fresh buffer, never a repeated three-byte pattern.
        DecodeCase{"OverlappingCopyReadsOldBufferContent", 100,
                   Compressed({0x00, 0x10, 'x', 'y', 'z', 0xF0, 0x00}),
                   Concat({Text("xyzxyz"), Repeat(0, 12)})},
        // The buffer keeps the previous block's bytes: the overlap reads them.
        DecodeCase{"OverlappingCopyReadsPreviousBlock", 100,
                   Concat({Compressed({0x00, 0x80, 0x0F, 'Q'}),
                           Compressed({0x00, 0x10, 'x', 'y', 'z', 0xF0, 0x00})}),
                   Concat({Repeat('Q', 18), Text("xyzxyz"), Repeat('Q', 12)})},
        // Long reference: lo 4, B2 1 gives offset 23; B3 4 gives count 20.
        DecodeCase{
            "LongReference", 100,
            Compressed(Concat({{0x00, 0x00},
                               Alphabet('A', 16),
                               {0x00, 0x01},
                               Alphabet('a', 7),
                               {0x24, 0x01, 0x04}})),
            Concat({Alphabet('A', 16), Alphabet('a', 7), Alphabet('A', 16), Alphabet('a', 4)})},
        // Short reference: hi 4 copies four bytes from offset 5 (lo 2, B2 0).
        DecodeCase{"ShortReference", 100,
                   Compressed({0x00, 0x04, '1', '2', '3', '4', '5', 0x42, 0x00}),
                   Text("123451234")},
        // A second group starts with a fresh control word after sixteen items.
        DecodeCase{"SecondGroup", 100,
                   Compressed(Concat({{0x00, 0x00}, Alphabet('a', 16), {0x00, 0x80, 0x01, '!'}})),
                   Concat({Alphabet('a', 16), Repeat('!', 4)})},
        // A block of only a control word yields nothing; the blocks around it are kept.
        DecodeCase{"BlockThatYieldsNothing", 100,
                   Concat({Stored(Text("ab")), Compressed({0x00, 0x00}), Stored(Text("cd"))}),
                   Text("abcd")},
        DecodeCase{"StoredOnly", 4, Concat({Stored(Text("hello ")), Stored(Text("world"))}),
                   Text("hello world")},
        DecodeCase{"StoredBetweenCompressed", 50,
                   Concat({Stored(Text("<")), Compressed({0x00, 0x40, 'a', 0x01, 'b'}),
                           Stored(Text("|")), Compressed({0x00, 0x00, 'c'}), Stored(Text(">"))}),
                   Text("<abbbb|c>")},
        // References reach only bytes of their own block: offset 3 at the start of the second
        // block is damaged data, but within the block after three literals it is fine.
        DecodeCase{"ReferenceWithinSecondBlock", 50,
                   Concat({Compressed({0x00, 0x00, 'a', 'b', 'c'}),
                           Compressed({0x00, 0x10, 'd', 'e', 'f', 0x30, 0x00})}),
                   Text("abcdefdef")}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Container, HeaderBytesSixAndSevenAndAWrongSizeAreNotExamined) {
  const Bytes data = Text("picture");
  for (uint16_t b67 : {0x0000, 0xFFFF, 0x1234}) {
    const Bytes c = Concat({Header(64, ContainerCheckValue(data.data(), data.size()), 99999, b67),
                            Stored(data), kEnd});
    const Result r = Unpack(c);
    EXPECT_EQ(r.status, kContainerOk) << b67;
    EXPECT_EQ(r.out, data);
  }
}

// A container that would unpack to more than any screen image is refused: by the size its header
// gives before anything is written, or by its data once it passes the bound, before the block
// that passes it is written.
TEST(Container, OneLargerThanAnyImageIsRefusedBeforeItIsWrittenOut) {
  constexpr size_t kMax = static_cast<size_t>(kContainerMaxUnpacked);
  const Bytes data = Text("picture");
  const uint16_t check = ContainerCheckValue(data.data(), data.size());
  for (const uint32_t claimed : {uint32_t{kMax + 1}, uint32_t{1150000000}, uint32_t{0xFFFFFFFF}}) {
    const Result r = Unpack(Concat({Header(64, check, claimed), Stored(data), kEnd}));
    EXPECT_EQ(r.status, kContainerTooLarge) << claimed;
    EXPECT_TRUE(r.out.empty()) << claimed;
  }
  // Stored blocks of 32000 bytes: exactly the bound unpacks, one byte more stops before the
  // block that passes it.
  const Bytes block = Repeat('x', 32000);
  Bytes records;
  for (size_t k = 0; k < kMax / block.size(); ++k) records = Concat({records, Stored(block)});
  const Bytes rest = Repeat('x', kMax % block.size());
  Bytes all;
  for (size_t k = 0; k < kMax / block.size(); ++k) all = Concat({all, block});
  all = Concat({all, rest});
  const uint16_t all_check = ContainerCheckValue(all.data(), all.size());
  const Result whole = Unpack(Concat({Header(64, all_check, kMax), records, Stored(rest), kEnd}));
  EXPECT_EQ(whole.status, kContainerOk);
  EXPECT_EQ(whole.out.size(), kMax);
  const Bytes one_more = Concat({rest, Text("y")});
  const Result over =
      Unpack(Concat({Header(64, all_check, 1000), records, Stored(one_more), kEnd}));
  EXPECT_EQ(over.status, kContainerTooLarge);
  EXPECT_EQ(over.out.size(), kMax - rest.size());
  // Long runs in compressed blocks: a 1 MB container of them would fill a gigabyte.
  // Seven codes, each a long run of 4114 bytes.
  Bytes runs = {0x00, 0xFE};
  for (int k = 0; k < 7; ++k) runs = Concat({runs, Bytes{0x1F, 0xFF, 0x55}});
  Bytes many;
  const Bytes record = Compressed(runs);
  for (int k = 0; k < 20000; ++k) many.insert(many.end(), record.begin(), record.end());
  const Result huge = Unpack(Concat({Header(32767, 0, 1000), many, kEnd}));
  EXPECT_EQ(huge.status, kContainerTooLarge);
  EXPECT_LE(huge.out.size(), kMax);
  EXPECT_GT(huge.out.size(), kMax - 7 * 4114);
}

TEST(Container, DamagedByteGivesBadCheckWithTheOutputComplete) {
  const Bytes good = Text("abcdef");
  Bytes damaged = good;
  damaged[3] ^= 0x20;
  const Bytes c = Concat({Header(64, ContainerCheckValue(good.data(), good.size())),
                          Compressed({0x00, 0x00, 'a', 'b', 'c'}), Stored(Text("Def")), kEnd});
  const Result r = Unpack(c);
  EXPECT_EQ(r.status, kContainerBadCheck);
  EXPECT_EQ(r.out, damaged);
}

TEST(Container, NotAContainerPutsTheInputBackAndWritesNothing) {
  const Bytes prefix = Text("xyz");
  const Bytes ten = Concat({prefix, Text("PBCMP1"), {0, 0, 1, 0}});  // 10 bytes after the prefix
  Bytes wrong_magic = Concat({prefix, Container(64, Stored(Text("a")), Text("a"))});
  wrong_magic[prefix.size() + 5] = '2';
  for (const Bytes& input : {ten, wrong_magic}) {
    MemoryInput in(input);
    ASSERT_EQ(in.Seek(3), kFileOk);
    MemoryOutput out;
    EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kContainerNotContainer);
    EXPECT_EQ(in.Position(), 3);
    EXPECT_TRUE(out.bytes.empty());
  }
  EXPECT_EQ(Unpack({}).status, kContainerNotContainer);
}

TEST(Container, EmptyDataAndMissingBufferWriteNothing) {
  const Bytes stored = Stored(Text("abc"));
  const uint16_t check = ContainerCheckValue(reinterpret_cast<const uint8_t*>("abc"), 3);
  struct Case {
    Bytes container;
    int64_t memory;
    int status;
  };
  const Case cases[] = {
      {Concat({Header(64, 0, 0), kEnd}), 1 << 20, kContainerEmpty},
      {Concat({Header(64, check, 0), stored, kEnd}), 1 << 20, kContainerEmpty},
      {Concat({Header(4096, check), stored, kEnd}), 4095, kContainerNoMemory},
      {Concat({Header(0, check), stored, kEnd}), 1 << 20, kContainerNoMemory},
      {Concat({Header(-5, check), stored, kEnd}), 1 << 20, kContainerNoMemory},
      {Concat({Header(4096, check), stored, kEnd}), 4096, kContainerOk},
  };
  for (const Case& c : cases) {
    const Result r = Unpack(c.container, c.memory);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.empty(), c.status != kContainerOk);
  }
}

struct DamagedCase {
  const char* name;
  Bytes records;  // after a header with block size 20; a stored "ok" block comes first
  int status;
};

class ContainerDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(ContainerDamaged, StopsWithItsStatusAndWritesNothingFurther) {
  const DamagedCase& c = GetParam();
  const Bytes container = Concat({Header(20, 0), Stored(Text("ok")), c.records});
  const Result r = Unpack(container);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, Text("ok"));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ContainerDamaged,
    testing::Values(
        DamagedCase{"ReferenceBeforeStart",
                    Concat({Compressed({0x00, 0x40, 'a', 0x30, 0x00}), kEnd}),
                    kContainerBadReference},
        // Offset 3 after two bytes reaches one byte before the block: refused, as the offset
        // 3 after three bytes of ReferenceWithinSecondBlock is taken.
        DamagedCase{"ReferenceOnePastWhatWasWritten",
                    Concat({Compressed({0x00, 0x20, 'a', 'b', 0x30, 0x00}), kEnd}),
                    kContainerBadReference},
        DamagedCase{"RunPastBlockSize", Concat({Compressed({0x00, 0x80, 0x1F, 0x10, 'v'}), kEnd}),
                    kContainerBlockOverflow},
        DamagedCase{"LiteralsPastBlockSize",
                    Concat({Compressed(Concat(
                                {{0x00, 0x00}, Repeat('a', 16), {0x00, 0x00}, Repeat('b', 5)})),
                            kEnd}),
                    kContainerBlockOverflow},
        DamagedCase{"CopyPastBlockSize",
                    Concat({Compressed({0x00, 0x60, 'a', 0x0F, 'b', 0xF0, 0x00}), kEnd}),
                    kContainerBlockOverflow},
        DamagedCase{"ItemPastPayload", Concat({Compressed({0x00, 0x80, 0x2F}), kEnd}),
                    kContainerItemCutShort},
        DamagedCase{"HalfAControlWord",
                    Concat({Compressed(Concat({{0x00, 0x00}, Repeat('a', 16), {0x07}})), kEnd}),
                    kContainerItemCutShort},
        DamagedCase{"ShortCompressedPayload", Bytes{0x10, 0x00, 0x00, 0x00, 'a'},
                    kContainerShortPayload},
        DamagedCase{"ShortStoredPayload", Bytes{0xF0, 0xFF, 'a', 'b'}, kContainerShortPayload},
        DamagedCase{"NoTerminator", Bytes{}, kFilePastEnd},
        DamagedCase{"HalfALengthWord", Bytes{0x01}, kFilePastEnd}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Counts the calls on the streams, and can fail the nth write.
class CountingInput : public MemoryInput {
 public:
  using MemoryInput::MemoryInput;
  int Read(void* buffer, size_t size, size_t& got) override {
    ++reads;
    return MemoryInput::Read(buffer, size, got);
  }
  int reads = 0;
};

class CountingOutput : public MemoryOutput {
 public:
  int Write(const void* data, size_t size) override {
    if (++writes == fail_at) return kFileDiskFull;
    return MemoryOutput::Write(data, size);
  }
  int writes = 0;
  int fail_at = -1;
};

TEST(Container, ReadsEachBlockRecordWholeAndWritesEachBlockOnce) {
  const Bytes expected = Concat({Repeat('r', 300), Text("stored"), Text("abc")});
  const Bytes c =
      Container(300,
                Concat({Compressed({0x00, 0x80, 0x19, 0x11, 'r'}), Stored(Text("stored")),
                        Compressed({0x00, 0x00, 'a', 'b', 'c'})}),
                expected);
  CountingInput in(c);
  CountingOutput out;
  EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kContainerOk);
  EXPECT_EQ(out.bytes, expected);
  EXPECT_EQ(out.writes, 3);
  // The header, then a length word and a payload for each of three blocks, then the terminator.
  EXPECT_EQ(in.reads, 1 + 3 * 2 + 1);
}

TEST(Container, FailedWriteEndsTheCallWithItsErrorNumber) {
  const Bytes expected = Text("onetwothree");
  const Bytes c = Container(
      64,
      Concat({Stored(Text("one")), Compressed({0x00, 0x00, 't', 'w', 'o'}), Stored(Text("three"))}),
      expected);
  for (int fail_at = 1; fail_at <= 3; ++fail_at) {
    MemoryInput in(c);
    CountingOutput out;
    out.fail_at = fail_at;
    EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kFileDiskFull);
    EXPECT_EQ(out.writes, fail_at);  // nothing written after the failure
    const Bytes before(expected.begin(), expected.begin() + (fail_at == 1   ? 0
                                                             : fail_at == 2 ? 3
                                                                            : 6));
    EXPECT_EQ(out.bytes, before);
  }
}

class FailingInput : public MemoryInput {
 public:
  using MemoryInput::MemoryInput;
  int Read(void* buffer, size_t size, size_t& got) override {
    if (++reads == fail_at) {
      got = 0;
      return kFileDeviceError;
    }
    return MemoryInput::Read(buffer, size, got);
  }
  int reads = 0;
  int fail_at = 0;
};

TEST(Container, FailedReadEndsTheCallWithItsErrorNumber) {
  const Bytes c = Container(64, Concat({Stored(Text("one")), Stored(Text("two"))}), Text("onetwo"));
  for (int fail_at = 1; fail_at <= 5; ++fail_at) {
    FailingInput in(c);
    in.fail_at = fail_at;
    MemoryOutput out;
    EXPECT_EQ(DecompressContainer(in, out, 1 << 20), kFileDeviceError) << fail_at;
    EXPECT_EQ(out.bytes.size(), fail_at <= 3 ? 0u : 3u) << fail_at;
  }
}

// The same on real files of the game.
TEST(Container, UnpacksFromOneGameFileToAnother) {
  char dir_template[] = "/tmp/zz-container-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const Bytes expected = Concat({Text("head"), Repeat(0xEE, 50)});
  const Bytes c = Container(
      64, Concat({Stored(Text("head")), Compressed({0x00, 0x80, 0x1F, 0x01, 0xEE})}), expected);
  {
    std::ofstream f(dir + "/PIC.1", std::ios::binary);
    f.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
  }
  HeadlessHost host;
  Machine m(host);
  GameFile in;
  ASSERT_EQ(OpenGameFile(m, dir + "/pic.1", kOpenRead, in), kFileOk);
  TempFile out;
  ASSERT_EQ(out.Create(m, dir + "/", "PICTURE.$$$"), kFileOk);
  EXPECT_EQ(DecompressContainer(m, in, out.file()), kContainerOk);
  out.file().Close();
  std::ifstream r(out.path(), std::ios::binary);
  const Bytes got((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, expected);
  out.Remove();
  ::unlink((dir + "/PIC.1").c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace zz
