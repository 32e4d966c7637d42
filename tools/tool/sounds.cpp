// The sound commands: wave-synth makes a WAV from a readable recipe, bank-build packs WAVs into a
// sound bank of the kind the game reads from dots.pow.
#include <algorithm>
#include <cctype>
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

// The rates are in samples a second and bound the rate command of a recipe. Together with the
// length limit they bound the mix: 10000 ms at 44100 Hz is 441000 samples.
constexpr int kDefaultRate = 11025;
constexpr int kSlowestRecipeRate = 4000;
constexpr int kFastestRecipeRate = 44100;
constexpr double kLongestRecipeMs = 10000;

// ---- WAV files: 8-bit unsigned mono PCM ----

struct Wave {
  // Wide enough for the full unsigned 32-bit rate field of a WAV header, which an int could not
  // hold; BankBuild compares it with its limit before narrowing it.
  int64_t rate_hz = 0;
  Bytes samples;
};

// Reads the file's chunks in order, skipping any it does not need, until the samples.
bool ReadWave(const Bytes& file, Wave& wave, std::string& error) {
  // The length is tested first, so the two comparisons never read past a short file. Bytes 4 to 7,
  // the length the file claims for itself, are not consulted; the chunk sizes are checked against
  // the real length instead.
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
    // The loop condition guarantees that body is at most the file's size, so this subtraction
    // cannot wrap. Comparing this way round also avoids adding an untested 32-bit size to an
    // offset.
    if (size > file.size() - body) {
      error = "its \"" + tag + "\" chunk runs past the end of the file";
      return false;
    }
    const uint8_t* p = file.data() + body;
    if (tag == "fmt ") {
      // The fields read below reach up to byte 15 of the chunk, so 16 bytes are the least that
      // will do. Longer format chunks are accepted and their extra bytes ignored.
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
      // Reading stops at the first data chunk and whatever follows it is ignored. A data chunk of
      // size 0 still counts as success with no samples, so both callers test for emptiness
      // themselves.
      wave.samples.assign(p, p + size);
      return true;
    }
    // RIFF chunks start at even distances, so an odd one is followed by a padding byte its size
    // does not count. A chunk of 5 bytes whose body starts at 20 is followed by the next header at
    // 20 + 5 + 1 = 26.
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
  // The RIFF size counts what comes after this field: 4 bytes for "WAVE", 24 for the format chunk
  // with its header and 8 for the data chunk's header make 36, then the samples.
  AppendLe(out, 36 + size, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  AppendLe(out, 16, 4);
  AppendLe(out, 1, 2);     // PCM
  AppendLe(out, 1, 2);     // mono
  AppendLe(out, rate, 4);  // samples a second
  AppendLe(out, rate, 4);  // bytes a second
  AppendLe(out, 1, 2);     // bytes a frame
  AppendLe(out, 8, 2);     // bits a sample
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  AppendLe(out, size, 4);
  out.insert(out.end(), wave.samples.begin(), wave.samples.end());
  return out;
}

// ---- Recipes ----

enum class Shape { kSine, kSquare, kTriangle, kSaw, kNoise, kSample };

// One sound of a recipe, laid into the mix at its start (and again at each repeat).
struct Part {
  // Each shape but noise and sample is drawn from a phase by Waveform. The defaults in this struct
  // are what a recipe line gets when it names no option.
  Shape shape = Shape::kSine;
  double from_hz = 0;
  double to_hz = 0;
  // Counted from the beginning of the recipe, not from the sound before.
  double start_ms = 0;
  double length_ms = 0;
  double volume = 0.3;  // peak, as a share of full scale
  double attack_ms = 2;
  double release_ms = 5;
  double half_life_ms = 0;  // 0: no decay
  double vibrato_hz = 0;
  // A hundredth of a semitone each, so 1200 are an octave.
  double vibrato_cents = 0;
  double tremolo_hz = 0;
  double tremolo_depth = 0;  // share of the loudness that comes and goes
  double lowpass_hz = 0;     // 0: no filter
  double highpass_hz = 0;
  int repeats = 1;
  // The time from one start to the next, not the gap between them: a value shorter than length_ms
  // makes the soundings overlap and add up.
  double repeat_ms = 0;
  std::vector<double> samples;  // a sample part's sound at the recipe's rate, peak 1
};

// ReadRecipeLine fills this line by line and Synthesise turns it into samples. length_ms is the
// end of the latest sound or pause so far and sets the size of the mix. folder is empty or ends in
// a slash, so a file name can simply be appended.
struct Recipe {
  int rate_hz = kDefaultRate;
  double peak = 0;  // 0: the mix as it comes; else scaled so its loudest sample is this
  std::vector<Part> parts;
  double length_ms = 0;
  std::string folder;  // where the recipe lies: sample files are found from there
};

// Stores the value only when the whole word is a number within the limits, so callers may pass a
// field that already holds its default. strtod also understands "inf" and "nan"; the finite test
// is needed because nan would slip through both range comparisons.
bool ReadNumber(const std::string& word, double low, double high, double& value) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
  value = v;
  return true;
}

