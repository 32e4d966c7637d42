// The tune builder: tune-build turns a small text score into a Creative Music File.
//
// A score names a tempo, a few instruments made from the built-in FM sounds below, and one or
// more voices, each on its own MIDI channel, each a run of notes, chords and rests. The builder
// times everything on a grid of 120 ticks a quarter note with the clock at two ticks a second
// for each quarter note a minute, so every length of the score is a whole number of ticks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "platform/text.h"
#include "sound/cmf_write.h"
#include "sound/music.h"

namespace zz::tool {
namespace {

// The grid decides which lengths can be written: a whole note is 480 ticks, so /32 (15 ticks), /12
// (40) and /5 (96) fit, while /64 and /7 leave a remainder and are refused.
constexpr int kTicksPerQuarter = 120;
constexpr int kTicksPerWhole = 4 * kTicksPerQuarter;
constexpr int kChipVoices = 9;
constexpr int kLowestPitch = 24;    // C1
constexpr int kHighestPitch = 108;  // C8
constexpr int kVelocity = 127;      // the sounds' own levels decide how loud a voice is

// The built-in sounds: the OPL2 register values of a voice's two operators.
struct Sound {
  // The word an instrument line uses to pick this sound; FindSound compares it exactly, upper and
  // lower case included.
  const char* name;
  const char* what;
  CmfPatch patch;  // 20h, 40h, 60h, 80h, E0h as modulator/carrier pairs, then C0h
};

const Sound kSounds[] = {
    {"musicbox",
     "a small bright bell that rings on after the note",
     {0x07, 0x01, 0x1C, 0x40, 0xF6, 0xF3, 0x46, 0xF4, 0x00, 0x00, 0x02, 0, 0, 0, 0, 0}},
    {"flute",
     "a soft held flute with a gentle vibrato",
     {0x61, 0x61, 0x2C, 0x00, 0x86, 0x65, 0x17, 0x17, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0}},
    {"calliope",
     "a breathy steam whistle with a wobble, held",
     {0x62, 0xE1, 0x25, 0x00, 0xC4, 0xC3, 0x17, 0x07, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0}},
    {"marimba",
     "a short wooden knock",
     {0x14, 0x01, 0x16, 0x00, 0xF8, 0xF5, 0xF8, 0xF5, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0}},
    {"bass",
     "a round plucked bass",
     {0x01, 0x01, 0x1C, 0x00, 0xF5, 0xF4, 0x88, 0xA6, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0}},
};

struct Instrument {
  std::string name;
  // Points into kSounds, which lives as long as the program, so copying an Instrument is cheap and
  // nothing has to be freed.
  const Sound* sound = nullptr;
  int volume_percent = 100;
  int line = 0;
};

// One note or chord (no pitches for a rest) of a voice, in ticks from the start.
struct Note {
  int64_t start = 0;
  int64_t length = 0;
  std::vector<int> pitches;
  int line = 0;
};

// The running state of one channel. It outlives a single line of the score, so a later line of the
// same channel continues at the same tick, with the same instrument and the same default length.
struct Voice {
  int channel = 0;  // 0 to 15
  int64_t position = 0;
  // 0 means no length has been given yet; a real length is at least one tick, so the two cannot be
  // confused.
  int64_t last_length = 0;
  // Index into Score::instruments, or -1 until a line of the voice names one.
  int instrument = -1;
  std::vector<Note> notes;
  std::vector<std::pair<int64_t, int>> programs;  // instrument changes: (tick, instrument)
};

struct Score {
  std::string title;
  // 0 until a tempo line is read. The accepted range starts at 20, so nonzero also serves as the
  // mark that the tempo is set.
  int tempo = 0;
  int tempo_line = 0;
  int64_t bar_ticks = 0;  // 0: bar lines are not checked
  int64_t pickup_ticks = 0;
  int beat_ticks = 0;
  // The order matters: an instrument's index here is both its place in the file's patch list and
  // the number sent in program changes.
  std::vector<Instrument> instruments;
  std::map<int, Voice> voices;  // by channel
};

struct ScoreError {
  int line = 0;  // 0: the score as a whole
  std::string message;
};

// Every kind of white space (space, tab, CR, form feed, vertical tab) separates words alike.
bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts plain digits only, with no sign. The limit of six characters keeps atoi well inside int,
// and value is left untouched on failure, so a caller's default or unset mark survives a bad word.
bool WholeNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int v = std::atoi(text.c_str());
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// The result points into the static table and stays valid; an unknown name gives null, which the
// caller must test.
const Sound* FindSound(const std::string& name) {
  for (const Sound& s : kSounds) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

std::string SoundNames() {
  std::string names;
  for (const Sound& s : kSounds) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

// The inverse of NoteReader::Pitch for messages: 61 gives 61 % 12 = 1 and 61 / 12 - 1 = 4, so C#4.
// Flats come back as sharps, so Bb3 is reported as A#3.
std::string PitchName(int pitch) {
  static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
  return kNames[pitch % 12] + std::to_string(pitch / 12 - 1);
}

// Reads the notes of one voice line, character by character.
class NoteReader {
 public:
  // The score and voice are held by reference and the voice is changed as notes are read, so both
  // must outlive the reader. A failed line leaves the notes before the error in the voice, and
  // reading the score stops there.
  NoteReader(std::string text, int line, Score& score, Voice& voice)
      : text_(std::move(text)), line_(line), score_(score), voice_(voice) {}

  // Each pass skips blanks, looks at one character to choose the kind of token and lets that
  // token's method move pos_ past it. The methods return false after storing a message, which is
  // turned into an error with the line number here.
  bool Read(ScoreError& error) {
    while (true) {
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) return true;
      const size_t token_start = pos_;
      const char c = text_[pos_];
      bool ok = true;
      if (c == '|') {
        ++pos_;
        ok = BarLine();
      } else if (c == '<') {
        ++pos_;
        ok = Chord();
      } else if (c == 'r' || c == 'R') {
        ++pos_;
        Note rest;
        ok = Length(rest) && Add(rest);
      } else if (IsLetter(c)) {
        Note note;
        int pitch = 0;
        ok = Pitch(pitch) && Length(note);
        note.pitches.push_back(pitch);
        ok = ok && Add(note);
      } else {
        ok = Fail(std::string("\"") + c + "\" is not a note, a rest, a chord or a bar line");
      }
      if (!ok) {
        // The quoted text runs from the token's start to the next blank, so an error deep in a
        // chord shows only its beginning. With no blank left, end is npos and substr stops at the
        // end of the text.
        const size_t end = text_.find_first_of(" \t\r\f\v", token_start);
        error = {line_,
                 message_ + " (at \"" + text_.substr(token_start, end - token_start) + "\")"};
        return false;
      }
    }
  }

 private:
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }
  bool Fail(const std::string& message) {
    message_ = message;
    return false;
  }
  bool Digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  // Reading stops once the value reaches 100000, so it takes six digits at most after leading
  // zeros and cannot overflow. Values that large fail the callers' checks. Callers test Digit()
  // first, since no digits at all would give 0.
  int Number() {
    int v = 0;
    while (Digit() && v < 100000) v = v * 10 + (text_[pos_++] - '0');
    return v;
  }

  // A letter, sharps (#) or flats (b), and the octave: C4 is middle C.
  bool Pitch(int& pitch) {
    // Semitones above C, indexed from A, because octave numbers change at C and not at A.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Clearing bit 0x20 turns a lower-case letter into upper case. Callers have already checked
    // IsLetter, which keeps the table index within 0 to 6.
    const char letter = static_cast<char>(text_[pos_++] & ~0x20);
    int p = kSemitone[letter - 'A'];
    // Only a lower-case b is a flat here, and the first letter is already consumed, so bb3 reads
    // as B flat 3.
    while (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == 'b')) {
      p += text_[pos_++] == '#' ? 1 : -1;
    }
    if (!Digit()) return Fail("a pitch needs its octave, as in C4 (middle C)");
    const int octave = Number();
    // Bb3 gives 11 - 1 + 12 * 4 = 58. Sharps and flats may cross the octave: Cb4 is -1 + 60 = 59,
    // the same pitch as B3. The range is checked afterwards, so Cb1, at 23, is refused.
    pitch = p + 12 * (octave + 1);
    if (pitch < kLowestPitch || pitch > kHighestPitch) return Fail("the pitch is outside C1 to C8");
    return true;
  }

