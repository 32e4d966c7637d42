#include "platform/speaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/audio.h"
#include "platform/machine.h"

namespace zz {

namespace {

constexpr size_t kQueueSize = 32;
constexpr double kMicrosPerUnit = 1e6 * kTimerPeriodsPerToneUnit / kTimerHz;
// The longest tone the speaker queue can time: 65535 ticks.
constexpr int64_t kLongestToneUnits = int64_t{65535} * 32;

int64_t CeilMicros(double us) {
  return static_cast<int64_t>(std::ceil(us - 1e-6));
}

std::string TicksText(double ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", ticks);
  return text;
}

// Puts one tone of `units` into the queue, waiting while the queue is full. Returns the moment,
// in host microseconds, at which the tone ends.
double EnqueueTone(Machine& m, int frequency_hz, int64_t units) {
  Audio& a = m.audio;
  StartAudio(m);
  const auto drop_finished = [&] {
    const auto now = static_cast<double>(m.host.NowMicros());
    while (!a.speaker_ends_us.empty() && a.speaker_ends_us.front() <= now) {
      a.speaker_ends_us.pop_front();
    }
  };
  drop_finished();
  while (a.speaker_ends_us.size() >= kQueueSize) {
    m.host.WaitUntil(CeilMicros(a.speaker_ends_us.front()));
    drop_finished();
  }
  const auto now = static_cast<double>(m.host.NowMicros());
  const double start = a.speaker_ends_us.empty() ? now : std::max(now, a.speaker_ends_us.back());
  const double end = start + static_cast<double>(units) * kMicrosPerUnit;
  a.speaker_ends_us.push_back(end);
  {
    AudioLock lock(m.host);
    a.speaker_tones.push_back({frequency_hz, units});
  }
  return end;
}

// Whole thirty-seconds of a tick for a duration in ticks, the nearest one.
int64_t ToneUnits(double duration_ticks) {
  if (!(duration_ticks > 0)) return 0;  // also NaN
  const double units = std::nearbyint(duration_ticks * 32.0);
  return units >= static_cast<double>(kLongestToneUnits) ? kLongestToneUnits
                                                         : static_cast<int64_t>(units);
}

// Frequencies of the notes C to B in the speaker's default octave, a just major scale on
// C = 1057.2 Hz (so A sounds at 1762 Hz and B at 1982 Hz), the sharps between them.
constexpr double kNoteRatio[12] = {1.0,       16.0 / 15, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                                   45.0 / 32, 3.0 / 2,   8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8};
constexpr double kDefaultOctaveC = 1057.2;
constexpr int kDefaultOctave = 4;

struct TuneState {
  int length = 4;   // a quarter note
  int tempo = 120;  // quarter notes a minute
  int octave = kDefaultOctave;
  int sounding_eighths = 7;  // music normal: 7/8 of the note sounds
};

int ReadNumber(const std::string& s, size_t& i, int fallback) {
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
  int value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    value = std::min(value * 10 + (s[i] - '0'), 99999);
    ++i;
  }
  return value;
}

}  // namespace

void QueueTone(Machine& m, int frequency_hz, double duration_ticks) {
  m.host.LogEvent("tone " + std::to_string(frequency_hz) + " " + TicksText(duration_ticks));
  const int64_t units = ToneUnits(duration_ticks);
  if (units == 0) return;
  EnqueueTone(m, frequency_hz, units);
}

void PlaySpeakerTune(Machine& m, const std::string& notes) {
  TuneState t;
  double end_us = static_cast<double>(m.host.NowMicros());
  // A note of length n at the tempo lasts 4 / n quarter notes; the queue times it in whole
  // units, the sounding part being its share of those units.
  const auto play = [&](int semitone, int length, int dots, bool rest) {
    double quarters = 4.0 / std::max(1, length);
    double extra = quarters;
    for (int d = 0; d < dots; ++d) {
      extra /= 2;
      quarters += extra;
    }
    const double seconds = quarters * 60.0 / std::max(32, t.tempo);
    const auto units = static_cast<int64_t>(seconds * kTimerHz / kTimerPeriodsPerToneUnit);
    if (units <= 0) return;
    const int64_t sounding = rest ? 0 : units * t.sounding_eighths / 8;
    if (sounding > 0) {
      int octave = t.octave;
      while (semitone < 0) semitone += 12, --octave;
      while (semitone > 11) semitone -= 12, ++octave;
      const double hz =
          kDefaultOctaveC * kNoteRatio[semitone] * std::pow(2.0, octave - kDefaultOctave);
      const int frequency = static_cast<int>(std::lround(hz));
      m.host.LogEvent("tone " + std::to_string(frequency) + " " +
                      TicksText(static_cast<double>(sounding) / 32));
      end_us = EnqueueTone(m, frequency, sounding);
    }
    if (units > sounding) end_us = EnqueueTone(m, 0, units - sounding);
  };
  static const int kSemitoneOf[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  size_t i = 0;
  while (i < notes.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(notes[i++])));
    if (c >= 'A' && c <= 'G') {
      int semitone = kSemitoneOf[c - 'A'];
      if (i < notes.size() && (notes[i] == '#' || notes[i] == '+'))
        ++semitone, ++i;
      else if (i < notes.size() && notes[i] == '-')
        --semitone, ++i;
      const int length = ReadNumber(notes, i, t.length);
      int dots = 0;
      while (i < notes.size() && notes[i] == '.') ++dots, ++i;
      play(semitone, length, dots, false);
    } else if (c == 'P') {
      const int length = ReadNumber(notes, i, t.length);
      int dots = 0;
      while (i < notes.size() && notes[i] == '.') ++dots, ++i;
      play(0, length, dots, true);
    } else if (c == 'L') {
      t.length = std::clamp(ReadNumber(notes, i, t.length), 1, 64);
    } else if (c == 'T') {
      t.tempo = std::clamp(ReadNumber(notes, i, t.tempo), 32, 255);
    } else if (c == 'O') {
      t.octave = std::clamp(ReadNumber(notes, i, t.octave), 0, 6);
    } else if (c == '>') {
      t.octave = std::min(t.octave + 1, 6);
    } else if (c == '<') {
      t.octave = std::max(t.octave - 1, 0);
    } else if (c == 'M' && i < notes.size()) {
      const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(notes[i++])));
      if (mode == 'N') t.sounding_eighths = 7;
      if (mode == 'L') t.sounding_eighths = 8;
      if (mode == 'S') t.sounding_eighths = 6;
    }
    // Anything else (blanks, foreground and background switches) changes nothing here.
  }
  m.host.WaitUntil(CeilMicros(end_us));
}

}  // namespace zz