// A note name, as in A4 (440 Hz), C#5 or Bb3, in equal temperament; false for anything else.
bool ReadNoteName(const std::string& word, double& hz) {
  // Semitones above C, because an octave number changes at C and not at A: A is 9 and B is 11 in
  // the same octave as the C below them.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') return false;
  int semitone = kSemitone[word[0] - 'A'];
  size_t at = 1;
  // Each sign moves the pitch by one semitone and several may follow one another, so C##4 is the
  // same as D4. Crossing an octave works out by itself: Cb4 gives -1 + 60 = 59, which is B3.
  while (at < word.size() && (word[at] == '#' || word[at] == 'b')) {
    semitone += word[at++] == '#' ? 1 : -1;
  }
  // Exactly one digit must remain, and the first comparison makes sure there is a character before
  // it is read.
  if (at + 1 != word.size() || word[at] < '0' || word[at] > '8') return false;
  // Numbers the semitones so that A4 is 9 + 12 x 5 = 69, the reference for 440 Hz. Bb3 is 11 - 1 +
  // 12 x 4 = 58, eleven semitones lower, and comes to about 233.08 Hz.
  const int midi = semitone + 12 * (word[at] - '0' + 1);
  hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

// Stream output drops needless zeros, where std::to_string would show 0.1 as 0.100000. It keeps
// six significant digits, so a limit in a message may be rounded.
std::string Range(double low, double high) {
  std::ostringstream s;
  s << low << " to " << high;
  return s.str();
}

// Used for the upper pitch limit, which has a fraction when the rate is odd: half of 11025 is
// shown as 5512.5 Hz.
std::string Hz(double hz) {
  std::ostringstream s;
  s << hz << " Hz";
  return s.str();
}

// A sample part's sound: the WAV's samples at the recipe's rate (straight lines between its
// own samples), scaled so that its loudest sample is 1.
bool ReadSampleFile(const std::string& path, int rate_hz, std::vector<double>& out,
                    std::string& error) {
  Bytes bytes;
  if (!ReadFileBytes(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  Wave wave;
  if (!ReadWave(bytes, wave, error)) {
    error = path + ": " + error;
    return false;
  }
  // Without this test the count below would subtract 1 from a size of zero, and a rate of 0 would
  // make the step zero and divide by it.
  if (wave.samples.empty() || wave.rate_hz <= 0) {
    error = path + ": it has no samples";
    return false;
  }
  const double step = static_cast<double>(wave.rate_hz) / rate_hz;
  // Counts the output positions that fall on or before the last input sample. Five samples at
  // 22050 Hz brought to 11025 Hz have a step of 2 and give floor(4 / 2) + 1 = 3, at positions 0, 2
  // and 4. Three samples taken from 11025 to 22050 Hz have a step of 0.5 and give 5.
  const auto count = static_cast<size_t>(std::floor((wave.samples.size() - 1) / step)) + 1;
  out.clear();
  double peak = 0;
  for (size_t k = 0; k < count; ++k) {
    const double at = static_cast<double>(k) * step;
    const auto i = static_cast<size_t>(at);
    const double a = wave.samples[i] - 128.0;
    // The last sample has no neighbour to draw a line to, so it is paired with itself.
    const double b = i + 1 < wave.samples.size() ? wave.samples[i + 1] - 128.0 : a;
    out.push_back(a + (b - a) * (at - static_cast<double>(i)));
    peak = std::max(peak, std::abs(out.back()));
  }
  // A file whose every byte is the middle value 128 has no peak to scale by, and the division
  // below would be by zero.
  if (peak == 0) {
    error = path + ": it is silent";
    return false;
  }
  for (double& v : out) v /= peak;
  return true;
}

// Reads one line's words into the recipe; false with `error` set when the line is wrong.
bool ReadRecipeLine(const std::vector<std::string>& words, Recipe& recipe, double& cursor_ms,
                    std::string& error) {
  const std::string& command = words[0];
  size_t next = 1;
  // Moves on only after a good number, so on failure words[next] is still the word the message
  // quotes.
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
  // Half the sample rate is the highest frequency samples can carry; a tone above it would be
  // heard as a different, lower one. At 4000 Hz the limit is 2000, so the note C7 at about 2093 Hz
  // is refused.
  const double highest_hz = recipe.rate_hz / 2.0;
  // A pitch in Hz or as a note name.
  const auto pitch = [&](double& hz) {
    // The note name is tried first and a word that is not one is then read as a number, so a
    // misspelt note gets the message about a pitch in Hz.
    if (next < words.size() && ReadNoteName(words[next], hz)) {
      if (hz < 20 || hz > highest_hz) {
        error = "the note " + words[next] + " lies outside 20 to " + Hz(highest_hz);
        return false;
      }
      ++next;
      return true;
    }
    return number("a pitch in Hz", 20, highest_hz, hz);
  };
  const auto nothing_after = [&] {
    if (next < words.size()) {
      error = "unexpected \"" + words[next] + "\" after " + command;
      return false;
    }
    return true;
  };

  if (command == "rate") {
    // Pitch limits and sample files are worked out with the rate in force when their line is read,
    // so changing it later would leave them wrong. An opening silence moves the cursor and
    // therefore also closes the door to rate.
    if (!recipe.parts.empty() || cursor_ms > 0) {
      error = "rate must come before the first sound";
      return false;
    }
    double hz = 0;
    if (!number("a rate in Hz", kSlowestRecipeRate, kFastestRecipeRate, hz)) return false;
    // Fractions are accepted as input and rounded here, since a WAV header holds whole samples a
    // second.
    recipe.rate_hz = static_cast<int>(std::lround(hz));
    return nothing_after();
  }
  if (command == "peak") {
    double percent = 0;
    if (!number("a peak in percent", 1, 100, percent) || !nothing_after()) return false;
    // Applied to the finished mix, so the line may stand anywhere in the recipe; the last one
    // given holds.
    recipe.peak = percent / 100.0;
    return true;
  }
  if (command == "silence") {
    double ms = 0;
    if (!number("a length in ms", 1, kLongestRecipeMs, ms) || !nothing_after()) return false;
    // A pause adds no part, only time. At the end of a recipe it still lengthens the result,
    // through the length_ms update further down.
    cursor_ms += ms;
  } else if (command == "tone" || command == "noise" || command == "sample" || command == "notes") {
    Part part;
    // A run of notes: each one MS long (twice as long written C5*2), r a rest.
    std::vector<std::pair<double, double>> melody;  // (Hz, lengths); 0 Hz a rest
    if (command == "tone") {
      if (!pitch(part.from_hz)) return false;
      // Equal ends mean a steady pitch; the option "to" overwrites this one later.
      part.to_hz = part.from_hz;
      if (!number("a length in ms", 1, kLongestRecipeMs, part.length_ms)) return false;
    } else if (command == "noise") {
      part.shape = Shape::kNoise;
      if (!number("a length in ms", 1, kLongestRecipeMs, part.length_ms)) return false;
    } else if (command == "sample") {
      part.shape = Shape::kSample;
      if (next >= words.size()) {
        error = "sample needs a WAV file";
        return false;
      }
      const std::string& name = words[next++];
      const std::string path = name[0] == '/' ? name : recipe.folder + name;
      if (!ReadSampleFile(path, recipe.rate_hz, part.samples, error)) return false;
      // The length follows from the resampled data, so an overlong recording is caught by the
      // total length check at the end. The fades are then switched off to leave the recording's
      // own start and end alone; attack and release options can still bring them back.
      part.length_ms = 1000.0 * static_cast<double>(part.samples.size()) / recipe.rate_hz;
      part.attack_ms = 0;
      part.release_ms = 0;
    } else {
      if (!number("a length in ms", 1, kLongestRecipeMs, part.length_ms)) return false;
      const auto is_note = [&](const std::string& word) {
        const std::string name = word.substr(0, word.find('*'));
        double hz = 0;
        return name == "r" || ReadNoteName(name, hz);
      };
      // Notes are taken until the first word that is neither a note nor r, and that word begins
      // the options. A word such as C5*99 still counts as a note, so it gets the message about
      // lengths and not one about an unknown option.
      while (next < words.size() && is_note(words[next])) {
        const std::string& word = words[next++];
        const size_t star = word.find('*');
        const std::string name = word.substr(0, star);
        double hz = 0;
        double times = 1;
        if (name != "r") ReadNoteName(name, hz);
        if (star != std::string::npos && !ReadNumber(word.substr(star + 1), 1, 16, times)) {
          error = "\"" + word + "\": a note lasts 1 to 16 times the length, as in C5*2";
          return false;
        }
        // A rest has 0 Hz and must skip the pitch limits; a real note never comes out as 0.
        if (hz != 0 && (hz < 20 || hz > highest_hz)) {
          error = "the note " + name + " lies outside 20 to " + Hz(highest_hz);
          return false;
        }
        melody.emplace_back(hz, times);
      }
      if (melody.empty()) {
        error = "notes needs a length in ms and then the notes, as in: notes 150 C5 E5 G5*2";
        return false;
      }
    }
    bool placed = false;
    double hold_ms = 0;  // notes: how long each rings on, when not just its own length
    while (next < words.size()) {
      const std::string& option = words[next++];
      // Noise has no pitch and a recording brings its own, so for them vibrato and wave fall
      // through to the unknown option message.
      const bool tonal = part.shape != Shape::kNoise && part.shape != Shape::kSample;
      double percent = 0;
      if (option == "to" && command == "tone") {
        if (!pitch(part.to_hz)) return false;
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
      } else if (option == "vibrato" && tonal) {
        if (!number("a vibrato rate in Hz", 0.1, 100, part.vibrato_hz) ||
            !number("a vibrato depth in cents", 0, 2400, part.vibrato_cents))
          return false;
      } else if (option == "tremolo") {
        if (!number("a tremolo rate in Hz", 0.1, 100, part.tremolo_hz) ||
            !number("a tremolo depth in percent", 0, 100, percent))
          return false;
        part.tremolo_depth = percent / 100.0;
      } else if (option == "lowpass") {
        // The cut-off stays 5 percent short of half the rate, because at half the rate the sine in
        // Filter becomes zero and the filter degenerates. At 11025 Hz the limit is 5236.875 Hz.
        // The highpass limit has the same reason.
        if (!number("a cut-off in Hz", 20, highest_hz * 0.95, part.lowpass_hz)) return false;
      } else if (option == "highpass") {
        if (!number("a cut-off in Hz", 20, highest_hz * 0.95, part.highpass_hz)) return false;
      } else if (option == "hold" && command == "notes") {
        if (!number("a hold in ms", 1, kLongestRecipeMs, hold_ms)) return false;
      } else if (option == "repeat") {
        double times = 0;
        if (!number("a count of repeats", 1, 100, times) ||
            !number("a repeat time in ms", 1, kLongestRecipeMs, part.repeat_ms))
          return false;
        // A fraction is dropped, so 2.7 gives 2. The lower limit of 1 ensures that the part sounds
        // at least once.
        part.repeats = static_cast<int>(times);
      } else if (option == "wave" && tonal) {
        // A missing shape becomes an empty word, which matches none of the names and ends in the
        // message below.
        const std::string shape = next < words.size() ? words[next++] : "";
        if (shape == "sine") {
          part.shape = Shape::kSine;
        } else if (shape == "square") {
          part.shape = Shape::kSquare;
        } else if (shape == "triangle") {
          part.shape = Shape::kTriangle;
        } else if (shape == "saw") {
          part.shape = Shape::kSaw;
        } else {
          error = "wave must be sine, square, triangle or saw, not \"" + shape + "\"";
          return false;
        }
      } else {
        error = "unknown option \"" + option + "\" for " + command;
        return false;
      }
    }
    if (!placed) part.start_ms = cursor_ms;
    if (melody.empty()) {
      // The cursor goes to the end of the last repeat: a start of 500, length 100 and "repeat 3
      // 200" give 500 + 200 x 2 + 100 = 1000. A sound placed with "at" moves the cursor as well,
      // even backwards: after "at 500" with a length of 100, the next unplaced sound starts at 600
      // although the recipe may already reach further.
      cursor_ms = part.start_ms + part.repeat_ms * (part.repeats - 1) + part.length_ms;
      recipe.parts.push_back(part);
    } else {
      // Each note of the run is a part of its own with the options of the line.
      const double unit_ms = part.length_ms;
      double at_ms = part.start_ms;
      for (const auto& [hz, times] : melody) {
        Part note = part;
        // Holding changes how long a note rings but not when the next one starts. "notes 150 C5 E5
        // G5*2" starts its notes at 0, 150 and 300 and leaves the cursor at 600; with "hold 400"
        // the last note ends at 700 instead, and the cursor remains at 600.
        note.length_ms = hold_ms > 0 ? hold_ms : unit_ms * times;
        note.start_ms = at_ms;
        note.from_hz = note.to_hz = hz;
        at_ms += unit_ms * times;
        // The cursor ignores holds and repeats of a run, so the true end of each note has to be
        // recorded here or the mix would be too short and cut it off. Repeats belong to the single
        // note: each one comes again every repeat_ms, not the run as a whole.
        recipe.length_ms = std::max(
            recipe.length_ms, note.start_ms + note.repeat_ms * (note.repeats - 1) + note.length_ms);
        // A rest has already moved at_ms and needs no part.
        if (hz > 0) recipe.parts.push_back(note);
      }
      cursor_ms = at_ms;
    }
  } else {
    error =
        "unknown command \"" + command + "\" (rate, peak, tone, notes, noise, sample or silence)";
    return false;
  }
  // The maximum is needed because the cursor may have gone back behind an earlier sound.
  recipe.length_ms = std::max(recipe.length_ms, cursor_ms);
  if (recipe.length_ms > kLongestRecipeMs) {
    error = "the sound would last " + std::to_string(std::lround(recipe.length_ms)) +
            " ms; a recipe makes at most " + std::to_string(std::lround(kLongestRecipeMs));
    return false;
  }
  return true;
}

// Carries the cursor from line to line and stops at the first bad one. Blank and comment lines are
// counted too, so the number in a message is the one an editor shows. Carriage returns disappear
// with the other white space when the line is split.
bool ReadRecipe(const std::string& text, Recipe& recipe, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  double cursor_ms = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    // A # at the start or after a space begins a comment; right after a letter it is a sharp.
    for (size_t i = 0; i < line.size(); ++i) {
      // In "tone C#5 200 # bell" the first # follows a letter and stays, while the second follows
      // a space and cuts the line there.
      if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.resize(i);
        break;
      }
    }
    std::istringstream split(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(split),
                                   std::istream_iterator<std::string>()};
    if (words.empty()) continue;
    if (!ReadRecipeLine(words, recipe, cursor_ms, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  // Pauses and rests create no parts, so a recipe made only of those ends here.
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
    // A xorshift step with a full period over the nonzero 32-bit values. The state must not start
    // at zero, since it would then stay zero for good.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Divides by half the largest state, so the results run from just above -1 to exactly 1.
    return state / 2147483647.5 - 1.0;
  }
};

// phase is the position within one cycle, from 0 up to but not including 1; RenderPart keeps it
// there. Noise ignores it and draws the next number instead. Sample parts are read from their own
// data by RenderPart and do not come here.
double Waveform(Shape shape, double phase, NoiseSource& noise) {
  switch (shape) {
    case Shape::kSine:
      return std::sin(2 * std::numbers::pi * phase);
    case Shape::kSquare:
      return phase < 0.5 ? 1.0 : -1.0;
    case Shape::kTriangle:
      // Starts at the top: phase 0 gives 1, 0.25 gives 0, 0.5 gives -1, and then it rises again.
      return 4 * std::abs(phase - 0.5) - 1;
    case Shape::kSaw:
      return 2 * phase - 1;
    case Shape::kNoise:
    case Shape::kSample:
      break;
  }
  return noise.Next();
}

// A two-pole filter of the usual "cookbook" kind, Q 0.707: flat to its cut-off, then falling
// 12 dB an octave.
void Filter(std::vector<double>& s, double cutoff_hz, int rate_hz, bool high) {
  const double w = 2 * std::numbers::pi * cutoff_hz / rate_hz;
  // The divisor is twice the Q, with Q written as half the square root of two.
  const double alpha = std::sin(w) / (2 * std::numbers::sqrt2 / 2);
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  // For the low filter the three input weights add up to twice (1 - c), as do the feedback terms,
  // so a steady level passes unchanged. For the high filter they cancel to zero and a steady level
  // is removed. Everything is divided by a0 so that the loop need not do it.
  const double b1 = (high ? -(1 + c) : (1 - c)) / a0;
  const double b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
  const double b2 = b0;
  const double a1 = -2 * c / a0;
  const double a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& v : s) {
    const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must be moved before the newer ones replace them, and x1 has to take the
    // input before v is overwritten with the output, since the filter works in place.
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

// One sounding of a part, `count` samples long.
std::vector<double> RenderPart(const Part& part, int rate_hz, size_t count, NoiseSource& noise) {
  // Builds the sound sample by sample as waveform times loudness and filters the whole afterwards.
  // The phase is accumulated and not computed from the time, so that a pitch changing through a
  // glide or vibrato causes no jumps in the wave.
  const double per_ms = rate_hz / 1000.0;
  std::vector<double> out(count, 0.0);
  double phase = 0;
  for (size_t k = 0; k < count; ++k) {
    const double t_ms = static_cast<double>(k) / per_ms;
    // Glides move evenly in pitch, as a sung slide does.
    double hz = part.from_hz * std::pow(part.to_hz / std::max(part.from_hz, 1.0),
                                        static_cast<double>(k) / static_cast<double>(count));
    if (part.vibrato_hz > 0) {
      // The sine swings the exponent both ways, so 1200 cents reach from half to double the pitch.
      hz *= std::exp2(part.vibrato_cents / 1200.0 *
                      std::sin(2 * std::numbers::pi * part.vibrato_hz * t_ms / 1000.0));
    }
    double level = part.volume;
    // The loudness factors multiply, so a short sound may still be rising while it already fades.
    // With an attack of 2 ms, 1 ms in gives 0.5; with a release of 5 ms, 2 ms before the end gives
    // 0.4.
    if (part.attack_ms > 0) level *= std::min(1.0, t_ms / part.attack_ms);
    if (part.release_ms > 0) level *= std::min(1.0, (part.length_ms - t_ms) / part.release_ms);
    // With a half-life of 50 ms the level is a quarter after 100 ms.
    if (part.half_life_ms > 0) level *= std::exp2(-t_ms / part.half_life_ms);
    if (part.tremolo_hz > 0) {
      // The cosine starts at 1, so a sound begins at full loudness and dips from there. A depth of
      // 0.4 takes it down to 1 - 0.4 x 0.5 x 2 = 0.6 in the middle of each cycle.
      level *= 1 - part.tremolo_depth * 0.5 *
                       (1 - std::cos(2 * std::numbers::pi * part.tremolo_hz * t_ms / 1000.0));
    }
    const double wave = part.shape == Shape::kSample
                            ? (k < part.samples.size() ? part.samples[k] : 0.0)
                            : Waveform(part.shape, phase, noise);
    out[k] = level * wave;
    phase += hz / rate_hz;
    // Keeps only the fraction, which Waveform relies on for its square, triangle and saw.
    phase -= std::floor(phase);
  }
  // The filters come after the loudness curve and begin from rest at each sounding. Naming both
  // leaves the band between the two cut-offs.
  if (part.lowpass_hz > 0) Filter(out, part.lowpass_hz, rate_hz, false);
  if (part.highpass_hz > 0) Filter(out, part.highpass_hz, rate_hz, true);
  return out;
}

// The recipe's parts summed, scaled to its peak when it names one, clipped at full scale;
// `clipped` counts the samples cut.
Wave Synthesise(const Recipe& recipe, size_t& clipped) {
  const double per_ms = recipe.rate_hz / 1000.0;
  std::vector<double> mix(static_cast<size_t>(std::lround(recipe.length_ms * per_ms)), 0.0);
  // One source serves the whole recipe, so two noise parts do not repeat each other. It also means
  // that adding or lengthening a noise part changes the noise of those after it.
  NoiseSource noise;
  for (const Part& part : recipe.parts) {
    const auto count = static_cast<size_t>(std::lround(part.length_ms * per_ms));
    for (int r = 0; r < part.repeats; ++r) {
      const auto first =
          static_cast<size_t>(std::lround((part.start_ms + r * part.repeat_ms) * per_ms));
      // Rendered anew for each repeat, so repeated noise differs from one sounding to the next.
      const std::vector<double> sound = RenderPart(part, recipe.rate_hz, count, noise);
      // Start and length are rounded separately and can overshoot the rounded total. At 11025 Hz a
      // start and a length of 104 ms are 1147 samples each, 2294 together, while 208 ms are only
      // 2293; the second test drops the extra one.
      for (size_t k = 0; k < count && first + k < mix.size(); ++k) mix[first + k] += sound[k];
    }
  }
  if (recipe.peak > 0) {
    double loudest = 0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    // With every volume at 0 the mix is silent and there is nothing to scale. Otherwise the
    // scaling works both ways, raising a quiet mix as well as lowering a loud one.
    if (loudest > 0) {
      for (double& v : mix) v *= recipe.peak / loudest;
    }
  }
  Wave wave;
  wave.rate_hz = recipe.rate_hz;
  clipped = 0;
  for (double v : mix) {
    if (std::abs(v) > 1.0) ++clipped;
    // Silence is 128, and full scale reaches 255 upwards and 1 downwards, so both directions have
    // the same range and byte 0 is not used.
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
      "  peak PERCENT                  scale the finished sound so its loudest sample is PERCENT\n"
      "                                of full scale\n"
      "  tone HZ MS [to HZ] [OPTIONS]  a tone of HZ for MS ms, gliding to the second HZ if given;\n"
      "                                a pitch may be a note name instead: A4, C#5, Bb3\n"
      "  notes MS NOTE... [OPTIONS]    notes one after another, each MS ms (C5*2 twice as long),\n"
      "                                r a rest\n"
      "  noise MS [OPTIONS]            white noise for MS ms\n"
      "  sample FILE [OPTIONS]         an 8-bit mono WAV (found from the recipe's folder),\n"
      "                                brought to the rate, its loudest sample at the volume\n"
      "  silence MS                    a pause of MS ms\n"
      "Options:\n"
      "  volume PERCENT   peak loudness, 0 to 100 (default 30)\n"
      "  wave SHAPE       sine (default), square, triangle or saw; tones and notes\n"
      "  attack MS        rise from silence (default 2)\n"
      "  release MS       fade out at the end (default 5)\n"
      "  decay MS         the loudness halves every MS ms (default: no decay)\n"
      "  vibrato HZ CENTS the pitch wavers HZ times a second by CENTS up and down\n"
      "  tremolo HZ PCT   the loudness dips by PCT percent HZ times a second\n"
      "  lowpass HZ       a filter that softens what lies above HZ\n"
      "  highpass HZ      a filter that thins out what lies below HZ\n"
      "  hold MS          notes: each rings on for MS ms, over the notes after it\n"
      "  repeat N MS      the sound N times in all, one every MS ms\n"
      "  at MS            start at MS ms from the beginning instead of after the last sound\n"
      "A recipe makes at most 10000 ms. Samples past full scale are clipped, with a warning.\n";
  if (WantsHelp(args, kHelp)) return 0;
  if (args.size() != 2) return Refuse("wave-synth needs RECIPE and OUT.wav (see --help)");
  Bytes text;
  if (!ReadFileBytes(args[0], text)) return Fail("cannot read " + args[0]);
  Recipe recipe;
  const size_t slash = args[0].find_last_of('/');
  // Keeps the slash, as sample names are appended directly. A recipe named without a folder leaves
  // it empty, and its samples are then looked up from the current directory.
  if (slash != std::string::npos) recipe.folder = args[0].substr(0, slash + 1);
  std::string error;
  if (!ReadRecipe(std::string(text.begin(), text.end()), recipe, error)) {
    return Fail(args[0] + ": " + error);
  }
  size_t clipped = 0;
  const Wave wave = Synthesise(recipe, clipped);
  if (!WriteFileBytes(args[1], WaveFileBytes(wave))) return Fail("cannot write " + args[1]);
  int peak = 0;
  // Measured on the finished bytes and not on the mix, so it reports what is really in the file:
  // 255 and 1 are both 127 away from the middle and count as 100 percent.
  for (uint8_t s : wave.samples) peak = std::max(peak, std::abs(s - 128));
  std::printf("%s: %zu samples (%ld ms) at %d Hz, peak %d%% of full scale\n", args[1].c_str(),
              wave.samples.size(), std::lround(recipe.length_ms), recipe.rate_hz,
              static_cast<int>(std::lround(peak * 100.0 / 127)));
  // Clipping is only a warning; the file has been written and the command succeeds.
  if (clipped > 0) {
    std::fprintf(stderr, "zigzaggo-tool: %s: %zu samples clipped at full scale\n", args[0].c_str(),
                 clipped);
  }
  return 0;
}

int BankBuild(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool bank-build OUT.pow IN1.wav[:CODE] [IN2.wav[:CODE] ...]\n"
      "                                [--packing CODE]\n"
      "Writes a sound bank of the kind the game reads from dots.pow: sound 1 from IN1.wav,\n"
      "sound 2 from IN2.wav and so on, at most 32 (the game plays 1 click, 2 miss, 3 hint).\n"
      "Each WAV must be 8-bit unsigned mono PCM at 3906 to 22222 Hz. Its rate is stored as the\n"
      "card's nearest time constant TC, and the game plays it at 1000000 / (256 - TC) Hz, as\n"
      "printed for each sound. A sound holds at most 32738 bytes once packed.\n"
      "  --packing CODE   0 8-bit samples (default), 1 4-bit ADPCM, 2 2.6-bit ADPCM,\n"
      "                   3 2-bit ADPCM, for every sound without a :CODE of its own\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args files;
  int packing = 0;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--packing") {
      double code = 0;
      // Checked in this order so that args[k + 1] is read only if it exists. The comparison with
      // floor refuses fractions such as 1.5.
      if (k + 1 >= args.size() || !ReadNumber(args[k + 1], 0, 3, code) || code != std::floor(code))
        return Fail("--packing takes 0, 1, 2 or 3");
      // Kept until all words are read, so --packing also covers files named before it on the
      // command line.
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
    // IN.wav:CODE packs that one sound its own way.
    std::string in = files[n];
    int sound_packing = packing;
    const size_t colon = in.find_last_of(':');
    // Only a colon followed by one last digit from 0 to 3 is a packing code. Anything else, such
    // as "a.wav:7", is taken whole as a file name.
    if (colon != std::string::npos && colon + 2 == in.size() && in[colon + 1] >= '0' &&
        in[colon + 1] <= '3') {
      sound_packing = in[colon + 1] - '0';
      in = in.substr(0, colon);
      // Puts the plain name back for the summary at the end.
      files[n] = in;
    }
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
    record.packing = sound_packing;
    // Indexed by the packing code. Code 0 stores the samples as they are, so the first entry only
    // fills the place and is not used.
    const AdpcmCoding codings[] = {AdpcmCoding::k4Bit, AdpcmCoding::k4Bit, AdpcmCoding::k26Bit,
                                   AdpcmCoding::k2Bit};
    record.data =
        sound_packing == 0 ? wave.samples : EncodeAdpcm(codings[sound_packing], wave.samples);
    // The limit applies to the packed data, so a recording too long for 8-bit samples may still
    // fit with one of the ADPCM codes.
    if (record.data.size() > static_cast<size_t>(kMaxBankSoundLength)) {
      return Fail(in + ": " + std::to_string(record.data.size()) +
                  " bytes once packed; a bank sound holds at most " +
                  std::to_string(kMaxBankSoundLength));
    }
    const size_t slash = in.find_last_of('/');
    record.name = in.substr(slash == std::string::npos ? 0 : slash + 1);
    // Takes the file name up to its first dot and at most 8 characters: "sounds/click.wav" becomes
    // "click" and "longfilename.wav" becomes "longfile". Without a dot, find returns a huge value
    // and the 8 decides.
    record.name = record.name.substr(0, std::min<size_t>(8, record.name.find('.')));
    records.push_back(record);
    asked_hz.push_back(wave.rate_hz);
  }
  std::string error;
  // Nothing is written until every sound has been read and packed, so one bad input leaves an
  // existing bank untouched. WriteBank reports a refusal by returning no bytes, with the reason in
  // error.
  const Bytes bank = WriteBank(records, error);
  if (bank.empty()) return Fail(error);
  if (!WriteFileBytes(out, bank)) return Fail("cannot write " + out);
  for (size_t n = 0; n < records.size(); ++n) {
    const BankRecord& r = records[n];
    // records and asked_hz run in step, while files has the output's name in front, hence the
    // extra 1. The rate the card will really use is shown beside the one asked for, since the two
    // seldom agree exactly.
    std::printf("sound %zu: %s, %zu bytes, packing %d, time constant %d = %d Hz (asked %ld Hz)\n",
                n + 1, files[n + 1].c_str(), r.data.size(), r.packing, r.time_constant,
                BankSoundRate(r.time_constant), static_cast<long>(asked_hz[n]));
  }
  return 0;
}

}  // namespace zz::tool
