// Every PCX image the project ships, and pictures drawn here, pack and unpack to the same bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pack.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Image {
  std::string name;
  Bytes bytes;
};

// The extension is lowered before the comparison, so PICTURE.PCX is found on a case-sensitive file
// system too.
bool IsPcxName(const fs::path& p) {
  std::string ext = p.extension().string();
  ext = AsciiLower(ext);
  return ext == ".pcx";
}

// Appends to out, so results from several directories add up. A directory that does not exist adds
// nothing and fails nothing.
void CollectPcx(const fs::path& dir, std::vector<Image>& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || !IsPcxName(entry.path())) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    // Stream buffer iterators take the raw bytes without skipping white space. An empty file stays
    // in the list and is expected to give kContainerEmpty later.
    out.push_back({entry.path().string(),
                   Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>())});
  }
}

// A 536 x 480 picture drawn with the game's own primitives: outlines, fills and dots.
Bytes DrawnPicture(int seed) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, 639, 479, 15);
  for (int k = 0; k < 12; ++k) {
    // The centre stays in x 150..589 and y 40..439, so even the widest box, at k = 11, reaches
    // from x 130 to 620 at most, inside the columns kept below.
    const int x = 150 + (k * 37 + seed * 53) % 440;
    const int y = 40 + (k * 71 + seed * 29) % 400;
    DrawLine(m, x, y, 104 + (x * 3 + k * 11) % 536, (y * 5 + k) % 480, 0);
    DrawBox(m, x - 20, y - 15, x + 20 + k, y + 15, 0);
    // Seed 0 stays a pure line drawing. The fill colour runs from 1 to 15, never the 0 of the
    // outlines.
    if (seed > 0) FloodFill(m, x, y, (k + seed) % 15 + 1, 0);
    DrawCircle(m, x, y, 3, 12);
  }
  Bytes pixels;
  for (int y = 0; y < 480; ++y) {
    // Columns 104..639 give the 536 pixels per row that EncodePcx is told to expect.
    for (int x = 104; x < 640; ++x) pixels.push_back(static_cast<uint8_t>(ReadPixel(m, x, y)));
  }
  return EncodePcx(536, 480, pixels, {});
}

TEST(PackPictures, EveryPcxImagePacksAndUnpacksToTheSameBytes) {
  std::vector<Image> images;
  for (int seed = 0; seed < 3; ++seed)
    images.push_back({"drawn" + std::to_string(seed), DrawnPicture(seed)});
  // Goes up two levels from the data directory; a trailing slash in the macro would use up one of
  // them.
  const fs::path top = fs::path(ZZ_TEST_DATA_DIR).parent_path().parent_path();
  CollectPcx(top / "assets", images);
  CollectPcx(top / "fuzz" / "corpus" / "pcx", images);
  for (const Image& image : images) {
    // 32767 is the largest size the signed 16-bit header field holds; 4096 cuts the same image
    // into more blocks.
    for (int block : {32767, 4096}) {
      PackOptions options;
      options.block_size = block;
      const Bytes packed = PackContainer(image.bytes, options);
      MemoryInput in(packed);
      MemoryOutput out;
      EXPECT_EQ(DecompressContainer(in, out, 1 << 20),
                image.bytes.empty() ? kContainerEmpty : kContainerOk)
          << image.name;
      EXPECT_EQ(out.bytes, image.bytes) << image.name << " block " << block;
      // Line drawings shrink to a small part of their PCX size.
      if (image.name.rfind("drawn", 0) == 0) {
        // Only the drawn pictures must shrink to under a third; image files from disk need only
        // survive the round trip.
        EXPECT_LT(packed.size() * 3, image.bytes.size()) << image.name;
      }
    }
  }
}

}  // namespace
}  // namespace zz
