// Measures what the headless machine played: runs of sound and their frequency, from the
// recorded stereo samples.
#ifndef ZZ_TESTS_UNIT_AUDIO_MEASURE_H
#define ZZ_TESTS_UNIT_AUDIO_MEASURE_H

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zz::testing {

constexpr int kRate = 44100;

// The left channel of interleaved stereo samples.
inline std::vector<int> LeftChannel(const std::vector<int16_t>& stereo) {
  std::vector<int> left;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}
inline std::vector<int> RightChannel(const std::vector<int16_t>& stereo) {
  std::vector<int> right;
  for (size_t i = 1; i < stereo.size(); i += 2) right.push_back(stereo[i]);
  return right;
}

// A run of frames that are not silent.
struct Run {
  size_t begin = 0;
  size_t end = 0;  // one past the last
  size_t length() const { return end - begin; }
};

// Runs of non-zero frames; silences shorter than `bridge` frames are taken as part of a run.
inline std::vector<Run> SoundingRuns(const std::vector<int>& s, size_t bridge = 1) {
  std::vector<Run> runs;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i >= s.size()) break;
    Run r{i, i};
    size_t j = i;
    while (j < s.size()) {
      if (s[j] != 0) {
        r.end = ++j;
        continue;
      }
      size_t k = j;
      while (k < s.size() && s[k] == 0) ++k;
      if (k - j >= bridge || k >= s.size()) break;
      j = k;
    }
    runs.push_back(r);
    i = r.end;
  }
  return runs;
}

// Sign changes of the signal within [begin, end).
inline int ZeroCrossings(const std::vector<int>& s, size_t begin, size_t end) {
  int crossings = 0;
  int last = 0;
  for (size_t i = begin; i < end && i < s.size(); ++i) {
    if (s[i] == 0) continue;
    const int sign = s[i] > 0 ? 1 : -1;
    if (last != 0 && sign != last) ++crossings;
    last = sign;
  }
  return crossings;
}

// Frequency of a square or other two-sided wave over a run, from its crossings.
inline double FrequencyHz(const std::vector<int>& s, const Run& r) {
  return ZeroCrossings(s, r.begin, r.end) / 2.0 * kRate / static_cast<double>(r.length());
}

// Frames of a speaker tone of `units` thirty-seconds of a tick.
inline double ToneFrames(int64_t units) {
  return units * 2048.0 * kRate / 1193180.0;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_AUDIO_MEASURE_H