  // One part of a length: N for 1/N of a whole note, with dots adding half as much again.
  bool LengthPart(int64_t& ticks) {
    if (!Digit()) return Fail("a length is a number after / or +, as in C4/4 or C4/2+8");
    const int n = Number();
    // The zero test must come first, as it guards the remainder against division by zero.
    if (n == 0 || kTicksPerWhole % n != 0)
      return Fail("1/" + std::to_string(n) + " of a whole note does not fit the tick grid");
    int64_t add = kTicksPerWhole / n;
    ticks = add;
    // Each dot adds half of the previous addition: /4.. is 120 + 60 + 30 = 210 ticks. /32 is 15
    // ticks, which cannot be halved exactly, so a dot on it is refused rather than rounded.
    while (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (add % 2 != 0) return Fail("too many dots for the tick grid");
      add /= 2;
      ticks += add;
    }
    return true;
  }

  // "/N", dots and "+N" ties; without one, the voice's previous length.
  bool Length(Note& note) {
    if (pos_ >= text_.size() || text_[pos_] != '/') {
      if (voice_.last_length == 0) return Fail("the first note of a voice needs a length");
      note.length = voice_.last_length;
    } else {
      ++pos_;
      if (!LengthPart(note.length)) return false;
      // Ties simply sum their parts, each with its own dots: /2+8 is 240 + 60 = 300 ticks.
      while (pos_ < text_.size() && text_[pos_] == '+') {
        ++pos_;
        int64_t more = 0;
        if (!LengthPart(more)) return false;
        note.length += more;
      }
    }
    // A note has to end at a blank, a bar line or the end of the text, so C4/4D4 is an error
    // instead of two notes run together.
    if (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '|')
      return Fail("unexpected \"" + std::string(1, text_[pos_]) + "\" after the note");
    // Set only once the whole length is accepted. Rests and chords come through here too, so they
    // also change the default for what follows, and a tied length is remembered as its full sum.
    voice_.last_length = note.length;
    return true;
  }

