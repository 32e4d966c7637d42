// The tune builder as a person making tunes uses it: the real zigzaggo-tool on a score file,
// and the tune it writes played by the game's own reader, sequencer and FM chip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/fm.h"
#include "sound/music.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

// The rate in the F-number formula of KeyRecorder, where it turns register values back into hertz.
// Another value here would move every recorded pitch by the same ratio.
constexpr double kChipHz = 49716.0;

// A file that cannot be opened gives an empty vector instead of an error, so callers check the
// size or the result of ReadCmfTune before they look at the bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Runs tune-build on a score written to score.tune; the exit status, stderr in err.txt.
int Build(const std::string& score, const std::string& out = "tune.cmf") {
  testing::WriteTextFile("score.tune", score);
  // These are relative paths, so a test makes its ScratchDir before it calls Build. Each run
  // overwrites out.txt and err.txt, which therefore hold the output of the latest run.
  const std::string command = std::string(ZZ_BIN_DIR) + "/zigzaggo-tool tune-build score.tune " +
                              out + " >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, from which the exit code has to be unpacked. -1 cannot be
  // confused with an exit code and stands for a command that did not exit normally.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A note as the chip plays it: a voice keyed on at one tick and off at another.
struct Heard {
  int64_t on_tick = 0;
  // -1 while the key is still down; WriteRegister looks for it to find the note that a key off
  // ends.
  int64_t off_tick = -1;
  double hz = 0.0;
  int voice = 0;
};

// Records the chip's registers and every key on and off of the nine voices.
struct KeyRecorder : OplSink {
  // The last value written to each register. All start at 0, so the voices begin keyed off. The
  // pitch of a voice is spread over two registers, so a write to one needs the remembered value of
  // the other.
  int reg[256] = {};
  // Set by the test's own loop. Whether the loop counts it up before or after Advance decides
  // which tick an event is stamped with.
  int64_t tick = 0;
  std::vector<Heard> notes;
  void WriteRegister(int r, int v) override {
    // Must be read before the new value is stored. Without it, a second write with the key bit
    // still set would be taken for a new note.
    const bool was_on = r >= 0xB0 && r <= 0xB8 && (reg[r] & 0x20) != 0;
    reg[r] = v;
    if (r < 0xB0 || r > 0xB8) return;
    const int voice = r - 0xB0;
    const bool on = (v & 0x20) != 0;
    if (on && !was_on) {
      // Ten bits: the top two come with the key-on write, the low eight from the register at 0xA0,
      // which must have been written before. With v = 0x32 and 0x44 there, fnum is 0x244 = 580 and
      // block is 4, so the pitch is 580 * 49716 / 2^16 = 440.0 Hz. Later pitch writes during the
      // note do not change the recorded value.
      const int fnum = ((v & 3) << 8) | reg[0xA0 + voice];
      const int block = (v >> 2) & 7;
      notes.push_back({tick, -1, fnum * kChipHz / std::pow(2.0, 20 - block), voice});
    } else if (!on && was_on) {
      // A note is added only when the voice was off, so a voice has at most one open note and this
      // closes just that one.
      for (Heard& n : notes) {
        if (n.voice == voice && n.off_tick < 0) n.off_tick = tick;
      }
    }
  }
};

// Equal temperament counted from A4, MIDI note 69. C4 is 60, nine semitones lower: 440 * 2^(-9/12)
// = 261.6 Hz.
double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// At 120 quarters a minute a quarter lasts 0.5 s. G4 has no length and takes over the eighth of
// E4, so voice 1 fills its first bar with 0.5 + 0.25 + 0.25 + 1.0 = 2 s. In the second bar the
// dotted half lasts 1.5 s and 8+16 is a tie of 0.25 + 0.125 = 0.375 s. The second line for voice 1
// names no instrument and keeps the lead.
TEST(TuneBuild, NotesOfSeveralVoicesSoundAtTheScoresTimesAndPitches) {
  testing::ScratchDir dir;
  ASSERT_EQ(Build("# two voices at 120 quarters a minute\n"
                  "title Test\n"
                  "tempo 120\n"
                  "time 4/4\n"
                  "instrument lead flute\n"
                  "instrument low bass volume 50\n"
                  "voice 1 lead: C4/4 E4/8 G4 r/2 | \n"
                  "voice 1: A4/2. Bb4/8+16 r/16 |\n"
                  "voice 3 low: C3/2 <G2 D3>/2 | F#2/1 |\n"),
            0)
      << testing::ReadTextFile("err.txt");
  EXPECT_NE(testing::ReadTextFile("out.txt").find("9 notes in 2 voices, 4.0 seconds"),
            std::string::npos)
      << testing::ReadTextFile("out.txt");

  const std::vector<uint8_t> file = ReadFile("tune.cmf");
  CmfTune tune;
  ASSERT_TRUE(ReadCmfTune(file.data(), file.size(), tune));
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[0], 'C');
  EXPECT_EQ(file[1], 'T');
  // Fatal, because the rate sets the limit of the playing loop below and scales every expected
  // time.
  ASSERT_GT(tune.ticks_per_second, 0);
  // Channels count from 1 in the score and from 0 here, so voices 1 and 3 are entries 0 and 2.
  EXPECT_EQ(tune.channel_in_use[0], 1);
  EXPECT_EQ(tune.channel_in_use[1], 0);
  EXPECT_EQ(tune.channel_in_use[2], 1);
  // The level check that follows indexes both entries. It masks the low six bits, where a larger
  // number means quieter, and it compares the bass with the flute, so it also relies on the two
  // sounds having the same carrier level at full volume.
  ASSERT_EQ(tune.instruments.size(), 2u);
  // The bass at half volume: its carrier 6 dB (eight steps of 0.75 dB) quieter than the sound.
  EXPECT_EQ(tune.instruments[1].level[1] & 0x3F, (tune.instruments[0].level[1] & 0x3F) + 8);

  KeyRecorder chip;
  CmfSequencer sequencer;
  sequencer.Start(file.data(), file.size(), tune, chip);
  const int64_t tps = tune.ticks_per_second;
  // The tick goes up before Advance, so what the nth call plays is stamped n, and only notes keyed
  // on inside Start can have tick 0. The limit of ten seconds ends the loop for a tune that never
  // stops.
  while (sequencer.playing() && chip.tick < 10 * tps) {
    ++chip.tick;
    sequencer.Advance(1);
  }
  // The tune ends with its longest voice, four seconds in.
  EXPECT_FALSE(sequencer.playing());
  EXPECT_EQ(sequencer.status(), 0);
  EXPECT_EQ(chip.tick, 4 * tps);

  struct Expected {
    double on_s, off_s;
    int midi;
  };
  // Quarter notes of half a second; the chord's two notes start and end together.
  const Expected want[] = {
      {0.0, 0.5, 60}, {0.5, 0.75, 64}, {0.75, 1.0, 67}, {2.0, 3.5, 69}, {3.5, 3.875, 70},
      {0.0, 1.0, 48}, {1.0, 2.0, 43},  {1.0, 2.0, 50},  {2.0, 4.0, 42},
  };
  // With the counts equal and each expected note found below, no extra note can have sounded.
  ASSERT_EQ(chip.notes.size(), std::size(want));
  for (const Expected& e : want) {
    SCOPED_TRACE(e.midi);
    // Start tick and pitch together identify a note, which keeps the two notes of the chord apart.
    // The tolerance of 0.3 percent allows for the rounding of the F-number but is far below a
    // semitone, which is about 6 percent.
    const auto found = std::find_if(chip.notes.begin(), chip.notes.end(), [&](const Heard& h) {
      return h.on_tick == std::lround(e.on_s * tps) &&
             std::abs(h.hz - NoteHz(e.midi)) < NoteHz(e.midi) * 0.003;
    });
    // Fatal, because the iterator is dereferenced on the next line.
    ASSERT_NE(found, chip.notes.end());
    EXPECT_EQ(found->off_tick, std::lround(e.off_s * tps));
  }
}

