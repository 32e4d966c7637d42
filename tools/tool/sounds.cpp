// The sound commands: wave-synth makes a WAV from a readable recipe, bank-build packs WAVs into a
// sound bank of the kind the game reads from dots.pow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/bytes.h"
#include "sound/adpcm.h"
#include "sound/bank_file.h"
#include "sound/toolbox.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kDefaultRate = 11025;
constexpr int kSlowestRecipeRate = 4000;
constexpr int kFastestRecipeRate = 44100;
constexpr double kLongestRecipeMs = 10000;

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& out, uint32_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// ---- WAV files: 8-bit unsigned mono PCM ----

struct Wave {
  int64_t rate_hz = 0;
  Bytes samples;
};

// Reads the file's chunks in order, skipping any it does not need, until the samples.
bool ReadWave(const Bytes& file, Wave& wave, std::string& error) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint8_t* chunk = file.data() + at;
    const std::string tag(reinterpret_cast<const char*>(chunk), 4);
    const uint64_t size = ReadDword(chunk + 4);
    const size_t body = at + 8;
    if (size > file.size() - body) {
      error = "its \"" + tag + "\" chunk runs past the end of the file";
      return false;
    }
    const uint8_t* p = file.data() + body;
    if (tag == "fmt ") {
      if (size < 16) {
        error = "its format chunk is too short";
        return false;
      }
      if (ReadWord(p) != 1) {
        error = "it is not plain PCM (format " + std::to_string(ReadWord(p)) + ")";
        return false;
      }
      if (ReadWord(p + 2) != 1) {
        error = "it has " + std::to_string(ReadWord(p + 2)) + " channels; bank sounds are mono";
        return false;
      }
      if (ReadWord(p + 14) != 8) {
        error = "it has " + std::to_string(ReadWord(p + 14)) +
                "-bit samples; bank sounds are 8-bit unsigned";
        return false;
      }
      wave.rate_hz = ReadDword(p + 4);
      have_format = true;
    } else if (tag == "data") {
      if (!have_format) {
        error = "its samples come before its format chunk";
        return false;
      }
      wave.samples.assign(p, p + size);
      return true;
    }
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  error = have_format ? "it has no data chunk" : "it has no format chunk";
  return false;
}

// The canonical 44-byte header, the form the game's own WAV player reads, then the samples.
Bytes WaveFileBytes(const Wave& wave) {
  const auto size = static_cast<uint32_t>(wave.samples.size());
  const auto rate = static_cast<uint32_t>(wave.rate_hz);
  Bytes out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 36 + size);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);     // PCM
  Put16(out, 1);     // mono
  Put32(out, rate);  // samples a second
  Put32(out, rate);  // bytes a second
  Put16(out, 1);     // bytes a frame
  Put16(out, 8);     // bits a sample
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, size);
  out.insert(out.end(), wave.samples.begin(), wave.samples.end());
  return out;
}

// ---- Recipes ----

enum class Shape { kSine, kSquare, kTriangle, kNoise };

// One sound of a recipe, laid into the mix at its start.
struct Part {
  Shape shape = Shape::kSine;
  double from_hz = 0;
  double to_hz = 0;
  double start_ms = 0;
  double length_ms = 0;
  double volume = 0.3;  // peak, as a share of full scale
  double attack_ms = 2;
  double release_ms = 5;
  double half_life_ms = 0;  // 0: no decay
};

struct Recipe {
  int rate_hz = kDefaultRate;
  std::vector<Part> parts;
  double length_ms = 0;
};

bool ReadNumber(const std::string& word, double low, double high, double& value) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
  value = v;
  return true;
}

std::string Range(double low, double high) {
  std::ostringstream s;
  s << low << " to " << high;
  return s.str();
}