  // Entered with the < already consumed. The pitches carry no lengths of their own; one length
  // after the > serves them all.
  bool Chord() {
    Note chord;
    while (true) {
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) return Fail("the chord has no closing >");
      if (text_[pos_] == '>') break;
      // Tested before the letter check so that a missing > gets its own message instead of the
      // general one about pitches.
      if (text_[pos_] == '/') return Fail("the chord has no closing > before its length");
      if (!IsLetter(text_[pos_])) return Fail("a chord holds pitches only, as in <C4 E4 G4>/2");
      int pitch = 0;
      if (!Pitch(pitch)) return false;
      // Pitches are compared as numbers, so C#4 and Db4 count as the same. A doubled pitch would
      // send two starts and two ends for one key on one channel and take up two of the nine
      // voices.
      if (std::find(chord.pitches.begin(), chord.pitches.end(), pitch) != chord.pitches.end())
        return Fail("the chord has " + PitchName(pitch) + " twice");
      chord.pitches.push_back(pitch);
    }
    ++pos_;
    if (chord.pitches.empty()) return Fail("the chord is empty");
    return Length(chord) && Add(chord);
  }

  // A bar line takes no time; it only checks where the voice stands. In 3/4 with a pickup of /4,
  // bars are 360 ticks and lines may fall at 120, 480, 840 and so on. At 600 the remainder is 480
  // % 360 = 120, reported as 1 beat.
  bool BarLine() {
    if (score_.bar_ticks == 0) return true;
    // Negative while the voice is still inside the pickup, so a bar line at the very start is
    // refused when there is one.
    const int64_t into = voice_.position - score_.pickup_ticks;
    if (into < 0) return Fail("the bar line comes before the pickup has ended");
    if (into % score_.bar_ticks == 0) return true;
    std::ostringstream beats;
    beats << static_cast<double>(into % score_.bar_ticks) / score_.beat_ticks;
    return Fail("the bar line falls " + beats.str() + " beats into a bar");
  }