// The three later events have no length and take over the quarter of the first, so the score is
// note, rest, note, rest, one second each. The pace now comes from the timer divisor given to
// FmMusic, not from a loop that counts ticks.
TEST(TuneBuild, RendersAtTheScoresTempoOnTheChip) {
  testing::ScratchDir dir;
  // One A4 a second at 60 quarters a minute, then silence to the end.
  ASSERT_EQ(Build("tempo 60\ninstrument a flute\nvoice 1 a: A4/4 r A4 r\n"), 0)
      << testing::ReadTextFile("err.txt");
  const std::vector<uint8_t> file = ReadFile("tune.cmf");
  CmfTune tune;
  ASSERT_TRUE(ReadCmfTune(file.data(), file.size(), tune));
  FmMusic fm(44100);
  ASSERT_TRUE(fm.Start(file, MusicTimerDivisor(tune.ticks_per_second)));
  // Four seconds long: still playing a tenth of a second before the end, over just after.
  constexpr int kFrames = 44100 * 39 / 10;
  // Room for four seconds of interleaved stereo, though only kFrames = 171990 frames, 3.9 s, are
  // rendered into it. The energy windows below end at 3.9 s at the latest, so they stay within the
  // rendered part.
  std::vector<int16_t> out(2 * 44100 * 4, 0);
  fm.Render(out.data(), kFrames);
  EXPECT_NE(fm.Status(), 0);
  // Another 0.2 s, which carries playback from 3.9 s to 4.1 s, past the end at 4.0 s.
  std::vector<int16_t> rest(2 * 44100 / 5, 0);
  fm.Render(rest.data(), 44100 / 5);
  EXPECT_EQ(fm.Status(), 0);
  // A second a note: each A4 sounds in its own second and has faded in the rest after it.
  const auto energy = [&](double from_s, double to_s) {
    double sum = 0.0;
    // The even samples are the left channel; one side is enough to tell a note from a rest.
    for (auto f = static_cast<size_t>(from_s * 44100); f < static_cast<size_t>(to_s * 44100); ++f)
      sum += double(out[2 * f]) * out[2 * f];
    return sum;
  };
  for (double note_s : {0.0, 2.0}) {
    SCOPED_TRACE(note_s);
    // The windows leave out the edges of the note and give its release 0.3 s to fade. The sums
    // cover 0.9 s and 0.6 s and are not averaged, so a factor of 100 is about 67 in mean power.
    // The + 1 keeps the bound above zero when the rest is completely silent.
    EXPECT_GT(energy(note_s + 0.05, note_s + 0.95),
              100.0 * (energy(note_s + 1.3, note_s + 1.9) + 1));
  }
}