// Reads one line's words into the recipe; false with `error` set when the line is wrong.
bool ReadRecipeLine(const std::vector<std::string>& words, Recipe& recipe, double& cursor_ms,
                    std::string& error) {
  const std::string& command = words[0];
  size_t next = 1;
  const auto number = [&](const char* what, double low, double high, double& value) {
    if (next >= words.size()) {
      error = command + " needs " + what;
      return false;
    }
    if (!ReadNumber(words[next], low, high, value)) {
      error = std::string(what) + " must be a number from " + Range(low, high) + ", not \"" +
              words[next] + "\"";
      return false;
    }
    ++next;
    return true;
  };
  const auto nothing_after = [&] {
    if (next < words.size()) {
      error = "unexpected \"" + words[next] + "\" after " + command;
      return false;
    }
    return true;
  };

  if (command == "rate") {
    if (!recipe.parts.empty() || cursor_ms > 0) {
      error = "rate must come before the first sound";
      return false;
    }
    double hz = 0;
    if (!number("a rate in Hz", kSlowestRecipeRate, kFastestRecipeRate, hz)) return false;
    recipe.rate_hz = static_cast<int>(std::lround(hz));
    return nothing_after();
  }
  if (command == "silence") {
    double ms = 0;
    if (!number("a length in ms", 1, kLongestRecipeMs, ms) || !nothing_after()) return false;
    cursor_ms += ms;
  } else if (command == "tone" || command == "noise") {
    Part part;
    const double highest_hz = recipe.rate_hz / 2.0;
    if (command == "tone") {
      if (!number("a pitch in Hz", 20, highest_hz, part.from_hz)) return false;
      part.to_hz = part.from_hz;
    } else {
      part.shape = Shape::kNoise;
    }
    if (!number("a length in ms", 1, kLongestRecipeMs, part.length_ms)) return false;
    bool placed = false;
    while (next < words.size()) {
      const std::string option = words[next++];
      double percent = 0;
      if (option == "to" && part.shape != Shape::kNoise) {
        if (!number("a pitch in Hz", 20, highest_hz, part.to_hz)) return false;
      } else if (option == "volume") {
        if (!number("a volume in percent", 0, 100, percent)) return false;
        part.volume = percent / 100.0;
      } else if (option == "attack") {
        if (!number("an attack in ms", 0, kLongestRecipeMs, part.attack_ms)) return false;
      } else if (option == "release") {
        if (!number("a release in ms", 0, kLongestRecipeMs, part.release_ms)) return false;
      } else if (option == "decay") {
        if (!number("a half-life in ms", 0.1, kLongestRecipeMs, part.half_life_ms)) return false;
      } else if (option == "at") {
        if (!number("a start in ms", 0, kLongestRecipeMs, part.start_ms)) return false;
        placed = true;
      } else if (option == "wave" && part.shape != Shape::kNoise) {
        const std::string shape = next < words.size() ? words[next++] : "";
        if (shape == "sine") {
          part.shape = Shape::kSine;
        } else if (shape == "square") {
          part.shape = Shape::kSquare;
        } else if (shape == "triangle") {
          part.shape = Shape::kTriangle;
        } else {
          error = "wave must be sine, square or triangle, not \"" + shape + "\"";
          return false;
        }
      } else {
        error = "unknown option \"" + option + "\" for " + command;
        return false;
      }
    }
    if (!placed) part.start_ms = cursor_ms;
    cursor_ms = part.start_ms + part.length_ms;
    recipe.parts.push_back(part);
  } else {
    error = "unknown command \"" + command + "\" (rate, tone, noise or silence)";
    return false;
  }
  recipe.length_ms = std::max(recipe.length_ms, cursor_ms);
  if (recipe.length_ms > kLongestRecipeMs) {
    error = "the sound would last " + std::to_string(std::lround(recipe.length_ms)) +
            " ms; a recipe makes at most " + std::to_string(std::lround(kLongestRecipeMs));
    return false;
  }
  return true;
}