  // Places the note at the voice's current tick and moves the voice on by its length. Rests are
  // stored as well, but with no pitches they produce no events later. It returns true so that
  // callers can chain it after Length.
  bool Add(Note note) {
    note.start = voice_.position;
    note.line = line_;
    voice_.position += note.length;
    voice_.notes.push_back(note);
    return true;
  }

  std::string text_;
  int line_;
  Score& score_;
  Voice& voice_;
  size_t pos_ = 0;
  // Set by Fail and read by Read once a token has failed.
  std::string message_;
};

// Takes a single part, without dots or ties. ticks is written only on success.
bool ReadLength(const std::string& text, int64_t& ticks) {
  // "/N" as in the notes, for the pickup.
  if (text.size() < 2 || text[0] != '/') return false;
  int n = 0;
  // The lower bound of 1 is checked before the remainder is taken, so n cannot be zero there.
  if (!WholeNumber(text.substr(1), 1, kTicksPerWhole, n) || kTicksPerWhole % n != 0) return false;
  ticks = kTicksPerWhole / n;
  return true;
}

// A # at the start of a line or after a space begins a comment; right after a letter it is a
// sharp.
std::string WithoutComment(const std::string& raw) {
  // C#4 survives because its # follows a letter, while "C4/4 # end" is cut at the #. This happens
  // before the line's kind is known, so a title such as "Tune #3" loses its end as well.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '#' && (i == 0 || IsBlank(raw[i - 1]))) return raw.substr(0, i);
  }
  return raw;
}

