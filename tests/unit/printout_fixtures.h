// Printer streams as the game sends them, and the pages a PDF shows when the PDF renderer of
// the system draws it.
#ifndef ZZ_TESTS_UNIT_PRINTOUT_FIXTURES_H
#define ZZ_TESTS_UNIT_PRINTOUT_FIXTURES_H

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "desktop/printer_backends.h"
#include "platform/printing/escp_render.h"

namespace zz::testing {

using Bytes = std::vector<uint8_t>;

// Sets an environment variable for one scope.
class EnvSetting {
 public:
  EnvSetting(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvSetting() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The 960 column bytes of one band with the given columns set.
inline Bytes Band(const std::vector<std::pair<int, uint8_t>>& columns) {
  Bytes band(960, 0);
  for (const auto& [column, pins] : columns) band[static_cast<size_t>(column)] = pins;
  return band;
}

// The whole stream of a print: line spacing, each band (an empty one sends only its line end),
// the last line end and the form feed.
inline Bytes GameStream(const std::vector<Bytes>& bands) {
  Bytes s = {0x1B, 0x33, 0x14, 0x0D, 0x0A};
  for (const Bytes& band : bands) {
    if (!band.empty()) {
      s.insert(s.end(), {0x1B, 0x4C, 0xC0, 0x03});
      s.insert(s.end(), band.begin(), band.end());
    }
    s.insert(s.end(), {0x0D, 0x0A});
  }
  s.insert(s.end(), {0x0D, 0x0A, 0x0C});
  return s;
}

// A picture-like print: 46 bands with a ring and a few full columns.
inline Bytes PictureStream() {
  std::vector<Bytes> bands;
  for (int b = 0; b < 46; ++b) {
    Bytes band(960, 0);
    for (int x = 100; x < 640; ++x) {
      for (int r = 0; r < 8; ++r) {
        const int y = 8 * b + r;
        const int dx = x - 370;
        const int dy = y - 184;
        const int d2 = dx * dx + dy * dy;
        if ((d2 > 140 * 140 && d2 < 146 * 146) || x % 90 == 0) {
          band[static_cast<size_t>(x)] |= static_cast<uint8_t>(0x80 >> r);
        }
      }
    }
    if (b % 7 == 3) band.clear();  // some blank bands
    bands.push_back(band);
  }
  return GameStream(bands);
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Draws every page of the PDF at 360 dots per inch with the system's PDF renderer; a pixel
// darker than mid-grey is ink. False (and why) when the PDF cannot be drawn.
inline bool RasterisePdf(const std::string& pdf, const std::string& prefix,
                         std::vector<printing::PrintedPage>& pages, std::string& error) {
  std::string output;
  const int status =
      printing::RunProgram({"pdftoppm", "-r", "360", "-gray", pdf, prefix}, true, output);
  if (status != 0) {
    error = "pdftoppm failed (" + std::to_string(status) + "): " + output;
    return false;
  }
  pages.clear();
  for (int n = 1;; ++n) {
    std::ifstream in(prefix + "-" + std::to_string(n) + ".pgm", std::ios::binary);
    if (!in) break;
    std::string magic;
    int width = 0;
    int height = 0;
    int max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || max != 255) {
      error = "unexpected PGM from pdftoppm";
      return false;
    }
    printing::PrintedPage page;
    page.width = width;
    page.height = height;
    page.stride = (width + 7) / 8;
    page.bits.assign(static_cast<size_t>(page.stride) * static_cast<size_t>(height), 0);
    std::vector<char> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      in.read(row.data(), width);
      for (int x = 0; x < width; ++x) {
        if (static_cast<uint8_t>(row[static_cast<size_t>(x)]) < 128) {
          page.bits[static_cast<size_t>(y) * static_cast<size_t>(page.stride) +
                    static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
    pages.push_back(std::move(page));
  }
  if (pages.empty()) error = "pdftoppm drew no page";
  return !pages.empty();
}

// Pixels inked on one page with no ink within a pixel of them on the other, both ways. The
// PDF renderer smooths an image drawn at its own resolution, which moves edges by up to a
// pixel; a dot out of place or missing shows up all the same.
inline long InkDifferences(const printing::PrintedPage& a, const printing::PrintedPage& b) {
  auto near = [](const printing::PrintedPage& page, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (page.InkAt(x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  long differences = 0;
  const int width = a.width > b.width ? a.width : b.width;
  const int height = a.height > b.height ? a.height : b.height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      differences += (a.InkAt(x, y) && !near(b, x, y)) + (b.InkAt(x, y) && !near(a, x, y));
    }
  }
  return differences;
}

inline long InkCount(const printing::PrintedPage& page) {
  long count = 0;
  for (uint8_t byte : page.bits) {
    for (int bit = 0; bit < 8; ++bit) count += (byte >> bit) & 1;
  }
  return count;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_PRINTOUT_FIXTURES_H