struct BadScore {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  // Only a pointer is kept. The text must outlive the test run, which is why the scores built with
  // WithHead are constants at namespace scope and not temporaries in the list of cases.
  const char* score;
  int line;  // 0: the score as a whole
  const char* message;
};

class TuneBuildRefuses : public ::testing::TestWithParam<BadScore> {};

TEST_P(TuneBuildRefuses, WithTheLineAndAReason) {
  testing::ScratchDir dir;
  const BadScore& c = GetParam();
  EXPECT_EQ(Build(c.score), 1);
  const std::string err = testing::ReadTextFile("err.txt");
  const std::string where =
      c.line > 0 ? "score.tune: line " + std::to_string(c.line) + ": " : "score.tune: ";
  EXPECT_NE(err.find(where + c.message), std::string::npos) << err;
  // A refused score must leave no output behind.
  EXPECT_FALSE(std::filesystem::exists("tune.cmf"));
}

constexpr const char* kHead = "tempo 100\ninstrument a flute\n";

std::string WithHead(const std::string& rest) {
  return kHead + rest;
}

const std::string kTenNotes =
    WithHead("voice 1 a: <C4 D4 E4 F4 G4>/2\nvoice 2 a: r/4 <A4 B4 C5 D5 E5>/4\n");
// The first bar is full with three quarters. The half note then brings the second bar to 2 of its
// 3 beats when the bar line comes.
const std::string kThreeFour = WithHead("time 3/4\nvoice 1 a: C4/4 D4 E4 | F4/2 |\n");
const std::string kPickup =
    "tempo 90\ntime 4/4 pickup /4\ninstrument a flute\n"
    "voice 1 a: G4/4 | C5/1 | G4/8 |\n";