// Handles one line by its first word. Order in the score matters: the tempo and time come before
// the first voice, and an instrument comes before the voice line that names it.
bool ReadLine(const std::string& raw, int line, Score& score, ScoreError& error) {
  const std::string text = Trim(WithoutComment(raw));
  // Blank and comment-only lines end here, which guarantees that words[0] below exists.
  if (text.empty()) return true;
  const auto fail = [&](const std::string& message) {
    error = {line, message};
    return false;
  };
  const std::vector<std::string> words = Words(text);
  const std::string& verb = words[0];
  if (verb == "title") {
    // 5 is the length of the word title; the rest of the line is taken whole, keeping the spaces
    // inside it. A later title line replaces an earlier one.
    score.title = Trim(text.substr(5));
    if (score.title.size() > 200) return fail("the title is longer than 200 characters");
    return true;
  }
  if (verb == "tempo") {
    if (score.tempo != 0)
      return fail("the tempo is already set on line " + std::to_string(score.tempo_line) +
                  "; a tune keeps one tempo");
    if (words.size() != 2 || !WholeNumber(words[1], 20, 300, score.tempo))
      return fail("tempo takes the quarter notes a minute, 20 to 300, as in: tempo 120");
    score.tempo_line = line;
    return true;
  }
  if (verb == "time") {
    int beats = 0;
    int unit = 0;
    const size_t slash = words.size() > 1 ? words[1].find('/') : std::string::npos;
    const bool pickup = words.size() == 4 && words[2] == "pickup";
    // The order of these tests matters: the word count and the slash are checked before the text
    // is split at the slash, and unit is known to be at least 1 before the remainder is taken.
    if ((words.size() != 2 && !pickup) || slash == std::string::npos ||
        !WholeNumber(words[1].substr(0, slash), 1, 32, beats) ||
        !WholeNumber(words[1].substr(slash + 1), 1, 32, unit) || kTicksPerWhole % unit != 0)
      return fail("time takes a time signature and may give a pickup, as in: time 3/4 pickup /4");
    // Bar lines are checked while the notes are read, so a change made after a voice has begun
    // would measure its earlier and later lines against different bars.
    if (!score.voices.empty()) return fail("the time signature comes before the first voice");
    // For 3/4 a beat is 480 / 4 = 120 ticks and a bar 360; for 6/8 a beat is 60 ticks and a bar
    // also 360.
    score.beat_ticks = kTicksPerWhole / unit;
    score.bar_ticks = static_cast<int64_t>(beats) * score.beat_ticks;
    // Clears the pickup of an earlier time line, as this line replaces that one entirely.
    score.pickup_ticks = 0;
    if (pickup &&
        (!ReadLength(words[3], score.pickup_ticks) || score.pickup_ticks >= score.bar_ticks))
      return fail("the pickup is a length shorter than a bar, as in: pickup /4");
    return true;
  }
  if (verb == "instrument") {
    Instrument in;
    in.line = line;
    if (words.size() != 3 && !(words.size() == 5 && words[3] == "volume"))
      return fail(
          "instrument takes a name and a sound and may give a volume, as in: "
          "instrument tune musicbox volume 80");
    in.name = words[1];
    // Voice lines find instruments by name alone, so two with the same name could not be told
    // apart.
    for (const Instrument& other : score.instruments) {
      if (other.name == in.name)
        return fail("the instrument " + in.name + " is already named on line " +
                    std::to_string(other.line));
    }
    in.sound = FindSound(words[2]);
    if (in.sound == nullptr)
      return fail("no sound called " + words[2] + "; the sounds are " + SoundNames());
    if (words.size() == 5 && !WholeNumber(words[4], 1, 100, in.volume_percent))
      return fail("the volume is a percentage from 1 to 100");
    if (score.instruments.size() >= 16) return fail("a tune has at most 16 instruments");
    score.instruments.push_back(in);
    return true;
  }
  if (verb == "voice") {
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
      return fail("a voice line is: voice CHANNEL INSTRUMENT: notes (the colon is missing)");
    const std::vector<std::string> head = Words(text.substr(0, colon));
    int channel = 0;
    if (head.size() < 2 || head.size() > 3 || !WholeNumber(head[1], 1, 16, channel))
      return fail("a voice line is: voice CHANNEL INSTRUMENT: notes, the channel 1 to 16");
    if (score.tempo == 0) return fail("the tempo comes before the first voice");
    // Creates the voice the first time its channel appears and finds the existing one afterwards.
    // Even a line without notes makes a voice, which is enough to pass ReadScore's test. Channels
    // are 1 to 16 in the score and 0 to 15 from here on, as MIDI status bytes need them.
    Voice& voice = score.voices[channel - 1];
    voice.channel = channel - 1;
    if (head.size() == 3) {
      int found = -1;
      for (size_t i = 0; i < score.instruments.size(); ++i) {
        if (score.instruments[i].name == head[2]) found = static_cast<int>(i);
      }
      if (found < 0)
        return fail("no instrument called " + head[2] + "; name it first, as in: instrument " +
                    head[2] + " flute");
      // Naming the current instrument again adds no event. A new voice starts at -1, so its first
      // instrument is recorded at tick 0.
      if (found != voice.instrument) voice.programs.emplace_back(voice.position, found);
      voice.instrument = found;
    } else if (voice.instrument < 0) {
      return fail("the first line of voice " + std::to_string(channel) +
                  " names its instrument, as in: voice " + std::to_string(channel) + " tune: C4/4");
    }
    NoteReader reader(text.substr(colon + 1), line, score, voice);
    return reader.Read(error);
  }
  return fail("unknown line \"" + verb + "\"; a line starts with title, tempo, time, instrument, " +
              "voice or #");
}

// Stops at the first line that fails, with error naming it; line numbers count from 1 and include
// blank and comment lines.
bool ReadScore(const std::string& text, Score& score, ScoreError& error) {
  std::istringstream in(text);
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    if (!ReadLine(raw, line, score, error)) return false;
  }
  if (score.voices.empty()) {
    error = {0, "the score has no voice"};
    return false;
  }
  return true;
}

