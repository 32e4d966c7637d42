// Playing a picture in a game run: the pictures the play tests use and the steps of choosing one.
#ifndef ZZ_TESTS_SCENARIO_PLAY_RUN_H
#define ZZ_TESTS_SCENARIO_PLAY_RUN_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/game_run.h"
#include "scenario/picture_fixtures.h"

namespace zz::testing {

inline int At(const Pixels& p, int x, int y) {
  return p[static_cast<size_t>(y * kScreenWidth + x)];
}

// Screen pixels (x1, y1)-(x2, y2) of an image drawn at (104, 0) set to colour.
inline void Paint(PictureImage& image, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      image.pixels[static_cast<size_t>(y - kPictureTop) * static_cast<size_t>(image.width) +
                   static_cast<size_t>(x - kPictureLeft)] = static_cast<uint8_t>(colour);
    }
  }
}

// The start image of the play tests: white with a light blue band under the dots.
inline PictureImage BandImage() {
  PictureImage image = PlainImage(15, kPictureWidth, 480);
  Paint(image, 104, 330, 639, 360, 9);
  return image;
}

// The finished drawing of the play tests: a black square (200,100)-(400,300) with a smaller one
// (250,150)-(350,250) inside it.
inline PictureImage SquaresImage() {
  PictureImage image = PlainImage(15);
  for (const int inset : {0, 50}) {
    const int x1 = 200 + inset, y1 = 100 + inset, x2 = 400 - inset, y2 = 300 - inset;
    Paint(image, x1, y1, x2, y1, 0);
    Paint(image, x1, y2, x2, y2, 0);
    Paint(image, x1, y1, x1, y2, 0);
    Paint(image, x2, y1, x2, y2, 0);
  }
  return image;
}

// STEM.DOT with the dots, the band start image and the squares; leave an image out with the flags.
inline void WritePlayPicture(const GameRun& run, const std::string& stem,
                             const std::vector<Dot>& dots, bool with_start = true,
                             bool with_finished = true) {
  WritePicture(run.dir().string(), stem, dots,
               with_start ? std::optional<PictureImage>(BandImage()) : std::nullopt,
               with_finished ? std::optional<PictureImage>(SquaresImage()) : std::nullopt);
}

// The game's bank sounds, so clicks, misses and hints are heard and logged.
inline void AddBankSounds(const GameRun& run) {
  std::filesystem::copy_file(std::filesystem::path(ZZ_GAME_DATA_DIR) / "dots.pow",
                             run.dir() / "dots.pow");
}

// Opens the picture dialog at at_ms and chooses the first name of the list with "Ok". The
// wipe and the dots are done by kPictureReadyMs, whichever wipe it is.
constexpr int64_t kPictureReadyMs = 20000;
inline void ChooseFirstPicture(GameRun& run, int64_t at_ms) {
  run.Click(at_ms, 48, 67);          // the new-picture button
  run.Click(at_ms + 300, 260, 135);  // line 1 of the list
  run.Click(at_ms + 600, 384, 231);  // "Ok"
}

// The screens of a run that chooses its first picture, joins it with key A and colours in the
// point (x, y) magenta: just before the colouring click and just after it.
struct JoinedAndColoured {
  size_t finished = 0;
  size_t coloured = 0;
};
inline JoinedAndColoured JoinAndColourIn(GameRun& run, int x, int y) {
  const int64_t start = kTitleGoneMs;
  ChooseFirstPicture(run, start);
  const int64_t ready = start + kPictureReadyMs;
  run.host.ScheduleKey(ready * 1000, "a");
  const int64_t done = ready + 8000;
  JoinedAndColoured shots;
  shots.finished = run.ShotAt(done);
  run.Click(done + 100, 426, 400);  // magenta
  run.Click(done + 300, x, y);
  shots.coloured = run.ShotAt(done + 500);
  run.Run(done + 600);
  return shots;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_PLAY_RUN_H