const std::string kTempoTwice = WithHead("tempo 100\n");
const std::string kNoOctave = WithHead("voice 1 a: C4/4 D/4\n");
const std::string kTooHigh = WithHead("voice 1 a: C9/4\n");
const std::string kOffGrid = WithHead("voice 1 a: C4/7\n");
// A dotted 32nd is 3/64 of a whole note, while the plain 32nd would be 1/32.
const std::string kTooManyDots = WithHead("voice 1 a: C4/32.\n");
const std::string kNoLength = WithHead("voice 1 a: C4\n");
const std::string kOpenChord = WithHead("voice 1 a: <C4 E4/4\n");
// The repeated pitch is not next to its twin, so comparing neighbours alone would miss it.
const std::string kSamePitch = WithHead("voice 1 a: <C4 E4 C4>/4\n");
const std::string kNoColon = WithHead("voice 1 a C4/4\n");
const std::string kChannel17 = WithHead("voice 17 a: C4/4\n");
const std::string kUnknownInstrument = WithHead("voice 1 b: C4/4\n");
// Voice 1 already has an instrument here, which must not carry over to voice 2.
const std::string kNewVoiceUnnamed = WithHead("voice 1 a: C4/4\nvoice 2: C4/4\n");
// H4 may leave out its length after C4/4, so the letter is the only mistake.
const std::string kNotANote = WithHead("voice 1 a: C4/4 H4\n");

INSTANTIATE_TEST_SUITE_P(
    Scores, TuneBuildRefuses,
    ::testing::Values(
        BadScore{"TempoTwice", kTempoTwice.c_str(), 3, "the tempo is already set on line 1"},
        BadScore{"NoTempo", "instrument a flute\nvoice 1 a: C4/4\n", 2,
                 "the tempo comes before the first voice"},
        BadScore{"BadTempo", "tempo fast\n", 1, "tempo takes the quarter notes a minute"},
        BadScore{"UnknownVerb", "tempo 100\nvolume 3\n", 2, "unknown line \"volume\""},
        BadScore{"UnknownSound", "tempo 100\ninstrument a trumpet\n", 2,
                 "no sound called trumpet; the sounds are musicbox, flute"},
        BadScore{"InstrumentTwice", "tempo 100\ninstrument a flute\ninstrument a bass\n", 3,
                 "the instrument a is already named on line 2"},
        BadScore{"LoudVolume", "tempo 100\ninstrument a flute volume 120\n", 2,
                 "the volume is a percentage from 1 to 100"},
        BadScore{"UnknownInstrument", kUnknownInstrument.c_str(), 3, "no instrument called b"},
        BadScore{"NewVoiceUnnamed", kNewVoiceUnnamed.c_str(), 4,
                 "the first line of voice 2 names its instrument"},
        BadScore{"NoColon", kNoColon.c_str(), 3,
                 "a voice line is: voice CHANNEL INSTRUMENT: notes (the colon is missing)"},
        BadScore{"Channel17", kChannel17.c_str(), 3,
                 "a voice line is: voice CHANNEL INSTRUMENT: notes, the channel 1 to 16"},
        BadScore{"NoOctave", kNoOctave.c_str(), 3, "a pitch needs its octave, as in C4"},
        BadScore{"TooHigh", kTooHigh.c_str(), 3, "the pitch is outside C1 to C8 (at \"C9/4\")"},
        BadScore{"OffGrid", kOffGrid.c_str(), 3, "1/7 of a whole note does not fit the tick grid"},
        BadScore{"TooManyDots", kTooManyDots.c_str(), 3, "too many dots for the tick grid"},
        BadScore{"NoLength", kNoLength.c_str(), 3, "the first note of a voice needs a length"},
        BadScore{"NotANote", kNotANote.c_str(), 3, "\"H\" is not a note"},
        BadScore{"OpenChord", kOpenChord.c_str(), 3, "the chord has no closing >"},
        BadScore{"SamePitchInAChord", kSamePitch.c_str(), 3, "the chord has C4 twice"},
        BadScore{"BarLine", kThreeFour.c_str(), 4, "the bar line falls 2 beats into a bar"},
        BadScore{"BarLineAfterPickup", kPickup.c_str(), 4,
                 "the bar line falls 0.5 beats into a bar (at \"|\")"},
        BadScore{"TenNotesAtOnce", kTenNotes.c_str(), 4, "more than nine notes sound at once here"},
        BadScore{"NoVoice", "tempo 100\n# nothing to play\n", 0, "the score has no voice"}),
    [](const ::testing::TestParamInfo<BadScore>& info) { return std::string(info.param.name); });

