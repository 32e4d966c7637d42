#include "files/tempdir.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "files_scratch_dir.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace zz {
namespace {

using testing::EntriesOf;
using testing::ReadTextFile;
using testing::WriteTextFile;

// A directory part under a file: nothing can ever be created there.
constexpr const char* kUnwritable = "/dev/null/nowhere";

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    host.conditions.env["TEMP"] = "";
    host.conditions.env["TMP"] = "";
    host.conditions.env["TMPDIR"] = "";
    std::filesystem::create_directory("t");
    temp = dir.path() + "/t";
  }

  testing::ScratchDir dir;
  std::string temp;
  HeadlessHost host;
  Machine m{host};
  Game g{m};
};

TEST_F(TempDir, TheDirectoryNamedByTempComesFirst) {
  struct Case {
    std::string temp_value;
    std::string tmp_value;
    std::string tmpdir_value;
    std::string expected;
  };
  const Case cases[] = {
      {temp, "", "", temp + "/"},                        // a slash is added
      {temp + "/", "", "", temp + "/"},                  // but not twice
      {"", temp, "", temp + "/"},                        // TMP when TEMP is empty
      {temp, kUnwritable, "", temp + "/"},               // TEMP wins over TMP
      {"", "", temp, temp + "/"},                        // TMPDIR when both are empty
      {temp + "/missing", temp, "", temp + "/"},         // a missing directory: the next one
      {kUnwritable, "", temp, temp + "/"},               // TEMP names no directory at all
      {"", kUnwritable, temp, temp + "/"},               // nor TMP
      {temp + "/missing", "", "", "/tmp/"},              // then the system's, not the current one
      {kUnwritable, kUnwritable, kUnwritable, "/tmp/"},  // whichever of them fail
      {"", "", "", "/tmp/"},                             // none set: never the root
      {"/", "", "", "/tmp/"},                            // nor when named
      {"", "", "//", "/tmp/"},                           // by any spelling
      {"", "", dir.path() + "/../../../..", "/tmp/"},    // or any way there
  };
  for (const Case& c : cases) {
    host.conditions.env["TEMP"] = c.temp_value;
    host.conditions.env["TMP"] = c.tmp_value;
    host.conditions.env["TMPDIR"] = c.tmpdir_value;
    g.tempDir = "unset";
    FindTempDir(g.m, g.tempDir);
    EXPECT_EQ(g.tempDir, c.expected)
        << c.temp_value << " | " << c.tmp_value << " | " << c.tmpdir_value;
    EXPECT_TRUE(EntriesOf(temp).empty());
    EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"t"});  // no probe left behind
  }
}

TEST_F(TempDir, TheCurrentDirectoryOnlyWhenTmpTakesNothing) {
  host.conditions.env["TEMP"] = temp + "/missing";
  struct Case {
    const char* name;
    const char* current;  // relative to the test's directory; nullptr: it vanishes first
    bool ends;
  };
  const Case cases[] = {
      {"a writable current directory", ".", false},
      {"a vanished one", nullptr, true},
      {"the root, even for a player who may write there", "/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A child of its own sees a read-only /tmp; the rest of the machine keeps its own.
    const int status = testing::RunInChild([&] {
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", "/tmp", "tmpfs", MS_RDONLY, nullptr) != 0)
        return 10;
      // The test's directory lies under the /tmp that is now hidden: it is reached from the
      // current directory only.
      if (c.current == nullptr) {
        if (::mkdir("gone", 0700) != 0 || ::chdir("gone") != 0 || ::rmdir("../gone") != 0)
          return 11;
      } else if (::chdir(c.current) != 0) {
        return 11;
      }
      try {
        FindTempDir(g.m, g.tempDir);
      } catch (const ProgramEnd&) {
        return c.ends ? 0 : 2;
      }
      return !c.ends && g.tempDir.empty() ? 0 : 1;
    });
    if (status == 10) GTEST_SKIP() << "no mount namespace for a read-only /tmp";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(EntriesOf("."), std::vector<std::string>{"t"});  // no probe left behind
  }
}

TEST_F(TempDir, WhenNothingCanBeWrittenTheGameSaysSoAndEnds) {
  host.conditions.env["TEMP"] = temp;
  // With no file handle to spare, no candidate can take a file.
  const int status = testing::RunInChild([this] {
    // With no file handle to spare, the undefined-behaviour checker of a sanitizer build
    // cannot look up the host's type the first time; one call beforehand spares it that.
    (void)m.host.NowMicros();
    struct rlimit limit = {0, 0};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    try {
      FindTempDir(g.m, g.tempDir);
      return 1;
    } catch (const ProgramEnd&) {
    }
    const std::vector<std::string> expected = {
        "Sorry, I can't find anywhere to write my temporary files to!",
        "Please consult your DOS manual on how to set up a TEMP environment variable,",
        "or if you're running this program from a CD-ROM, try copying it onto your",
        "hard disk and then run it.",
    };
    return host.text_lines() == expected ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(TempDir, PlantedFilesAndLinksAreLeftAlone) {
  WriteTextFile("victim", "precious");
  std::filesystem::create_symlink(dir.path() + "/victim", temp + "/TEMP.$$$");
  std::filesystem::create_symlink(dir.path() + "/victim", temp + "/PICTURE.$$$");
  WriteTextFile("TEMP.$$$", "keep me");
  host.conditions.env["TEMP"] = temp;

  FindTempDir(g.m, g.tempDir);
  EXPECT_EQ(g.tempDir, temp + "/");
  EXPECT_EQ(ReadTextFile("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(temp + "/TEMP.$$$"));
  EXPECT_TRUE(std::filesystem::is_symlink(temp + "/PICTURE.$$$"));
  EXPECT_EQ(EntriesOf(temp), (std::vector<std::string>{"PICTURE.$$$", "TEMP.$$$"}));

  host.conditions.env["TEMP"] = ".";
  FindTempDir(g.m, g.tempDir);
  EXPECT_EQ(g.tempDir, "./");
  EXPECT_EQ(ReadTextFile("TEMP.$$$"), "keep me");
  EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"TEMP.$$$", "t", "victim"}));
}

}  // namespace
}  // namespace zz