bool ReadRecipe(const std::string& text, Recipe& recipe, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  double cursor_ms = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream split(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(split),
                                   std::istream_iterator<std::string>()};
    if (words.empty()) continue;
    if (!ReadRecipeLine(words, recipe, cursor_ms, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  if (recipe.parts.empty()) {
    error = "the recipe has no tone or noise, so it makes no sound";
    return false;
  }
  return true;
}

// A fixed noise sequence, so that a recipe always makes the same file.
struct NoiseSource {
  uint32_t state = 0x2545F491u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483647.5 - 1.0;
  }
};

double Waveform(Shape shape, double phase, NoiseSource& noise) {
  switch (shape) {
    case Shape::kSine:
      return std::sin(2 * std::numbers::pi * phase);
    case Shape::kSquare:
      return phase < 0.5 ? 1.0 : -1.0;
    case Shape::kTriangle:
      return 4 * std::abs(phase - 0.5) - 1;
    case Shape::kNoise:
      break;
  }
  return noise.Next();
}

// The recipe's parts summed, clipped at full scale; `clipped` counts the samples cut.
Wave Synthesise(const Recipe& recipe, size_t& clipped) {
  const double per_ms = recipe.rate_hz / 1000.0;
  std::vector<double> mix(static_cast<size_t>(std::lround(recipe.length_ms * per_ms)), 0.0);
  NoiseSource noise;
  for (const Part& part : recipe.parts) {
    const auto first = static_cast<size_t>(std::lround(part.start_ms * per_ms));
    const auto count = static_cast<size_t>(std::lround(part.length_ms * per_ms));
    double phase = 0;
    for (size_t k = 0; k < count && first + k < mix.size(); ++k) {
      const double t_ms = static_cast<double>(k) / per_ms;
      // Glides move evenly in pitch, as a sung slide does.
      const double hz =
          part.from_hz * std::pow(part.to_hz / std::max(part.from_hz, 1.0),
                                  static_cast<double>(k) / static_cast<double>(count));
      double level = part.volume;
      if (part.attack_ms > 0) level *= std::min(1.0, t_ms / part.attack_ms);
      if (part.release_ms > 0) level *= std::min(1.0, (part.length_ms - t_ms) / part.release_ms);
      if (part.half_life_ms > 0) level *= std::exp2(-t_ms / part.half_life_ms);
      mix[first + k] += level * Waveform(part.shape, phase, noise);
      phase += hz / recipe.rate_hz;
      phase -= std::floor(phase);
    }
  }
  Wave wave;
  wave.rate_hz = recipe.rate_hz;
  clipped = 0;
  for (double v : mix) {
    if (std::abs(v) > 1.0) ++clipped;
    wave.samples.push_back(static_cast<uint8_t>(128 + std::lround(127 * std::clamp(v, -1.0, 1.0))));
  }
  return wave;
}

}  // namespace

int WaveSynth(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool wave-synth RECIPE OUT.wav\n"
      "Synthesises an 8-bit unsigned mono WAV from a text recipe, one command a line, # to the\n"
      "end of a line a comment. Sounds follow one another unless placed with `at`; placed\n"
      "sounds mix with what is there.\n"
      "  rate HZ                       samples a second, 4000 to 44100 (default 11025); before\n"
      "                                any sound\n"
      "  tone HZ MS [to HZ] [OPTIONS]  a tone of HZ for MS ms, gliding to the second HZ if given\n"
      "  noise MS [OPTIONS]            white noise for MS ms\n"
      "  silence MS                    a pause of MS ms\n"
      "Options:\n"
      "  volume PERCENT   peak loudness, 0 to 100 (default 30)\n"
      "  wave SHAPE       sine (default), square or triangle; tones only\n"
      "  attack MS        rise from silence (default 2)\n"
      "  release MS       fade out at the end (default 5)\n"
      "  decay MS         the loudness halves every MS ms (default: no decay)\n"
      "  at MS            start at MS ms from the beginning instead of after the last sound\n"
      "A recipe makes at most 10000 ms. Samples past full scale are clipped, with a warning.\n";
  if (WantsHelp(args, kHelp)) return 0;
  if (args.size() != 2) return Refuse("wave-synth needs RECIPE and OUT.wav (see --help)");
  Bytes text;
  if (!ReadFileBytes(args[0], text)) return Fail("cannot read " + args[0]);
  Recipe recipe;
  std::string error;
  if (!ReadRecipe(std::string(text.begin(), text.end()), recipe, error)) {
    return Fail(args[0] + ": " + error);
  }
  size_t clipped = 0;
  const Wave wave = Synthesise(recipe, clipped);
  if (!WriteFileBytes(args[1], WaveFileBytes(wave))) return Fail("cannot write " + args[1]);
  int peak = 0;
  for (uint8_t s : wave.samples) peak = std::max(peak, std::abs(s - 128));
  std::printf("%s: %zu samples (%ld ms) at %d Hz, peak %d%% of full scale\n", args[1].c_str(),
              wave.samples.size(), std::lround(recipe.length_ms), recipe.rate_hz,
              static_cast<int>(std::lround(peak * 100.0 / 127)));
  if (clipped > 0) {
    std::fprintf(stderr, "zigzaggo-tool: %s: %zu samples clipped at full scale\n", args[0].c_str(),
                 clipped);
  }
  return 0;
}

