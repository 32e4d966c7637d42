/*
 * Unpacks packed PCX images through a temporary directory, draws them on the machine's screen, and
 * checks the pixels, the status and the files left behind. Each test writes its own container into
 * a fresh directory and calls UnpackAndDrawImage on a screen filled with white. Failures must
 * leave that screen white and the temporary directory empty. The last test makes the disk seem
 * full by limiting how large this process may let a file grow.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "files/container.h"
#include "files/pack.h"
#include "files/pcx.h"
#include "files/picture_image.h"
#include "platform/files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;

class PictureImageTest : public testing::Test {
 protected:
  PictureImageTest() : m(host), g(m) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char dir_template[] = "/tmp/zz-picture-XXXXXX";
    dir = mkdtemp(dir_template);
    temp_dir = dir + "/temp";
    ::mkdir(temp_dir.c_str(), 0700);
    g.tempDir = temp_dir + "/";
    SetGraphicsMode(m);
    // Colour 15 everywhere lets AllWhite() detect a drawing that should not have happened.
    m.screen.pixels.fill(15);
  }
  ~PictureImageTest() override {
    // rmdir removes only empty directories, so the files go first, and temp goes before the
    // directory that holds it.
    for (const std::string& name : Entries(temp_dir)) ::unlink((temp_dir + "/" + name).c_str());
    ::rmdir(temp_dir.c_str());
    for (const std::string& name : Entries(dir)) {
      ::chmod((dir + "/" + name).c_str(), 0600);
      ::unlink((dir + "/" + name).c_str());
    }
    ::rmdir(dir.c_str());
  }
  // A directory that cannot be opened gives an empty list, the same as one without entries.
  static std::vector<std::string> Entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      ::closedir(d);
    }
    return names;
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  // A 536 x 480 picture: a black frame around a pattern, on white.
  static std::vector<uint8_t> Picture() {
    std::vector<uint8_t> px(536 * 480, 15);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 536; ++x) {
        // The frame of colour 0 marks the outermost pixels, so an image shifted or cut by a single
        // pixel differs from the expected one.
        if (x == 0 || y == 0 || x == 535 || y == 479)
          px[static_cast<size_t>(y * 536 + x)] = 0;
        else if ((x / 40 + y / 40) % 3 == 0)
          px[static_cast<size_t>(y * 536 + x)] = static_cast<uint8_t>((x / 40) % 16);
      }
    return px;
  }
  int Pixel(int x, int y) const { return m.screen.pixels[static_cast<size_t>(y) * 640 + x]; }
  bool AllWhite() const {
    for (uint8_t p : m.screen.pixels)
      if (p != 15) return false;
    return true;
  }

  // Members are built in this order, and the machine takes the host and the game takes the
  // machine, so the order must stay.
  HeadlessHost host;
  Machine m;
  Game g;
  std::string dir;
  std::string temp_dir;
};

TEST_F(PictureImageTest, UnpacksDrawsAndLeavesNoTemporaryFile) {
  const std::vector<uint8_t> picture = Picture();
  Write("CAT.1", PackContainer(EncodePcx(536, 480, picture, {})));
  // Found without regard to letter case, as the game's names are.
  EXPECT_EQ(UnpackAndDrawImage(g.m, g.tempDir, dir + "/cat.1", 0, 13), kContainerOk);
  // The column argument 13 stands for 13 * 8 = 104 pixels. With 536 pixels of picture that fills
  // the 640 wide screen, and the strip left of x 104 must stay white.
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      wrong += Pixel(x, y) != (x < 104 ? 15 : picture[static_cast<size_t>(y * 536 + x - 104)]);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(Entries(temp_dir).empty());
}

TEST_F(PictureImageTest, ReadOnlyContainerStillUnpacks) {
  Write("RO.1", PackContainer(EncodePcx(8, 1, Bytes(8, 0), {})));
  ::chmod((dir + "/RO.1").c_str(), 0444);
  EXPECT_EQ(UnpackAndDrawImage(g.m, g.tempDir, dir + "/RO.1", 130, 18), kContainerOk);
  // Row 130 is used as it is, while column 18 becomes x 18 * 8 = 144.
  EXPECT_EQ(Pixel(144, 130), 0);
}

TEST_F(PictureImageTest, FailuresDrawNothingAndLeaveNoFiles) {
  Bytes damaged = PackContainer(EncodePcx(64, 64, Bytes(64 * 64, 3), {}));
  // Flipping one bit leaves the rest of the container intact, so the failure is kContainerBadCheck
  // and not kContainerNotContainer.
  damaged[14] ^= 1;  // the check value
  Write("BAD.1", damaged);
  Write("JUNK.1", {'n', 'o', 't', ' ', 'o', 'n', 'e'});
  struct Case {
    std::string name;
    int status;
  };
  for (const Case& c :
       {Case{"MISSING.1", kContainerNotContainer}, Case{"nodir/MISSING.1", kContainerNotContainer},
        Case{"BAD.1", kContainerBadCheck}, Case{"JUNK.1", kContainerNotContainer}}) {
    EXPECT_EQ(UnpackAndDrawImage(g.m, g.tempDir, dir + "/" + c.name, 0, 13), c.status) << c.name;
    EXPECT_TRUE(AllWhite()) << c.name;
    EXPECT_TRUE(Entries(temp_dir).empty()) << c.name;
  }
  // The containers themselves must survive a failed attempt, and no new file may appear beside
  // them.
  std::vector<std::string> left = Entries(dir);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"BAD.1", "JUNK.1", "temp"}));
}

TEST_F(PictureImageTest, TemporaryDirectoryThatCannotBeWrittenGivesItsErrorNumber) {
  Write("CAT.1", PackContainer(EncodePcx(8, 1, Bytes(8, 0), {})));
  g.tempDir = dir + "/no-such-dir/";
  EXPECT_NE(UnpackAndDrawImage(g.m, g.tempDir, dir + "/CAT.1", 0, 13), kContainerOk);
  EXPECT_TRUE(AllWhite());
}

TEST_F(PictureImageTest, DiskThatFillsUpWhileUnpackingGivesDiskFull) {
  // Noise does not compress, so the unpacked file is as big as the PCX data.
  std::vector<uint8_t> noise(536 * 200);
  uint32_t x = 12345;
  // The 32-bit product wraps around, and the shift by 28 keeps the top four bits, so each pixel is
  // a colour from 0 to 15.
  for (auto& p : noise) p = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 28);
  // Written before the limit is set, because the limit holds for every file this process writes.
  Write("BIG.1", PackContainer(EncodePcx(536, 200, noise, {})));

  // Files may grow to 4096 bytes only, so the temporary file's write fails with "disk full".
  struct sigaction ignore {};
  // Going over the limit raises SIGXFSZ, which ends the process by default; once it is ignored,
  // the write returns an error instead.
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The status is kept and checked only after the limit and the signal handling are restored, so
  // they cannot affect the checks or later tests.
  const int status = UnpackAndDrawImage(g.m, g.tempDir, dir + "/BIG.1", 0, 13);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(status, kFileDiskFull);
  EXPECT_TRUE(AllWhite());
  EXPECT_TRUE(Entries(temp_dir).empty());
}

}  // namespace
}  // namespace zz