// A moment of the tune: ends of notes come before instrument changes, which come before the
// starts of notes at the same tick.
struct Event {
  int64_t at = 0;
  // 0 for the end of a note, 1 for an instrument change, 2 for the start of a note; the sort in
  // BuildTune relies on these values.
  int order = 0;
  uint8_t bytes[3] = {};
  int size = 0;
  // The score line a note came from, for the message about too many notes; instrument changes
  // carry 0.
  int line = 0;
};

// On the OPL2 the low six bits of this register are attenuation, so adding makes the operator
// quieter; 63 is the quietest and the sum is held there. The top two bits are key scaling and are
// kept.
uint8_t Attenuated(uint8_t level, int steps) {
  return static_cast<uint8_t>((level & 0xC0) | std::min(63, (level & 0x3F) + steps));
}

// The sound's patch at the instrument's volume: 0.75 dB steps on the operators heard.
CmfPatch PatchOf(const Instrument& in) {
  CmfPatch patch = in.sound->patch;
  const double db = 20.0 * std::log10(100.0 / in.volume_percent);
  // At 50 percent, 20 * log10(2) is about 6.02 dB, or 8 steps, so the musicbox carrier goes from
  // 0x40 to 0x48. At 100 percent there are no steps, and the lower limit of 1 percent keeps the
  // division valid.
  const int steps = static_cast<int>(std::lround(db / 0.75));
  patch[3] = Attenuated(patch[3], steps);
  // With the low bit of C0h clear, the modulator only shapes the carrier's tone, and turning it
  // down would change the timbre rather than the volume. The bit is clear in every sound of
  // kSounds, so for them only the carrier changes.
  if (patch[10] & 1) patch[2] = Attenuated(patch[2], steps);  // both operators are heard
  return patch;
}

// Turns the voices into one list of events, sorts it by time and writes it out with the gaps
// between events, counting the sounding notes on the way.
bool BuildTune(const Score& score, std::vector<uint8_t>& file, ScoreError& error,
               std::string& summary) {
  CmfWriter w;
  w.title = score.title;
  w.ticks_per_quarter = kTicksPerQuarter;
  // The division is exact because 120 is a multiple of 60: tempo 125 gives 15000 / 60 = 250 ticks
  // a second.
  w.ticks_per_second = score.tempo * kTicksPerQuarter / 60;
  w.basic_tempo = score.tempo;
  w.channel_in_use = {};
  w.instruments.clear();
  for (const Instrument& in : score.instruments) w.instruments.push_back(PatchOf(in));

  std::vector<Event> events;
  int64_t end = 0;
  int notes = 0;
  for (const auto& [channel, voice] : score.voices) {
    w.channel_in_use[static_cast<size_t>(channel)] = 1;
    for (const auto& [at, instrument] : voice.programs) {
      events.push_back({at,
                        1,
                        {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(instrument), 0},
                        2,
                        0});
    }
    for (const Note& n : voice.notes) {
      for (int p : n.pitches) {
        const auto status = static_cast<uint8_t>(0x90 | channel);
        const auto pitch = static_cast<uint8_t>(p);
        // Notes of one channel follow one another and a chord has no pitch twice, so each end
        // matches exactly one start of the same key.
        events.push_back({n.start, 2, {status, pitch, kVelocity}, 3, n.line});
        // The end of a note is a note-on at velocity 0, which every player reads as a note-off.
        events.push_back({n.start + n.length, 0, {status, pitch, 0}, 3, n.line});
        // Counts pitches, so a chord of three is three notes and a rest is none.
        ++notes;
      }
    }
    // Taken from the voice's position rather than its last event, so rests at the end still count
    // towards the tune's length.
    end = std::max(end, voice.position);
  }
  // With ends first, a repeated pitch is released before it starts again, and two nine-note chords
  // in a row do not count as eighteen. The sort is stable, so when a channel changes instrument
  // twice at one tick the later change still comes last.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });

  int sounding = 0;
  int64_t last = 0;
  for (const Event& e : events) {
    // The counter is raised only when the first two tests hold, that is for the start of a note.
    // The count covers all channels together, and the error names the line of the note that goes
    // over the limit.
    if (e.size == 3 && e.bytes[2] != 0 && ++sounding > kChipVoices) {
      error = {e.line, "more than nine notes sound at once here; the FM chip has nine voices"};
      return false;
    }
    if (e.size == 3 && e.bytes[2] == 0) --sounding;
    // The file stores the gap since the previous event, not the absolute tick. The sort makes the
    // gap zero or more, which the unsigned conversion depends on.
    w.Delta(static_cast<uint32_t>(e.at - last));
    for (int i = 0; i < e.size; ++i) w.music.push_back(e.bytes[i]);
    last = e.at;
  }
  // No note ends after its voice's position, so end is not before last and the remaining silence
  // is zero or more.
  w.End(static_cast<uint32_t>(end - last));
  file = w.Build();
  if (file.size() > kMusicBufferBytes) {
    error = {0, "the tune takes " + std::to_string(file.size()) +
                    " bytes; the game plays at most " + std::to_string(kMusicBufferBytes)};
    return false;
  }
  char text[160];
  // The seconds come from ticks: 480 ticks at tempo 120, which is 240 ticks a second, print as
  // 2.0.
  std::snprintf(text, sizeof text, "%d notes in %zu voices, %.1f seconds, %zu bytes", notes,
                score.voices.size(), static_cast<double>(end) / w.ticks_per_second, file.size());
  summary = text;
  return true;
}

}  // namespace