int BankBuild(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool bank-build OUT.pow IN1.wav [IN2.wav ...] [--packing CODE]\n"
      "Writes a sound bank of the kind the game reads from dots.pow: sound 1 from IN1.wav,\n"
      "sound 2 from IN2.wav and so on, at most 32 (the game plays 1 click, 2 miss, 3 hint).\n"
      "Each WAV must be 8-bit unsigned mono PCM at 3906 to 22222 Hz. Its rate is stored as the\n"
      "card's nearest time constant TC, and the game plays it at 1000000 / (256 - TC) Hz, as\n"
      "printed for each sound. A sound holds at most 32738 bytes once packed.\n"
      "  --packing CODE   0 8-bit samples (default), 1 4-bit ADPCM, 2 2.6-bit ADPCM,\n"
      "                   3 2-bit ADPCM\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args files;
  int packing = 0;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--packing") {
      double code = 0;
      if (k + 1 >= args.size() || !ReadNumber(args[k + 1], 0, 3, code) || code != std::floor(code))
        return Fail("--packing takes 0, 1, 2 or 3");
      packing = static_cast<int>(code);
      ++k;
    } else if (args[k].compare(0, 2, "--") == 0) {
      return Refuse("unknown option " + args[k]);
    } else {
      files.push_back(args[k]);
    }
  }
  if (files.size() < 2)
    return Refuse("bank-build needs OUT.pow and at least one IN.wav (see --help)");
  const std::string& out = files[0];
  std::vector<BankRecord> records;
  std::vector<int64_t> asked_hz;
  for (size_t n = 1; n < files.size(); ++n) {
    const std::string& in = files[n];
    Bytes bytes;
    if (!ReadFileBytes(in, bytes)) return Fail("cannot read " + in);
    Wave wave;
    std::string error;
    if (!ReadWave(bytes, wave, error)) return Fail(in + ": " + error);
    if (wave.samples.empty()) return Fail(in + ": it has no samples");
    BankRecord record;
    record.time_constant =
        wave.rate_hz > kBankFastestRate ? -1 : NearestTimeConstant(static_cast<int>(wave.rate_hz));
    if (record.time_constant < 0) {
      return Fail(in + ": its rate of " + std::to_string(wave.rate_hz) +
                  " Hz is outside the 3906 to 22222 Hz a bank sound plays at");
    }
    record.packing = packing;
    const AdpcmCoding codings[] = {AdpcmCoding::k4Bit, AdpcmCoding::k4Bit, AdpcmCoding::k26Bit,
                                   AdpcmCoding::k2Bit};
    record.data = packing == 0 ? wave.samples : EncodeAdpcm(codings[packing], wave.samples);
    if (record.data.size() > static_cast<size_t>(kMaxBankSoundLength)) {
      return Fail(in + ": " + std::to_string(record.data.size()) +
                  " bytes once packed; a bank sound holds at most " +
                  std::to_string(kMaxBankSoundLength));
    }
    const size_t slash = in.find_last_of('/');
    record.name = in.substr(slash == std::string::npos ? 0 : slash + 1);
    record.name = record.name.substr(0, std::min<size_t>(8, record.name.find('.')));
    records.push_back(record);
    asked_hz.push_back(wave.rate_hz);
  }
  std::string error;
  const Bytes bank = WriteBank(records, error);
  if (bank.empty()) return Fail(error);
  if (!WriteFileBytes(out, bank)) return Fail("cannot write " + out);
  for (size_t n = 0; n < records.size(); ++n) {
    const BankRecord& r = records[n];
    std::printf("sound %zu: %s, %zu bytes, packing %d, time constant %d = %d Hz (asked %ld Hz)\n",
                n + 1, files[n + 1].c_str(), r.data.size(), r.packing, r.time_constant,
                BankSoundRate(r.time_constant), static_cast<long>(asked_hz[n]));
  }
  return 0;
}

}  // namespace zz::tool
