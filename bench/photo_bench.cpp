// zigzaggo-tool picture-from-image on a phone photo of a colouring page, 24 and 48 million
// pixels: the time of a whole run of the real tool and, in the counter peak_MB, the most memory
// it held (its largest resident set, read when it ends). ZIGZAGGO_TOOL names another build of
// the tool to measure.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// After <cstdio>: the JPEG library's header uses FILE.
#include <jpeglib.h>

namespace zz {
namespace {

namespace fs = std::filesystem;

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Grey paper lit unevenly, with grain, and a large outline in pen, saved as a JPEG of quality
// 90 a row at a time.
bool WritePhoto(const std::string& path, int width, int height) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(3 * static_cast<size_t>(width));
  uint32_t grain = 12345;
  const double cx = width / 2.0, cy = height / 2.0, r = height * 0.4, pen = height / 200.0;
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      grain = grain * 1103515245u + 12345u;
      int v = 200 - 40 * x / width + static_cast<int>((grain >> 16) % 13);
      if (std::fabs(std::hypot(x - cx, y - cy) - r) < pen) v = 40;
      row[3 * static_cast<size_t>(x)] = row[3 * static_cast<size_t>(x) + 1] =
          static_cast<JSAMPLE>(v);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<JSAMPLE>(v - 10);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void PictureFromPhoto(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  // 4:3, as phones take them: 6000 x 4000 is 24 million pixels, 8000 x 6000 is 48.
  const int width = megapixels == 24 ? 6000 : 8000;
  const int height = megapixels == 24 ? 4000 : 6000;
  const char* other = std::getenv("ZIGZAGGO_TOOL");
  const std::string tool = other != nullptr ? other : std::string(ZZ_BIN_DIR) + "/zigzaggo-tool";
  std::string pattern = (fs::temp_directory_path() / "zz-photo-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path dir = pattern;
  const std::string photo = (dir / "photo.jpg").string();
  if (!WritePhoto(photo, width, height)) {
    state.SkipWithError("cannot write the photo");
    return;
  }
  const std::string out = (dir / "out").string();
  long peak_kb = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(99);
      ::execl(tool.c_str(), tool.c_str(), "picture-from-image", photo.c_str(), "PHOTO", out.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(98);
    }
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the tool did not make the picture");
      break;
    }
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(PictureFromPhoto)->Arg(24)->Arg(48)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zz