TEST(TuneBuild, CommandLine) {
  testing::ScratchDir dir;
  const std::string tool = std::string(ZZ_BIN_DIR) + "/zigzaggo-tool";
  const auto run = [&](const std::string& args) {
    const int raw = std::system((tool + " " + args + " >out.txt 2>err.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run("tune-build --help"), 0);
  EXPECT_NE(testing::ReadTextFile("out.txt").find("musicbox"), std::string::npos);
  EXPECT_EQ(run("tune-build missing.tune out.cmf"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("cannot read missing.tune"), std::string::npos);
  // Exit code 2 is kept for wrong arguments; a file that cannot be read or written gives 1.
  EXPECT_EQ(run("tune-build only-one.tune"), 2);  // a wrong command line
  // A valid score, so that the failure of the next run can only come from the output path.
  testing::WriteTextFile("ok.tune", "tempo 100\ninstrument a flute\nvoice 1 a: C4/4\n");
  EXPECT_EQ(run("tune-build ok.tune no-such-dir/out.cmf"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("cannot write"), std::string::npos);
}

// --- The tunes the game ships ---

struct ShippedTune {
  std::string name;
  std::vector<uint8_t> file;
};

std::vector<ShippedTune> ShippedTunes() {
  std::vector<ShippedTune> tunes;
  for (const auto& entry : std::filesystem::directory_iterator(ZZ_GAME_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    // The length test comes first because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive, so a file ending in ".cmf" is passed over.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".CMF")
      tunes.push_back({name, ReadFile(entry.path().string())});
  }
  // A directory is listed in no particular order; sorting makes the tests visit the tunes in the
  // same order on each machine.
  std::sort(tunes.begin(), tunes.end(),
            [](const ShippedTune& a, const ShippedTune& b) { return a.name < b.name; });
  return tunes;
}

TEST(ShippedTunes, TheTitleTuneAndAtLeastSevenOthersInEightThreeNames) {
  const std::vector<ShippedTune> tunes = ShippedTunes();
  ASSERT_GE(tunes.size(), 8u);
  EXPECT_TRUE(std::any_of(tunes.begin(), tunes.end(),
                          [](const ShippedTune& t) { return t.name == "CALIOPE.CMF"; }));
  for (const ShippedTune& t : tunes) {
    // Eight characters, the dot and three more make 12.
    EXPECT_LE(t.name.size(), 12u) << t.name;
    EXPECT_EQ(t.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << t.name;
  }
}

// Each tune plays through the game's driver: a CMF the game accepts, heard from its start to
// its end without a long gap and without clipping, ending by itself within its length.
TEST(ShippedTunes, PlayToTheirEndWithinTheirLengthAndAreHeardThroughout) {
  const std::vector<ShippedTune> tunes = ShippedTunes();
  ASSERT_FALSE(tunes.empty());
  for (const ShippedTune& t : tunes) {
    SCOPED_TRACE(t.name);
    ASSERT_GE(t.file.size(), 2u);
    EXPECT_EQ(t.file[0], 'C');
    EXPECT_EQ(t.file[1], 'T');
    EXPECT_LE(t.file.size(), kMusicBufferBytes);
    CmfTune tune;
    ASSERT_TRUE(ReadCmfTune(t.file.data(), t.file.size(), tune));
    EXPECT_FALSE(tune.instruments.empty());
    FmMusic fm(44100);
    ASSERT_TRUE(fm.Start(t.file, MusicTimerDivisor(tune.ticks_per_second)));

    // Rendered a tenth of a second at a time until the driver's status falls to 0.
    constexpr int kStep = 4410;
    std::vector<int16_t> piece(2 * kStep);
    double seconds = 0.0;
    double longest_gap_s = 0.0;
    double gap_s = 0.0;
    double sum_squares = 0.0;
    int peak = 0;
    // The limit of two minutes stops the loop for a tune whose status never reaches 0; the length
    // check below then fails.
    while (fm.Status() != 0 && seconds < 120.0) {
      // Silence first, so that samples of the previous step cannot count as sound in this one.
      std::fill(piece.begin(), piece.end(), 0);
      fm.Render(piece.data(), kStep);
      int piece_peak = 0;
      for (int16_t s : piece) {
        piece_peak = std::max(piece_peak, std::abs(static_cast<int>(s)));
        sum_squares += double(s) * s;
      }
      peak = std::max(peak, piece_peak);
      // A step is quiet only if no sample reaches 100, and one louder sample starts the gap again
      // from 0. Nineteen quiet steps in a row, 1.9 s, still pass the check below.
      gap_s = piece_peak < 100 ? gap_s + 0.1 : 0.0;
      longest_gap_s = std::max(longest_gap_s, gap_s);
      // Whole steps are counted, so a tune that ends within a step is measured as up to 0.1 s
      // longer than it is.
      seconds += 0.1;
    }
    const bool title = t.name == "CALIOPE.CMF";
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, title ? 45.0 : 60.0);
    EXPECT_LT(longest_gap_s, 2.0);
    // The divisor is the number of samples in both channels. If the tune was over at once it is 0
    // and the result is not a number, which fails both comparisons below.
    const double rms = std::sqrt(sum_squares / (seconds * 44100 * 2));
    EXPECT_GT(rms, 500.0);   // well above silence
    EXPECT_LT(rms, 6000.0);  // background music, not loud
    EXPECT_LT(peak, 30000);  // never at the 16-bit limit
  }
}

// Each tune, played tick by tick through the game's CMF sequencer: a tune of parts (at least
// three chip voices sound together) that ends on a short rest, so that nothing is cut off when
// the next tune starts.
TEST(ShippedTunes, SoundInThreeVoicesAndEndOnAShortRest) {
  const std::vector<ShippedTune> tunes = ShippedTunes();
  ASSERT_FALSE(tunes.empty());
  for (const ShippedTune& t : tunes) {
    SCOPED_TRACE(t.name);
    CmfTune tune;
    ASSERT_TRUE(ReadCmfTune(t.file.data(), t.file.size(), tune));
    KeyRecorder chip;
    CmfSequencer sequencer;
    sequencer.Start(t.file.data(), t.file.size(), tune, chip);
    int most_at_once = 0;
    // Here the tick goes up after Advance, so an event of the nth call is stamped n - 1.
    while (sequencer.playing() && chip.tick < 120 * tune.ticks_per_second) {
      sequencer.Advance(1);
      ++chip.tick;
      int keyed = 0;
      // Bit 0x20 of registers 0xB0 to 0xB8 is the key of each voice. The count is taken once
      // Advance has returned, so it shows voices held together at the end of a tick.
      for (int v = 0; v < 9; ++v) keyed += (chip.reg[0xB0 + v] & 0x20) != 0 ? 1 : 0;
      most_at_once = std::max(most_at_once, keyed);
    }
    EXPECT_FALSE(sequencer.playing());
    EXPECT_GE(most_at_once, 3);
    ASSERT_FALSE(chip.notes.empty());
    int64_t last_off = 0;
    for (const Heard& n : chip.notes) {
      // An open note still has off_tick -1 and would drop out of the maximum unnoticed, making the
      // final rest look longer.
      ASSERT_GE(n.off_tick, 0) << "a note still sounds at the end";
      last_off = std::max(last_off, n.off_tick);
    }
    const double rest_s = static_cast<double>(chip.tick - last_off) / tune.ticks_per_second;
    EXPECT_GE(rest_s, 0.2);
    EXPECT_LE(rest_s, 1.6);
  }
}

}  // namespace
}  // namespace zz
