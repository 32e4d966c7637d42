/*
 * Checks how the program's bank sounds and WAV effects are read, refused and heard, using banks
 * and WAV files built byte by byte in memory. The parser tests call the readers directly on those
 * bytes and compare sizes, offsets and rates. The playing tests share a fixture that joins a
 * headless host to a machine: they start a sound, move the host's clock on, then measure the
 * recorded samples or the time that passed. Time is the host's own count of microseconds, so exact
 * equalities hold. A bank sound plays in the background and needs WaitUntil before it can be
 * heard, while PlayWaveFile moves the clock itself and returns once the effect is over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/host/blaster.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "sound/toolbox.h"
#include "unit/audio_measure.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"

namespace zz {
namespace {

using testing::FrequencyHz;
using testing::LeftChannel;
using testing::RightChannel;
using testing::SoundingRuns;

struct Record {
  // With `declared` left at -1 the length comes from the data. A value of 0 or more is written as
  // it stands, even if the data is shorter or longer.
  Record(int t, int p, std::vector<uint8_t> d, int declared = -1)
      : tc(t), packing(p), data(std::move(d)), declared_length(declared) {}
  int tc;
  int packing;
  std::vector<uint8_t> data;
  int declared_length;  // L as written, when it is not the data's size
};

// A bank with sound n at table entry n; a record without data and without length is a 0 entry.
std::vector<uint8_t> MakeBank(const std::vector<std::optional<Record>>& sounds) {
  // Seven bytes, then 32 table entries of four bytes, 135 in all, so the first record begins at
  // offset 135.
  std::vector<uint8_t> bank(7 + 4 * 32, 0);
  for (size_t n = 0; n < sounds.size(); ++n) {
    if (!sounds[n]) continue;
    const Record& r = *sounds[n];
    // The offset must be taken before the header is appended, while bank.size() is still the place
    // where this record will begin. Entries left out keep the 0 they were filled with.
    WriteLe(bank, 7 + 4 * n, static_cast<uint32_t>(bank.size()), 4);
    // Only the low 16 bits reach the header, low byte first, so a length above 65535 would be
    // written wrapped.
    const int length = r.declared_length >= 0 ? r.declared_length : static_cast<int>(r.data.size());
    const uint8_t header[12] = {'S',
                                'O',
                                'U',
                                'N',
                                'D',
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(r.packing),
                                static_cast<uint8_t>(r.tc),
                                static_cast<uint8_t>(length & 0xff),
                                static_cast<uint8_t>(length >> 8)};
    bank.insert(bank.end(), header, header + 12);
    bank.insert(bank.end(), r.data.begin(), r.data.end());
  }
  return bank;
}

// 8-bit samples of a square wave: `half` samples high, `half` low.
std::vector<uint8_t> Square(size_t count, int half) {
  std::vector<uint8_t> s(count);
  // The middle of 8-bit sound is 128, so the wave swings 64 to each side. One period is 2 * half
  // samples: with a half of 4 at 8000 Hz that is 1000 Hz. `half` must not be 0.
  for (size_t i = 0; i < count; ++i) s[i] = (i / half) % 2 ? 64 : 192;
  return s;
}

// More free memory than the largest 16-bit record length, so in tests that pass it memory is not
// what shortens a sound.
constexpr int64_t kPlenty = 1 << 20;

// The rate is 1000000 / (256 - tc), rounded down: 131 gives 1000000 / 125 = 8000, and 211 gives
// 1000000 / 45 = 22222. Sounds are numbered from 1, so sound 1 is table entry 0.
TEST(BankSound, RateFromTheTimeConstant) {
  EXPECT_EQ(BankSoundRate(131), 8000);
  EXPECT_EQ(BankSoundRate(156), 10000);
  EXPECT_EQ(BankSoundRate(0), 3906);
  EXPECT_EQ(BankSoundRate(211), 22222);
  const auto bank = MakeBank({Record{131, 0, {1, 2, 3}}, Record{156, 2, {4, 5}}});
  const BankSound one = ParseBankSound(bank.data(), bank.size(), 1, kPlenty);
  EXPECT_EQ(one.rate_hz, 8000);
  EXPECT_EQ(one.packing, 0);
  EXPECT_EQ(one.data, (std::vector<uint8_t>{1, 2, 3}));
  const BankSound two = ParseBankSound(bank.data(), bank.size(), 2, kPlenty);
  EXPECT_EQ(two.rate_hz, 10000);
  EXPECT_EQ(two.packing, 2);
  EXPECT_EQ(two.data, (std::vector<uint8_t>{4, 5}));
}

TEST(BankSound, SoundsThatCannotBeHadAreEmpty) {
  const Record ok{131, 0, std::vector<uint8_t>(100, 7)};
  // Sound 2 has a 0 table entry, sound 3 is one byte over the longest length taken, and sound 4 is
  // exactly at it.
  const auto bank = MakeBank({ok, std::nullopt, Record{131, 0, std::vector<uint8_t>(32739, 1)},
                              Record{131, 0, std::vector<uint8_t>(32738, 1)}});
  struct Case {
    // 32 is the last number the table has room for and its entry is 0; 33, 0 and -1 lie outside
    // the table and must not be looked up in it.
    int n;
    size_t expected_size;
  } cases[] = {{0, 0}, {33, 0}, {-1, 0}, {2, 0}, {3, 0}, {4, 32738}, {1, 100}, {32, 0}};
  for (const Case& c : cases) {
    const BankSound s = ParseBankSound(bank.data(), bank.size(), c.n, kPlenty);
    EXPECT_EQ(s.data.size(), c.expected_size) << "sound " << c.n;
  }
}

// The shortfall is rounded up to whole kilobytes and taken off the length. With 20000 bytes free,
// 30000 is 10000 short, so 10 * 1024 bytes go and 19760 stay. With 100 free, 1100 is 1000 short
// and keeps 76. With 75 free it is 1025 short, which costs two kilobytes, more than the sound has.
// Being a single byte short, as 1000 is with 999 free, already costs a full kilobyte.
TEST(BankSound, ShortMemoryCutsTheDataByWholeKilobytes) {
  const auto bank = MakeBank({Record{131, 0, std::vector<uint8_t>(30000, 9)},
                              Record{131, 0, std::vector<uint8_t>(1100, 9)},
                              Record{131, 0, std::vector<uint8_t>(1000, 9)},
                              Record{131, 0, std::vector<uint8_t>(1087, 9)},
                              Record{131, 0, std::vector<uint8_t>(1088, 9)}});
  struct Case {
    int n;
    int64_t free;
    size_t expected;
  } cases[] = {{1, 20000, 30000 - 10 * 1024},
               {1, 30000, 30000},
               {2, 100, 76},
               {2, 75, 0},
               {3, 999, 0},
               {3, 1000, 1000},
               {4, 100, 0},  // 63 bytes would be left: below 64, the load fails
               {5, 100, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBankSound(bank.data(), bank.size(), c.n, c.free).data.size(), c.expected)
        << "sound " << c.n << " with " << c.free << " bytes free";
  }
}

TEST(BankSound, BrokenBanksAreReadOnlyAsFarAsTheyGo) {
  // The header claims 500 bytes where only 50 follow.
  auto bank = MakeBank({Record{131, 0, std::vector<uint8_t>(50, 3), 500}});
  // A record whose length runs past the end keeps what is there.
  EXPECT_EQ(ParseBankSound(bank.data(), bank.size(), 1, kPlenty).data.size(), 50u);
  // The record header cut short, the table cut short, an offset past the end.
  for (size_t cut : {size_t{7 + 4 * 32 + 5}, size_t{9}, size_t{0}}) {
    // The cuts leave 5 of the header's 12 bytes, 2 of the table entry's 4, and no bytes at all.
    // The size passed is the only sign of the cut, as the vector behind the pointer is still
    // whole.
    EXPECT_TRUE(ParseBankSound(bank.data(), cut, 1, kPlenty).data.empty()) << cut;
  }
  // So near the top of 32 bits that adding the record's 500 bytes in 32-bit arithmetic would wrap
  // to a small number and pass a check against the bank's size.
  WriteLe(bank, 7, 0xfffffff0u, 4);
  EXPECT_TRUE(ParseBankSound(bank.data(), bank.size(), 1, kPlenty).data.empty());
}

// Uses the form of ParseBankSound that takes a reader, so the reads themselves can be seen and not
// just their result.
TEST(BankSound, ARecordOfNoDataIsNeverReadIntoNothing) {
  const auto bank = MakeBank({Record{131, 0, {}}});
  std::vector<size_t> asked;
  const BankReader read = [&](uint64_t offset, uint8_t* out, size_t size) -> size_t {
    // Noted before the null check below, so a read into a null pointer would still show up in the
    // list.
    asked.push_back(size);
    if (out == nullptr || offset >= bank.size()) return 0;
    // At the bank's end the reader gives fewer bytes than asked for and says how many, as a file
    // would.
    const size_t got = std::min<size_t>(size, bank.size() - offset);
    std::copy_n(bank.begin() + static_cast<std::ptrdiff_t>(offset), got, out);
    return got;
  };
  const BankSound sound = ParseBankSound(read, 1, kPlenty);
  EXPECT_TRUE(sound.data.empty());
  // The table entry and the record header; no read of the record's empty data.
  EXPECT_EQ(asked, (std::vector<size_t>{4, kBankRecordHeader}));
}

// Shared ground for the playing tests: a host with a card, the usual settings and recording turned
// on. `m` is built from `host`, so `host` has to be declared first; members go in reverse order,
// so the machine is also gone before its host.
struct CardFixture : ::testing::Test {
  CardFixture() {
    host.record_audio = true;
    host.conditions.env["BLASTER"] = kUsualBlaster;
    host.Attach(m);
  }
  // The left side is enough for mono sounds; the stereo test reads both sides itself.
  std::vector<int> Heard() { return LeftChannel(host.audio_samples()); }
  testing::ScratchDir dir;
  HeadlessHost host;
  Machine m{host};
};

TEST_F(CardFixture, LoadBankSoundReadsTheFileAndFailsQuietly) {
  const auto bank = MakeBank({Record{156, 1, {10, 20, 30}}});
  testing::WriteTextFile("DOTS.POW", std::string(bank.begin(), bank.end()));
  // The file is written as DOTS.POW and asked for in lower case, so the lookup must ignore case.
  const BankSound s = LoadBankSound(m, "dots.pow", 1);
  EXPECT_EQ(s.data, (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(s.rate_hz, 10000);
  EXPECT_EQ(s.packing, 1);
  EXPECT_TRUE(LoadBankSound(m, "dots.pow", 2).data.empty());
  EXPECT_TRUE(LoadBankSound(m, "none.pow", 1).data.empty());
  // The sound is three bytes long. One byte short costs a whole kilobyte, so nothing is left.
  host.conditions.memory_bytes = 2;
  EXPECT_TRUE(LoadBankSound(m, "dots.pow", 1).data.empty());
}

TEST_F(CardFixture, BankSoundPlaysAtItsRateInTheBackground) {
  struct Case {
    int tc;
    double rate;
  } cases[] = {{131, 8000}, {156, 10000}};
  int64_t at = 0;
  for (const Case& c : cases) {
    // A tenth of the rate gives 0.1 s whatever the rate is: 800 samples, then 1000.
    const size_t samples = static_cast<size_t>(c.rate / 10);  // 0.1 s
    PlayBankSound(m, Square(samples, 4), BankSoundRate(c.tc), 0);
    // The clock has not moved, so the call returned at once and left the sound to play.
    EXPECT_EQ(host.NowMicros(), at);
    // Steps of 0.3 s leave 0.2 s of silence after each sound, which lets the two be measured as
    // separate runs.
    at += 300000;
    host.WaitUntil(at);
  }
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard);
  ASSERT_EQ(runs.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(static_cast<double>(runs[k].length()), 0.1 * testing::kRate, 8) << k;
    // Half periods of 4 samples make a period of 8, so the tones are 1000 Hz and 1250 Hz. A wrong
    // playing rate would shift the pitch as well as the length.
    EXPECT_NEAR(FrequencyHz(heard, runs[k]), cases[k].rate / 8, 12) << k;
  }
}

TEST_F(CardFixture, AdpcmBankSoundIsDecodedBeforePlaying) {
  // A 4-bit sound that climbs by 7 at each code: heard as a rising ramp, not as its bytes.
  std::vector<uint8_t> data{0};
  // Each byte holds two 4-bit codes. The first byte is a sample itself, so 1 + 2 * 16 = 33 samples
  // are expected below, where the undecoded bytes would give only 17.
  for (int i = 0; i < 16; ++i) data.push_back(0x77);
  PlayBankSound(m, data, 8000, 1);
  host.WaitUntil(100000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 33 * testing::kRate / 8000.0, 8);
  // Compared a little way in from both ends, clear of the edges of the run.
  EXPECT_LT(heard[runs[0].begin + 10], heard[runs[0].end - 10]);
}

// The rates on either side of the limit are one time constant apart: 212 gives 1000000 / 44 =
// 22727 and is refused, 211 gives 22222 and plays. A rate of 0 and empty data must be turned away
// too. The last sound shows that the refusals left the player working.
TEST_F(CardFixture, BankSoundsThatCannotPlayAreSilent) {
  const auto data = Square(800, 4);
  PlayBankSound(m, data, 0, 0);
  PlayBankSound(m, data, BankSoundRate(212), 0);  // 22727 Hz
  PlayBankSound(m, {}, 8000, 0);
  host.WaitUntil(200000);
  EXPECT_TRUE(SoundingRuns(Heard()).empty());
  PlayBankSound(m, data, BankSoundRate(211), 0);  // 22222 Hz still plays
  host.WaitUntil(400000);
  EXPECT_EQ(SoundingRuns(Heard()).size(), 1u);
}

// A tenth of a second of the old sound and a tenth of the new join into one run of 0.2 s. If the
// new one were queued behind the old, the run would last 1.1 s.
TEST_F(CardFixture, ANewBankSoundCutsOffTheOldOne) {
  PlayBankSound(m, Square(8000, 4), 8000, 0);  // a second long
  host.WaitUntil(100000);
  PlayBankSound(m, Square(800, 2), 8000, 0);  // a tenth of a second, higher
  host.WaitUntil(1500000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard, 40);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 0.2 * testing::kRate, 10);
}

// --- WAV ---

std::string WaveFile(int channels, uint32_t rate, const std::vector<uint8_t>& samples,
                     std::optional<uint32_t> data_size = std::nullopt,
                     const std::string& tags = "RIFFWAVEfmt data") {
  // Builds the plain 44-byte header of 8-bit PCM followed by the samples. `tags` is four tags of
  // four characters run together, placed at bytes 0, 8, 12 and 36, and must be at least 16 long.
  // `data_size` replaces the data length in the header without touching the samples, for files
  // that claim more than they hold.
  std::vector<uint8_t> h(44, 0);
  std::copy(tags.begin(), tags.begin() + 4, h.begin());
  WriteLe(h, 4, static_cast<uint32_t>(36 + samples.size()), 4);
  std::copy(tags.begin() + 4, tags.begin() + 12, h.begin() + 8);
  WriteLe(h, 16, 16, 4);
  h[20] = 1;
  h[22] = static_cast<uint8_t>(channels);
  WriteLe(h, 24, rate, 4);
  // At 8 bits a sample, a frame has as many bytes as there are channels, so bytes per second are
  // rate * channels.
  WriteLe(h, 28, rate * channels, 4);
  h[32] = static_cast<uint8_t>(channels);
  h[34] = 8;
  std::copy(tags.begin() + 12, tags.begin() + 16, h.begin() + 36);
  WriteLe(h, 40, data_size.value_or(static_cast<uint32_t>(samples.size())), 4);
  std::string file(h.begin(), h.end());
  file.append(samples.begin(), samples.end());
  return file;
}

TEST(WaveHeader, TagsAreCheckedInUpperCaseAndNothingElse) {
  struct Case {
    std::string tags;
    bool ok;
  } cases[] = {{"RIFFWAVEfmt data", true},  {"riffwaveFMT DATA", true},
               {"RIFXWAVEfmt data", false}, {"RIFFWAVEfmt_data", false},
               {"RIFFAVI fmt data", false}, {"RIFFWAVEfmt LIST", false}};
  for (const Case& c : cases) {
    const std::string f = WaveFile(1, 11025, {1, 2, 3}, std::nullopt, c.tags);
    WaveHeader h;
    EXPECT_EQ(ParseWaveHeader(reinterpret_cast<const uint8_t*>(f.data()), f.size(), h), c.ok)
        << c.tags;
  }
  // A format chunk of 18 bytes whose size says 16 moves the data tag: refused.
  std::string f = WaveFile(1, 11025, {1, 2, 3});
  // The format chunk still says 16, so the next chunk is looked for at byte 36, two bytes before
  // the data tag. The tag read there is two zeros and "da", and the length starts with "ta", which
  // makes 221556, far past the file's end.
  f.insert(36, "\0\0", 2);
  WaveHeader h;
  EXPECT_FALSE(ParseWaveHeader(reinterpret_cast<const uint8_t*>(f.data()), f.size(), h));
  // A file shorter than the header.
  EXPECT_FALSE(ParseWaveHeader(reinterpret_cast<const uint8_t*>(f.data()), 30, h));
}

// A WAV as common tools write it: the canonical header with chunks put in before the data.
// `before_fmt` goes between the WAVE tag and the format chunk, `after_fmt` after it; the format
// chunk is `fmt_extra` bytes longer than 16.
std::string ChunkedWaveFile(const std::vector<uint8_t>& samples, const std::string& before_fmt,
                            const std::string& after_fmt, int fmt_extra = 0) {
  // The plain file is cut at its seams: 12 bytes up to the WAVE tag, 24 of format chunk (8 of tag
  // and length, 16 of body), and the data chunk from byte 36. The RIFF length is not raised for
  // what is put in, so these files parse only if that length is not held against them.
  const std::string plain = WaveFile(1, 11025, samples);
  std::string fmt = plain.substr(12, 24) + std::string(static_cast<size_t>(fmt_extra), '\0');
  fmt[4] = static_cast<char>(16 + fmt_extra);
  return plain.substr(0, 12) + before_fmt + fmt + after_fmt + plain.substr(36);
}

// The length field counts the body alone. A body of odd length is followed by a zero byte that the
// length leaves out, and a reader must step over it to find the next tag.
std::string Chunk(const std::string& tag, const std::string& body) {
  std::string c = tag;
  for (int i = 0; i < 4; ++i) c += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  return c + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

TEST(WaveHeader, ChunksBeforeTheDataArePassedOver) {
  const std::vector<uint8_t> samples = {10, 20, 30, 40, 50};
  // The explicit lengths here are needed because the strings hold zero bytes. This body of 26
  // makes a chunk of 8 + 26 = 34 bytes; `fact` and `odd` come to 12 each.
  const std::string list = Chunk("LIST", std::string("INFOISFT\x0e\0\0\0Lavf58.76.100\0\0", 26));
  const std::string fact = Chunk("fact", std::string("\x05\0\0\0", 4));
  const std::string odd = Chunk("junk", "abc");  // three bytes and a pad byte
  struct Case {
    const char* name;
    std::string file;
    uint32_t data_offset;  // 0: refused
  };
  // Each offset is the plain 44 plus what was put in before the samples: a longer format chunk
  // adds 2, a fact chunk 12, a LIST 34. In the last case the LIST length at byte 40 becomes
  // 0xffffffff, which would wrap if added to a 32-bit position.
  const Case cases[] = {
      {"LIST before the data", ChunkedWaveFile(samples, "", list), 44 + 34},
      {"fact after an 18-byte format chunk", ChunkedWaveFile(samples, "", fact, 2), 44 + 2 + 12},
      {"a chunk of odd length and its pad byte", ChunkedWaveFile(samples, odd, list), 44 + 12 + 34},
      {"LIST before the format chunk", ChunkedWaveFile(samples, list, ""), 44 + 34},
      {"data before the format chunk",
       WaveFile(1, 11025, {}).substr(0, 12) + Chunk("data", "abcd") +
           WaveFile(1, 11025, {}).substr(12, 24),
       0},
      {"a format chunk of 14 bytes",
       ChunkedWaveFile(samples, "", list).replace(16, 1, "\x0e").replace(36, 2, ""), 0},
      {"a chunk length that runs past the file",
       ChunkedWaveFile(samples, "", list).replace(40, 4, "\xff\xff\xff\xff"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveHeader h;
    const bool ok =
        ParseWaveHeader(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), h);
    ASSERT_EQ(ok, c.data_offset != 0);
    if (!ok) continue;
    EXPECT_EQ(h.data_offset, c.data_offset);
    EXPECT_EQ(h.data_size, samples.size());
    EXPECT_EQ(h.rate_hz, 11025u);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(c.file.substr(h.data_offset), std::string(samples.begin(), samples.end()));
    EXPECT_EQ(PlayableWaveBytes(h, c.file.size()), samples.size());
    // Two bytes off the file's end take two off the playable count, 5 to 3, while the header still
    // claims 5.
    EXPECT_EQ(PlayableWaveBytes(h, c.file.size() - 2), samples.size() - 2);
  }
}

TEST(WaveHeader, PlayableBytesStopAtTheFilesEnd) {
  const std::string f = WaveFile(2, 22050, std::vector<uint8_t>(100, 1), 5000);
  WaveHeader h;
  ASSERT_TRUE(ParseWaveHeader(reinterpret_cast<const uint8_t*>(f.data()), f.size(), h));
  EXPECT_EQ(h.channels, 2);
  EXPECT_EQ(h.rate_hz, 22050u);
  // The file has 144 bytes, so 100 follow the header although 5000 are claimed. With 10000 bytes
  // the claim is the smaller number and wins. A size of 20 ends before the data starts and must
  // give 0, not a wrapped difference.
  EXPECT_EQ(PlayableWaveBytes(h, f.size()), 100u);
  EXPECT_EQ(PlayableWaveBytes(h, 10000), 5000u);
  EXPECT_EQ(PlayableWaveBytes(h, 20), 0u);
}

// 1 means the settings will do; 0, -1 and -2 each lead to their own message in the next test. The
// cases hold the player to its own way of reading, not to a tidy rule: "220 D1" passes without its
// letter, "ACB D1" fails where "A2 D1" and "ACB0 D1" pass, and a missing D is no fault though D8
// and D12 are.
TEST(WaveSettings, TheSettingsStringAsTheWavPlayerReadsIt) {
  struct Case {
    std::string settings;
    int result;
  } cases[] = {{"A220 I7 D1", 1}, {"", 0},        {"A000 I7 D1", 0},
               {"ACB D1", -1},    {"ACB0 D1", 1}, {"A220 I7 D8", -2},
               {"A220 D12", -2},  {"220 D1", 1},  {"I7 D1", 0},
               {"A240 I5", 1},    {"A2 D1", 1},   {"AXYZ D1", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CheckWaveSettings(c.settings), c.result) << c.settings;
  }
}

TEST_F(CardFixture, SettingsFaultsPrintTheirMessageAndEndTheProgram) {
  // The file is there and good, so only the settings can end the program.
  testing::WriteTextFile("glass.WAV", WaveFile(1, 11025, std::vector<uint8_t>(100, 200)));
  struct Case {
    std::string blaster;
    std::string message;
  } cases[] = {{"", "No BLASTER Environment Variable Set!"},
               {"a000 d1", "No BLASTER Environment Variable Set!"},
               {"acb d1", "No Port Base Address Given!"},
               {"a220 i7 d9", "Bad DMA Channel specified!"}};
  for (const Case& c : cases) {
    // A fresh host for each case, so its text holds that case's message alone. The lower-case
    // settings must be read like upper-case ones.
    HeadlessHost h;
    h.conditions.env["BLASTER"] = c.blaster;
    Machine mm(h);
    EXPECT_THROW(PlayWaveFile(mm, "glass"), ProgramEnd) << c.blaster;
    EXPECT_EQ(h.text_lines(), std::vector<std::string>{c.message}) << c.blaster;
  }
}

TEST_F(CardFixture, ACardThatDoesNotResetEndsTheProgram) {
  testing::WriteTextFile("glass.WAV", WaveFile(1, 11025, std::vector<uint8_t>(100, 200)));
  host.conditions.card = false;
  EXPECT_THROW(PlayWaveFile(m, "glass"), ProgramEnd);
  EXPECT_EQ(host.text_lines(), std::vector<std::string>{"SoundBlaster Card Would Not Reset!"});
  // The reset pulse and the wait for an answer, then the message stays five seconds.
  EXPECT_EQ(host.NowMicros(), 1100000 + 5000000);
}

TEST_F(CardFixture, ABadOrShortHeaderEndsTheProgram) {
  // Bytes missing from a short file read as 0, so a file that ends inside the data tag fails.
  const std::string good = WaveFile(1, 11025, std::vector<uint8_t>(100, 200));
  // A wrong data tag, a file cut two bytes into that tag (it starts at byte 36), and a file of no
  // bytes.
  for (const std::string& file : {WaveFile(1, 11025, {1, 2}, std::nullopt, "RIFFWAVEfmt junk"),
                                  good.substr(0, 38), std::string()}) {
    SCOPED_TRACE(file.size());
    HeadlessHost h;
    h.conditions.env["BLASTER"] = kUsualBlaster;
    Machine mm(h);
    h.Attach(mm);
    testing::WriteTextFile("crime.WAV", file);
    EXPECT_THROW(PlayWaveFile(mm, "crime"), ProgramEnd);
    EXPECT_EQ(h.text_lines(), std::vector<std::string>{"Bad Wave File Format"});
  }
}

TEST_F(CardFixture, AFileThatIsMissingOrCannotBeReadIsSkipped) {
  // A directory and a pipe are refused when opened; our own memory, read at address 0, gives a
  // read error from a file that opens.
  ASSERT_EQ(::mkdir("glass.WAV", 0700), 0);
  // Opening a pipe to read normally waits until something writes to it, so the player has to turn
  // it away without that wait or the test would hang.
  ASSERT_EQ(::mkfifo("chicken.WAV", 0600), 0);
  ASSERT_EQ(::symlink("/proc/self/mem", "foghorn.WAV"), 0);
  for (const char* name : {"applaud", "glass", "chicken", "foghorn"}) {
    SCOPED_TRACE(name);
    // Taken again for each name because the clock runs on. The reset's 0.1 s passes even when the
    // file cannot be had, so the card is reset for a skipped effect too.
    const int64_t start = host.NowMicros();
    PlayWaveFile(m, name);
    EXPECT_TRUE(host.text_lines().empty());
    EXPECT_EQ(host.NowMicros() - start, 100000);  // only the card's reset
  }
  host.WaitUntil(host.NowMicros() + 300000);
  EXPECT_TRUE(SoundingRuns(Heard()).empty());
  EXPECT_TRUE(testing::LoggedEvents(host, "wav ").empty());
}

TEST_F(CardFixture, TheExtensionIsAddedUnlessThereInAnyCase) {
  testing::WriteTextFile("boing.wav", WaveFile(1, 11025, std::vector<uint8_t>(1103, 200)));
  testing::WriteTextFile("zing.wav.WAV", WaveFile(1, 11025, std::vector<uint8_t>(1103, 200)));
  PlayWaveFile(m, "boing");
  PlayWaveFile(m, "BOING.Wav");
  PlayWaveFile(m, "zing.wav");  // already ends in .WAV, so zing.wav.WAV is not opened
  // The log shows the name as it was built: .WAV is added to "boing", while "BOING.Wav" stays as
  // given. Both find boing.wav, so case does not matter on disk either.
  EXPECT_EQ(testing::LoggedEvents(host, "wav "),
            (std::vector<std::string>{"wav boing.WAV", "wav BOING.Wav"}));
}

TEST_F(CardFixture, WavePlaysAtItsRateAndReturnsWhenPlayed) {
  // 1.5 s at 22050 Hz: three blocks of the player's 16384 bytes.
  std::vector<uint8_t> samples(33075);
  // Eleven samples to each side make a period of 22, about 1002 Hz at 22050 Hz.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 11) % 2 ? 60 : 196;
  testing::WriteTextFile("fanfare.WAV", WaveFile(1, 22050, samples));
  PlayWaveFile(m, "fanfare");
  // The reset's 0.1 s and the sound's full 1.5 s have passed by the time the call returns.
  EXPECT_EQ(host.NowMicros(), 100000 + 1500000);
  host.WaitUntil(2000000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard, 4);
  // One run means no gap can be heard where one block gives way to the next.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].begin), 0.1 * testing::kRate, 2);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 1.5 * testing::kRate, 4);
  EXPECT_NEAR(FrequencyHz(heard, runs[0]), 22050 / 22.0, 3);
}

TEST_F(CardFixture, StereoWaveKeepsItsSides) {
  std::vector<uint8_t> samples;
  // 11025 frames of two bytes last one second. If the bytes were played as mono samples, it would
  // take two.
  for (int i = 0; i < 11025; ++i) {
    samples.push_back(228);  // left above the middle
    samples.push_back(28);   // right below it
  }
  testing::WriteTextFile("uhoh.WAV", WaveFile(2, 11025, samples));
  PlayWaveFile(m, "uhoh");
  EXPECT_EQ(host.NowMicros(), 100000 + 1000000);
  const auto left = LeftChannel(host.audio_samples());
  const auto right = RightChannel(host.audio_samples());
  // 0.6 s is the middle of the sound, which runs from 0.1 s to 1.1 s.
  const size_t mid = static_cast<size_t>(0.6 * testing::kRate);
  // 228 lies 100 above the middle of 128 and 28 lies 100 below it; each step of an 8-bit sample is
  // 64 in the output.
  EXPECT_EQ(left[mid], 100 * 64);
  EXPECT_EQ(right[mid], -100 * 64);
}

TEST_F(CardFixture, AWaveLongerThanItsFilePlaysWhatThereIs) {
  testing::WriteTextFile("whizz1.WAV",
                         WaveFile(1, 11025, std::vector<uint8_t>(4410, 200), 1000000));
  PlayWaveFile(m, "whizz1");
  // The 4410 bytes present last 0.4 s at 11025 Hz; the million claimed would take about 90 s.
  EXPECT_EQ(host.NowMicros(), 100000 + 400000);
}

TEST_F(CardFixture, AWaveWithOtherChunksBeforeItsDataPlaysItsSamplesOnly) {
  // A second of a square wave after a LIST chunk of loud bytes that must not be heard.
  std::vector<uint8_t> samples(11025);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 5) % 2 ? 100 : 156;
  testing::WriteTextFile("gameon.WAV",
                         ChunkedWaveFile(samples, "", Chunk("LIST", std::string(4000, '\xff'))));
  PlayWaveFile(m, "gameon");
  EXPECT_EQ(host.NowMicros(), 100000 + 1000000);
  EXPECT_TRUE(host.text_lines().empty());
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard, 4);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 1.0 * testing::kRate, 4);
  int loudest = 0;
  for (int v : heard) loudest = std::max(loudest, std::abs(v));
  // The samples stay 28 from the middle, 1792 in the output, with one step of 64 to spare. The
  // LIST bytes of 255 would reach 127 * 64 = 8128.
  EXPECT_LE(loudest, 28 * 64 + 64);
}

TEST_F(CardFixture, AnEffectFarLongerThanAnyTheGameHasIsLeftOut) {
  // A 2 GB file with a good header (sparse, so it takes no room), 31 s at 11025 Hz, and 4 MiB
  // and a byte at the fastest rate; 29 s plays.
  std::string header = WaveFile(1, 11025, {}, 0x7fff0000u);
  testing::WriteTextFile("fanfare.WAV", header);
  ASSERT_EQ(::truncate("fanfare.WAV", off_t{2} << 30), 0);
  testing::WriteTextFile("uhoh.WAV", WaveFile(1, 11025, std::vector<uint8_t>(31 * 11025, 150)));
  // At 2^30 Hz these bytes last only about 4 ms, so it is the size in bytes that has to rule this
  // file out, not the playing time.
  testing::WriteTextFile("crime.WAV",
                         WaveFile(1, 1u << 30, std::vector<uint8_t>((4u << 20) + 1, 150)));
  testing::WriteTextFile("yay.WAV", WaveFile(1, 11025, std::vector<uint8_t>(29 * 11025, 150)));
  int64_t start = host.NowMicros();
  for (const char* name : {"fanfare", "uhoh", "crime"}) {
    SCOPED_TRACE(name);
    // The host's clock does not show real work, so real time is measured as well: reading the 2 GB
    // through before refusing it would be likely to take too long.
    const auto real_start = std::chrono::steady_clock::now();
    PlayWaveFile(m, name);
    EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(1));
    EXPECT_EQ(host.NowMicros() - start, 100000);  // only the card's reset
    EXPECT_TRUE(host.text_lines().empty());
    start = host.NowMicros();
  }
  EXPECT_TRUE(testing::LoggedEvents(host, "wav ").empty());
  PlayWaveFile(m, "yay");
  // 29 s plays in full where 31 s was left out, so the limit on playing time lies between them.
  EXPECT_EQ(host.NowMicros() - start, 100000 + 29000000);
}

// Rates of 1 and 0 are raised to 3906 Hz, the same as a time constant of 0 gives, so 3906 samples
// last one second. Unraised, the first would take over an hour and the second would mean dividing
// by 0.
TEST_F(CardFixture, AWaveSlowerThanTheCardPlaysAtItsSlowestRate) {
  testing::WriteTextFile("crime.WAV", WaveFile(1, 1, std::vector<uint8_t>(3906, 200)));
  testing::WriteTextFile("gameend.WAV", WaveFile(1, 0, std::vector<uint8_t>(3906, 200)));
  PlayWaveFile(m, "crime");
  EXPECT_EQ(host.NowMicros(), 100000 + 1000000);
  PlayWaveFile(m, "gameend");
  EXPECT_EQ(host.NowMicros(), 2 * (100000 + 1000000));
}

TEST_F(CardFixture, TheWavPlayersResetCutsOffABankSound) {
  testing::WriteTextFile("gameon.WAV", WaveFile(1, 11025, std::vector<uint8_t>(1103, 200)));
  PlayBankSound(m, Square(8000, 4), 8000, 0);  // a second long
  host.WaitUntil(50000);
  PlayWaveFile(m, "gameon");
  host.WaitUntil(1500000);
  const auto runs = SoundingRuns(Heard(), 10);
  // The bank sound stops at 0.05 s and the reset takes 0.1 s, so silence parts the two runs. Left
  // alone, the bank sound would have gone on to 1 s, under the effect.
  ASSERT_EQ(runs.size(), 2u);  // the cut bank sound, then the effect after the reset
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 0.05 * testing::kRate, 10);
}

TEST_F(CardFixture, DetectionAndSettings) {
  EXPECT_NE(DetectSoundCard(m), 0);
  SetSoundPort(m, 0x240);
  SetSoundIrq(m, 5);
  SetSoundDma(m, 3);
  // Refused without a fault: the channel set just before stays, as the check for 3 below shows.
  SetSoundDma(m, 2);  // not a channel the card takes
  EXPECT_EQ(m.audio.card.port, 0x240);
  EXPECT_EQ(m.audio.card.irq, 5);
  EXPECT_EQ(m.audio.card.dma, 3);
  HeadlessHost no_card;
  no_card.conditions.card = false;
  Machine other(no_card);
  EXPECT_EQ(DetectSoundCard(other), 0);
}

}  // namespace
}  // namespace zz
