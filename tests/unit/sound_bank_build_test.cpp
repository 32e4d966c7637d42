// Making the game's sound bank: recipes into WAVs with wave-synth, WAVs into a bank with
// bank-build, and the bank read back as the game reads dots.pow.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sound/adpcm.h"
#include "sound/bank_file.h"
#include "sound/toolbox.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ReadTextFile;
using testing::WriteTextFile;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs zigzaggo-tool in the current directory.
ToolRun RunTool(const std::string& args) {
  const std::string tool = std::string(ZZ_BIN_DIR) + "/zigzaggo-tool";
  EXPECT_TRUE(std::filesystem::exists(tool)) << tool;
  const int raw = std::system((tool + " " + args + " >out.txt 2>err.txt").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile("out.txt"), ReadTextFile("err.txt")};
}

Bytes ReadBytes(const std::string& name) {
  const std::string text = ReadTextFile(name);
  return Bytes(text.begin(), text.end());
}

void Put(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

struct WaveSpec {
  uint32_t rate_hz = 11025;
  uint16_t format = 1;
  uint16_t channels = 1;
  uint16_t bits = 8;
  bool list_chunk = false;  // a chunk the reader must step over before the samples
  bool cut = false;         // the data chunk says more than the file holds
};

std::string WaveFile(const WaveSpec& w, const Bytes& samples) {
  std::string f = "RIFF";
  Put(f, 0, 4);
  f += "WAVEfmt ";
  Put(f, 16, 4);
  Put(f, w.format, 2);
  Put(f, w.channels, 2);
  Put(f, w.rate_hz, 4);
  Put(f, w.rate_hz * w.channels * w.bits / 8, 4);
  Put(f, w.channels * w.bits / 8, 2);
  Put(f, w.bits, 2);
  if (w.list_chunk) {
    f += "LIST";
    Put(f, 5, 4);
    f += std::string("INFOx\0", 6);  // odd size, padded to even
  }
  f += "data";
  Put(f, static_cast<uint32_t>(samples.size() + (w.cut ? 10 : 0)), 4);
  f.append(samples.begin(), samples.end());
  return f;
}

Bytes Ramp(size_t n) {
  Bytes s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return s;
}

// The samples after a canonical 44-byte header, once the header has passed the game's check.
Bytes WaveSamples(const std::string& name) {
  const Bytes file = ReadBytes(name);
  WaveHeader header;
  EXPECT_TRUE(ParseWaveHeader(file.data(), file.size(), header)) << name;
  EXPECT_EQ(header.channels, 1);
  EXPECT_EQ(header.bits, 8);
  EXPECT_EQ(header.data_size + kWaveHeaderSize, file.size());
  if (file.size() < kWaveHeaderSize) return {};
  return Bytes(file.begin() + kWaveHeaderSize, file.end());
}

int Peak(const Bytes& samples) {
  int peak = 0;
  for (uint8_t s : samples) peak = std::max(peak, std::abs(s - 128));
  return peak;
}

// Crossings of the middle line.
int Crossings(const Bytes& s) {
  int crossings = 0;
  int last = 0;
  for (uint8_t v : s) {
    if (v == 128) continue;
    const int sign = v > 128 ? 1 : -1;
    if (last != 0 && sign != last) ++crossings;
    last = sign;
  }
  return crossings;
}

TEST(BankFile, RatesGoToTheNearestTimeConstant) {
  struct Case {
    int asked_hz, time_constant, played_hz;
  } cases[] = {{8000, 131, 8000},   {10000, 156, 10000}, {11025, 165, 10989},
               {16000, 193, 15873}, {22050, 211, 22222}, {22222, 211, 22222},
               {4000, 6, 4000},     {3906, 0, 3906},     {3950, 3, 3952}};
  for (const Case& c : cases) {
    EXPECT_EQ(NearestTimeConstant(c.asked_hz), c.time_constant) << c.asked_hz;
    EXPECT_EQ(BankSoundRate(c.time_constant), c.played_hz) << c.asked_hz;
  }
  for (int refused : {0, 3905, 22223, 44100, -8000}) {
    EXPECT_EQ(NearestTimeConstant(refused), -1) << refused;
  }
}

TEST(BankFile, WrittenBanksReadBackAsTheGameReadsThem) {
  std::vector<BankRecord> records(4);
  records[0] = {"click", 0, 165, Ramp(551)};
  records[1] = {"longest", 0, 0, Ramp(kMaxBankSoundLength)};
  records[2] = {"a-name-past-eight", 1, 211, EncodeAdpcm(AdpcmCoding::k4Bit, Ramp(99))};
  records[3] = {"", 7, 131, Ramp(1)};
  std::string error;
  const Bytes bank = WriteBank(records, error);
  ASSERT_FALSE(bank.empty()) << error;
  for (size_t n = 1; n <= records.size(); ++n) {
    SCOPED_TRACE(n);
    const BankSound s = ParseBankSound(bank.data(), bank.size(), static_cast<int>(n), 1 << 20);
    EXPECT_EQ(s.data, records[n - 1].data);
    EXPECT_EQ(s.packing, records[n - 1].packing);
    EXPECT_EQ(s.rate_hz, BankSoundRate(records[n - 1].time_constant));
  }
  // The slots past the last sound have no entry.
  for (int n : {5, 32})
    EXPECT_TRUE(ParseBankSound(bank.data(), bank.size(), n, 1 << 20).data.empty());
  // The record's unread first bytes hold the name, cut to 8.
  const uint32_t third = bank[15] | bank[16] << 8 | bank[17] << 16 | bank[18] << 24;
  EXPECT_EQ(std::string(bank.begin() + third, bank.begin() + third + 8), "a-name-p");
}

TEST(BankFile, BanksTheGameCouldNotReadAreRefused) {
  struct Case {
    const char* what;
    std::vector<BankRecord> records;
    const char* error;
  };
  const Case cases[] = {
      {"none", {}, "at least one sound"},
      {"33 sounds", std::vector<BankRecord>(33, {"s", 0, 165, Ramp(8)}), "at most 32 sounds"},
      {"too long", {{"s", 0, 165, Ramp(kMaxBankSoundLength + 1)}}, "at most 32738"},
      {"too fast", {{"s", 0, 212, Ramp(8)}}, "time constant 212"},
      {"no time constant", {{"s", 0, -1, Ramp(8)}}, "time constant -1"},
      {"packing", {{"s", 256, 165, Ramp(8)}}, "packing code 256"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(WriteBank(c.records, error).empty()) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WaveSynth, RecipesMakeTheSoundsTheySay) {
  testing::ScratchDir dir;
  struct Case {
    const char* recipe;
    size_t samples;
    int peak_low, peak_high;  // of 127
    int crossings_low, crossings_high;
  } cases[] = {
      // 1000 Hz for 0.1 s at 8000 samples a second: 100 periods, 200 crossings.
      {"rate 8000\ntone 1000 100 volume 50\n", 800, 60, 64, 198, 200},
      // The default rate and volume; silence is the middle line.
      {"tone 500 100\nsilence 100 # a pause\n", 2205, 36, 39, 98, 100},
      // A glide from 2000 down to 500 Hz lies between the two.
      {"rate 10000\ntone 2000 200 to 500 volume 40\n", 2000, 48, 52, 350, 700},
      // Two tones placed at the same moment mix.
      {"rate 8000\ntone 400 50 volume 20\ntone 400 50 volume 20 at 0\n", 400, 49, 52, 38, 40},
      // A half-life of 10 ms leaves an eighth after 30 ms.
      // A square wave stands at its volume all through.
      {"rate 8000\ntone 250 40 volume 50 wave square attack 0 release 0\n", 320, 63, 64, 19, 20},
      // Notes by name, a rest between: 44 periods of A4 in 0.1 s, then 88 of A5.
      {"rate 8000\nnotes 100 A4 r A5 volume 50 attack 0 release 0\n", 2400, 60, 64, 262, 266},
      // A note twice as long, and a note written in Hz.
      {"rate 8000\nnotes 50 A4*2\ntone 440 100 at 100\n", 1600, 36, 39, 174, 178},
      // The whole sound brought to its peak.
      {"rate 8000\ntone 1000 100 volume 10\npeak 50\n", 800, 63, 64, 198, 200},
      // A sound three times, 50 ms apart: three times 20 periods.
      {"rate 8000\ntone 1000 20 volume 50 repeat 3 50\n", 960, 60, 64, 117, 120},
      // A low-pass filter all but stops a tone far above it; a high-pass one lets it by.
      {"rate 8000\ntone 3000 200 volume 50 lowpass 300 attack 20 release 20\n", 1600, 0, 3, 0,
       1200},
      {"rate 8000\ntone 3000 200 volume 50 highpass 300 attack 20 release 20\n", 1600, 55, 64, 1190,
       1200},
      // Vibrato moves the pitch around its middle: about as many crossings as without.
      {"rate 8000\ntone 500 200 volume 40 vibrato 10 100\n", 1600, 48, 52, 195, 205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    WriteTextFile("r.txt", c.recipe);
    const ToolRun run = RunTool("wave-synth r.txt r.wav");
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes s = WaveSamples("r.wav");
    EXPECT_EQ(s.size(), c.samples);
    EXPECT_GE(Peak(s), c.peak_low);
    EXPECT_LE(Peak(s), c.peak_high);
    EXPECT_GE(Crossings(s), c.crossings_low);
    EXPECT_LE(Crossings(s), c.crossings_high);
  }
}

TEST(WaveSynth, TheDecayAndTheTrailingSilenceAreWhereTheRecipeSaysAndNoiseRepeats) {
  testing::ScratchDir dir;
  WriteTextFile("r.txt",
                "rate 8000\ntone 250 40 volume 80 attack 0 release 0 decay 10\nsilence 10\n"
                "noise 20 volume 30 at 60\n");
  ASSERT_EQ(RunTool("wave-synth r.txt a.wav").status, 0);
  ASSERT_EQ(RunTool("wave-synth r.txt b.wav").status, 0);
  const Bytes s = WaveSamples("a.wav");
  ASSERT_EQ(s.size(), 640u);
  // First 10 ms near full volume, the 30-40 ms stretch at an eighth of it.
  EXPECT_GE(Peak(Bytes(s.begin(), s.begin() + 80)), 93);
  EXPECT_LE(Peak(Bytes(s.begin() + 240, s.begin() + 320)), 14);
  EXPECT_EQ(Peak(Bytes(s.begin() + 320, s.begin() + 480)), 0);
  EXPECT_GE(Peak(Bytes(s.begin() + 480, s.end())), 25);
  EXPECT_EQ(ReadBytes("a.wav"), ReadBytes("b.wav"));
}

// A recipe can take a recorded sound (a voice), found from the recipe's own folder: brought to
// the recipe's rate and levelled to its volume.
TEST(WaveSynth, ASampleIsResampledAndLevelled) {
  testing::ScratchDir dir;
  std::filesystem::create_directories("fx");
  WriteTextFile("voice.wav", WaveFile({}, Bytes{128, 148, 128, 108, 128, 148, 128, 108}));
  WriteTextFile("fx/r.txt", "rate 22050\nsample ../voice.wav volume 50\n");
  ASSERT_EQ(RunTool("wave-synth fx/r.txt r.wav").status, 0) << ReadTextFile("err.txt");
  const Bytes s = WaveSamples("r.wav");
  EXPECT_EQ(s.size(), 15u);  // twice the rate: a sample between each two
  EXPECT_EQ(Peak(s), 64);
  EXPECT_EQ(s[1], 128 + 32);  // half way from 128 up to the first peak
  WriteTextFile("fx/bad.txt", "sample missing.wav\n");
  EXPECT_EQ(RunTool("wave-synth fx/bad.txt r.wav").status, 1);
  EXPECT_NE(ReadTextFile("err.txt").find("line 1: cannot read fx/missing.wav"), std::string::npos)
      << ReadTextFile("err.txt");
}

TEST(WaveSynth, BadRecipesAreRefusedWithTheirLine) {
  testing::ScratchDir dir;
  struct Case {
    const char* recipe;
    const char* message;
  } cases[] = {
      {"# only a comment\n\n", "the recipe has no tone or noise, so it makes no sound"},
      {"silence 50\n", "the recipe has no tone or noise, so it makes no sound"},
      {"tone 440 100\nbeep 3\n", "line 2: unknown command \"beep\""},
      {"tone 440\n", "line 1: tone needs a length in ms"},
      {"tone\n", "line 1: tone needs a pitch in Hz"},
      {"tone 440 abc\n", "line 1: a length in ms must be a number from 1 to 10000, not \"abc\""},
      {"tone 440 100 to\n", "line 1: tone needs a pitch in Hz"},
      {"tone 6000 100\n", "line 1: a pitch in Hz must be a number from 20 to 5512.5"},
      {"rate 8000\ntone 4001 100\n", "line 2: a pitch in Hz must be a number from 20 to 4000"},
      {"tone 10 100\n", "line 1: a pitch in Hz must be"},
      {"tone 440 100 volume 101\n", "line 1: a volume in percent must be a number from 0 to 100"},
      {"tone 440 100 loud 3\n", "line 1: unknown option \"loud\" for tone"},
      {"tone 440 100 wave zigzag\n",
       "line 1: wave must be sine, square, triangle or saw, not \"zigzag\""},
      {"noise 100 to 300\n", "line 1: unknown option \"to\" for noise"},
      {"noise 100 wave square\n", "line 1: unknown option \"wave\" for noise"},
      {"tone 440 100 decay 0\n", "line 1: a half-life in ms must be"},
      {"tone 440 100\nrate 8000\n", "line 2: rate must come before the first sound"},
      {"rate 3000\ntone 440 100\n", "line 1: a rate in Hz must be a number from 4000 to 44100"},
      {"rate 8000 fast\n", "line 1: unexpected \"fast\" after rate"},
      {"silence 9000\ntone 440 1001\n", "line 2: the sound would last 10001 ms"},
      {"tone 440 100 at 9950\n", "line 1: the sound would last 10050 ms"},
      {"tone 440 nan\n", "line 1: a length in ms must be a number from 1 to 10000, not \"nan\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    WriteTextFile("r.txt", c.recipe);
    const ToolRun run = RunTool("wave-synth r.txt r.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string("r.txt: ") + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("r.wav"));
  }
  EXPECT_EQ(RunTool("wave-synth missing.txt r.wav").status, 1);
  EXPECT_NE(ReadTextFile("err.txt").find("cannot read missing.txt"), std::string::npos);
  EXPECT_EQ(RunTool("wave-synth r.txt").status, 2);  // a wrong command line
  EXPECT_EQ(RunTool("wave-synth --help").status, 0);
  EXPECT_NE(ReadTextFile("out.txt").find("tone HZ MS [to HZ]"), std::string::npos);
}

TEST(BankBuild, EachSoundReadsBackWithItsSamplesAndNearestRate) {
  testing::ScratchDir dir;
  // Made by wave-synth at three rates, and one written by hand with a chunk to step over.
  const int rates[] = {8000, 11025, 22050};
  std::string inputs;
  for (int rate : rates) {
    const std::string name = "s" + std::to_string(rate);
    WriteTextFile(name + ".txt",
                  "rate " + std::to_string(rate) + "\ntone 700 60 to 1400 volume 45 decay 30\n");
    ASSERT_EQ(RunTool("wave-synth " + name + ".txt " + name + ".wav").status, 0);
    inputs += " " + name + ".wav";
  }
  WaveSpec hand;
  hand.rate_hz = 16000;
  hand.list_chunk = true;
  WriteTextFile("hand.wav", WaveFile(hand, Ramp(300)));
  inputs += " hand.wav";

  const ToolRun run = RunTool("bank-build bank.pow" + inputs);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sound 2: s11025.wav, 662 bytes, packing 0, time constant 165 = 10989 Hz"),
            std::string::npos)
      << run.out;
  const Bytes bank = ReadBytes("bank.pow");
  const std::vector<Bytes> expected = {WaveSamples("s8000.wav"), WaveSamples("s11025.wav"),
                                       WaveSamples("s22050.wav"), Ramp(300)};
  const int played_hz[] = {8000, 10989, 22222, 15873};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const BankSound s = ParseBankSound(bank.data(), bank.size(), n, 1 << 20);
    EXPECT_EQ(s.data, expected[n - 1]);
    EXPECT_EQ(s.rate_hz, played_hz[n - 1]);
    EXPECT_EQ(s.packing, 0);
  }
  EXPECT_TRUE(ParseBankSound(bank.data(), bank.size(), 5, 1 << 20).data.empty());
}

TEST(BankBuild, PackedSoundsDecodeCloseToTheirSamples) {
  testing::ScratchDir dir;
  // Three seconds at 11025 Hz: too long for a bank sound as 8-bit samples, not once packed.
  WriteTextFile("long.txt", "tone 440 3000 to 880 volume 40\n");
  ASSERT_EQ(RunTool("wave-synth long.txt long.wav").status, 0);
  const Bytes samples = WaveSamples("long.wav");
  ASSERT_EQ(samples.size(), 33075u);
  const ToolRun plain = RunTool("bank-build bank.pow long.wav");
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("long.wav: 33075 bytes once packed; a bank sound holds at most 32738"),
            std::string::npos)
      << plain.err;

  // The coarser the coding, the further the played sound strays; on average it stays close.
  struct Case {
    int packing;
    size_t bytes;
    double mean_distance;  // from the samples, on average
    int worst_distance;
  } cases[] = {{1, 1 + 16537, 1.5, 8}, {2, 1 + 11025, 5, 40}, {3, 1 + 8269, 7, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packing);
    const ToolRun run =
        RunTool("bank-build bank.pow long.wav --packing " + std::to_string(c.packing));
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes bank = ReadBytes("bank.pow");
    const BankSound s = ParseBankSound(bank.data(), bank.size(), 1, 1 << 20);
    EXPECT_EQ(s.packing, c.packing);
    EXPECT_EQ(s.data.size(), c.bytes);
    EXPECT_EQ(s.rate_hz, 10989);
    const Bytes played = DecodeBankSamples(s.data, s.packing);
    ASSERT_GE(played.size(), samples.size());
    ASSERT_LE(played.size(), samples.size() + 3);
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const int distance = std::abs(played[i] - samples[i]);
      worst = std::max(worst, distance);
      total += distance;
    }
    EXPECT_LE(total / static_cast<double>(samples.size()), c.mean_distance);
    EXPECT_LE(worst, c.worst_distance);
  }

  // A packing of its own for one input: IN.wav:CODE.
  WriteTextFile("short.txt", "tone 440 100\n");
  ASSERT_EQ(RunTool("wave-synth short.txt short.wav").status, 0);
  ASSERT_EQ(RunTool("bank-build bank.pow short.wav long.wav:1 short.wav --packing 3").status, 0)
      << ReadTextFile("err.txt");
  const Bytes bank = ReadBytes("bank.pow");
  EXPECT_EQ(ParseBankSound(bank.data(), bank.size(), 1, 1 << 20).packing, 3);
  EXPECT_EQ(ParseBankSound(bank.data(), bank.size(), 2, 1 << 20).packing, 1);
  EXPECT_EQ(ParseBankSound(bank.data(), bank.size(), 3, 1 << 20).packing, 3);
}

TEST(BankBuild, InputsTheBankCannotHoldAreRefused) {
  testing::ScratchDir dir;
  const auto wave = [](WaveSpec w, size_t n = 100) { return WaveFile(w, Ramp(n)); };
  WaveSpec stereo, sixteen, compressed, fast, slow, cut;
  stereo.channels = 2;
  sixteen.bits = 16;
  compressed.format = 2;
  fast.rate_hz = 22223;
  slow.rate_hz = 3905;
  cut.cut = true;
  WriteTextFile("good.wav", wave({}));
  struct Case {
    std::string file;
    std::string content;
    std::string message;
  } cases[] = {
      {"stereo.wav", wave(stereo), "stereo.wav: it has 2 channels; bank sounds are mono"},
      {"16.wav", wave(sixteen), "16.wav: it has 16-bit samples; bank sounds are 8-bit unsigned"},
      {"adpcm.wav", wave(compressed), "adpcm.wav: it is not plain PCM (format 2)"},
      {"fast.wav", wave(fast), "fast.wav: its rate of 22223 Hz is outside the 3906 to 22222 Hz"},
      {"slow.wav", wave(slow), "slow.wav: its rate of 3905 Hz is outside"},
      {"empty.wav", wave({}, 0), "empty.wav: it has no samples"},
      {"cut.wav", wave(cut), "cut.wav: its \"data\" chunk runs past the end of the file"},
      {"text.wav", "just some words", "text.wav: not a RIFF WAVE file"},
      {"nodata.wav", wave({}).substr(0, 36), "nodata.wav: it has no data chunk"},
      {"nofmt.wav", std::string("RIFF\0\0\0\0WAVEdata\0\0\0\0", 20),
       "nofmt.wav: its samples come before its format chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteTextFile(c.file, c.content);
    const ToolRun run = RunTool("bank-build bank.pow good.wav " + c.file);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("bank.pow"));
  }
  std::string many;
  for (int i = 0; i < 33; ++i) many += " good.wav";
  EXPECT_EQ(RunTool("bank-build bank.pow" + many).status, 1);
  EXPECT_NE(ReadTextFile("err.txt").find("at most 32 sounds, not 33"), std::string::npos);
  EXPECT_EQ(RunTool("bank-build bank.pow" + many.substr(9)).status, 0);

  std::filesystem::remove("bank.pow");
  // A wrong command line gives 2, a bad input 1.
  const std::pair<const char*, int> refused[] = {
      {"bank.pow", 2},
      {"", 2},
      {"bank.pow good.wav --packing 4", 1},
      {"bank.pow good.wav --packing", 1},
      {"bank.pow good.wav --pack 1", 2},
      {"bank.pow missing.wav", 1},
  };
  for (const auto& [args, status] : refused) {
    EXPECT_EQ(RunTool(std::string("bank-build ") + args).status, status) << args;
    EXPECT_FALSE(ReadTextFile("err.txt").empty()) << args;
  }
  EXPECT_FALSE(std::filesystem::exists("bank.pow"));
  EXPECT_EQ(RunTool("bank-build --help").status, 0);
  EXPECT_NE(ReadTextFile("out.txt").find("--packing CODE"), std::string::npos);
}

// The bank the build puts in the game's data directory.
TEST(ShippedBank, HoldsAClickAMissAndAHintThatAreNotLoud) {
  const Bytes bank = ReadBytes(std::string(ZZ_GAME_DATA_DIR) + "/dots.pow");
  ASSERT_FALSE(bank.empty());
  struct Case {
    const char* name;
    int shortest_ms, longest_ms;
    int packing;  // the hint is kept as 4-bit ADPCM, so the game's decoder is used
  } sounds[] = {{"click", 40, 80, 0}, {"miss", 200, 300, 0}, {"hint", 250, 350, 1}};
  for (int n = 1; n <= 3; ++n) {
    const Case& c = sounds[n - 1];
    SCOPED_TRACE(c.name);
    const BankSound s = ParseBankSound(bank.data(), bank.size(), n, 1 << 20);
    ASSERT_FALSE(s.data.empty());
    ASSERT_GT(s.rate_hz, 0);
    EXPECT_LE(s.rate_hz, kBankFastestRate);
    EXPECT_EQ(s.packing, c.packing);
    const Bytes played = DecodeBankSamples(s.data, s.packing);
    const double ms = 1000.0 * static_cast<double>(played.size()) / s.rate_hz;
    EXPECT_GE(ms, c.shortest_ms);
    EXPECT_LE(ms, c.longest_ms);
    // Well below full scale, and faded out so that it ends without a pop.
    EXPECT_LE(Peak(played), 80);
    EXPECT_GE(Peak(played), 25);
    EXPECT_LE(std::abs(played.back() - 128), 4);
  }
  EXPECT_TRUE(ParseBankSound(bank.data(), bank.size(), 4, 1 << 20).data.empty());

  // The packed hint, decoded as the game decodes it, stays close to the hint its recipe makes.
  testing::ScratchDir dir;
  const std::filesystem::path recipe =
      std::filesystem::path(ZZ_TEST_DATA_DIR).parent_path().parent_path() / "assets" / "sounds" /
      "hint.txt";
  ASSERT_EQ(RunTool("wave-synth " + recipe.string() + " hint.wav").status, 0);
  const Bytes made = WaveSamples("hint.wav");
  const Bytes played =
      DecodeBankSamples(ParseBankSound(bank.data(), bank.size(), 3, 1 << 20).data, 1);
  ASSERT_GE(played.size(), made.size());
  ASSERT_LE(played.size(), made.size() + 3);
  double error = 0;
  double signal = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    error += double(played[i] - made[i]) * (played[i] - made[i]);
    signal += double(made[i] - 128) * (made[i] - 128);
  }
  EXPECT_LT(error, signal / 20);  // the coding noise at least 13 dB under the sound
}

}  // namespace
}  // namespace zz
