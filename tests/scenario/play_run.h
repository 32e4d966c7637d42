// A picture to play, written into a game's directory, and the steps of choosing it.
#ifndef ZZ_TESTS_SCENARIO_PLAY_RUN_H
#define ZZ_TESTS_SCENARIO_PLAY_RUN_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/pack.h"
#include "files/pcx.h"
#include "play/picture_file.h"
#include "scenario/game_run.h"

namespace zz::testing {

inline int At(const Pixels& p, int x, int y) {
  return p[static_cast<size_t>(y * kScreenWidth + x)];
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The picture file of the dots, one dot a line with CR LF.
inline std::string DotFileText(const std::vector<Dot>& dots) {
  std::string text;
  for (const Dot& d : dots) {
    text += std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.labelX) + "," +
            std::to_string(d.labelY) + "\r\n";
  }
  return text;
}

// n dots on a grid of the picture area, 40 pixels apart, each label 6 pixels right of its dot.
inline std::vector<Dot> GridDots(int n) {
  std::vector<Dot> dots;
  for (int i = 0; i < n; ++i) {
    const int x = 130 + 40 * (i % 12);
    const int y = 20 + 40 * (i / 12);
    dots.push_back(Dot{x, y, x + 6, y - 4});
  }
  return dots;
}

// An image of the picture area's width as a packed PCX, drawn at x 104 by the game.
struct Image {
  int width = 536;
  int height = 368;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(536 * 368, 15);
  void Fill(int x1, int y1, int x2, int y2, int colour) {  // screen coordinates
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels[static_cast<size_t>(y * width + x - 104)] = colour;
  }
  void Outline(int x1, int y1, int x2, int y2, int colour) {
    Fill(x1, y1, x2, y1, colour);
    Fill(x1, y2, x2, y2, colour);
    Fill(x1, y1, x1, y2, colour);
    Fill(x2, y1, x2, y2, colour);
  }
  std::vector<uint8_t> Packed() const {
    std::array<uint32_t, 16> palette{};
    return PackContainer(EncodePcx(width, height, pixels, palette));
  }
};

// The start image of the fixtures: a light blue band under the dots.
inline Image StartImage() {
  Image image;
  image.Fill(104, 330, 639, 360, 9);
  return image;
}

// The finished drawing: a black square with a smaller one inside it.
inline Image FinishedImage() {
  Image image;
  image.Outline(200, 100, 400, 300, 0);
  image.Outline(250, 150, 350, 250, 0);
  return image;
}

// A picture family STEM.DOT, STEM.1 and STEM.2; leave an image out with the flags.
inline void WritePicture(const std::filesystem::path& dir, const std::string& stem,
                         const std::vector<Dot>& dots, bool with_start = true,
                         bool with_finished = true) {
  WriteText(dir / (stem + ".DOT"), DotFileText(dots));
  if (with_start) WriteBytes(dir / (stem + ".1"), StartImage().Packed());
  if (with_finished) WriteBytes(dir / (stem + ".2"), FinishedImage().Packed());
}

// The game's bank sounds, so clicks, misses and hints are heard and logged.
inline void AddBankSounds(const GameRun& run) {
  std::filesystem::copy_file(std::filesystem::path(ZZ_GAME_DATA_DIR) / "dots.pow",
                             run.dir() / "dots.pow");
}

// Opens the picture dialog at at_ms and chooses the first name of the list with "Ok". The
// wipe and the dots are done by kPictureReadyMs later, whichever wipe it is.
constexpr int64_t kPictureReadyMs = 20000;
inline void ChooseFirstPicture(GameRun& run, int64_t at_ms) {
  run.Click(at_ms, 48, 67);          // the new-picture button
  run.Click(at_ms + 300, 260, 135);  // line 1 of the list
  run.Click(at_ms + 600, 384, 231);  // "Ok"
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_PLAY_RUN_H