int TuneBuild(const Args& args) {
  // Built once, on the first call. The list of sounds is taken from kSounds, so a sound added to
  // the table shows up in the help by itself.
  static const std::string kHelp = [] {
    std::string h =
        "usage: zigzaggo-tool tune-build IN.tune OUT.cmf\n"
        "Turns a text score into a CMF tune for the game's FM music. A score has lines of:\n"
        "  # a comment                  (also after a space at the end of any line)\n"
        "  title TEXT                   stored in the tune\n"
        "  tempo BPM                    quarter notes a minute, 20 to 300, once\n"
        "  time 3/4 [pickup /4]         bar lines | must then fall on the bars\n"
        "  instrument NAME SOUND [volume PERCENT]\n"
        "  voice CHANNEL [NAME]: NOTES  channel 1 to 16; a later line of the same channel goes\n"
        "                               on where it stood; a NAME there changes the instrument\n"
        "Notes: C4 is middle C, sharps C#4, flats Bb3; r is a rest; <C4 E4 G4> is a chord.\n"
        "A length follows: /4 a quarter, /8. a dotted eighth, /12 an eighth of a triplet,\n"
        "/2+8 a half tied to an eighth; without one a note keeps the voice's last length.\n"
        "At most nine notes may sound at once. The sounds are:\n";
    for (const Sound& s : kSounds) {
      char line[120];
      std::snprintf(line, sizeof line, "  %-10s %s\n", s.name, s.what);
      h += line;
    }
    return h;
  }();
  if (WantsHelp(args, kHelp.c_str())) return 0;
  if (args.size() != 2) return Refuse("tune-build needs IN.tune and OUT.cmf (see --help)");
  std::vector<uint8_t> source;
  if (!ReadFileBytes(args[0], source)) return Fail("cannot read " + args[0]);
  const std::string text(source.begin(), source.end());
  Score score;
  ScoreError error;
  std::vector<uint8_t> file;
  std::string summary;
  // BuildTune runs only when the whole score was read without error, so it can count on a nonzero
  // tempo and at least one voice.
  if (!ReadScore(text, score, error) || !BuildTune(score, file, error, summary)) {
    if (error.line > 0)
      return Fail(args[0] + ": line " + std::to_string(error.line) + ": " + error.message);
    return Fail(args[0] + ": " + error.message);
  }
  // The output is written only after the tune is complete and within the size limit, so a score
  // with an error leaves an existing OUT.cmf as it was.
  if (!WriteFileBytes(args[1], file)) return Fail("cannot write " + args[1]);
  std::printf("%s: %s\n", args[1].c_str(), summary.c_str());
  return 0;
}

}  // namespace zz::tool
