/*
 * Checks the game's file layer on a real file system: name lookup, open modes, reads and writes,
 * error numbers and temporary files. Each test runs in its own fresh current directory, so
 * relative names such as "sub/Cat.1" resolve there and leftovers can be checked by listing it.
 * Tests that lower a resource limit or need permission bits to count run their body in a child
 * process. Such a body reports by its exit status, since a failed expectation in the child would
 * not reach the parent's results.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files_scratch_dir.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace zz {
namespace {

using testing::EntriesOf;
using testing::ReadTextFile;
using testing::WriteTextFile;

class GameFiles : public ::testing::Test {
 protected:
  // One read of at most 256 bytes, so it suits only short test files. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::string ReadAll(const std::string& name) {
    GameFile file;
    EXPECT_EQ(OpenGameFile(m, name, kOpenRead, file), kFileOk) << name;
    std::string text(256, '\0');
    size_t got = 0;
    EXPECT_EQ(file.Read(text.data(), text.size(), got), kFileOk);
    text.resize(got);
    return text;
  }

  // Declared first so that the directory exists before the machine is built and is removed after
  // the machine is gone.
  testing::ScratchDir dir;
  HeadlessHost host;
  Machine m{host};
};

TEST_F(GameFiles, NamesAreFoundWithoutRegardToLetterCase) {
  WriteTextFile("title.tny", "title");
  std::filesystem::create_directory("sub");
  WriteTextFile("sub/Cat.1", "cat");

  EXPECT_EQ(ReadAll("TITLE.TNY"), "title");
  EXPECT_EQ(ReadAll("Title.Tny"), "title");
  EXPECT_EQ(ReadAll("sub/CAT.1"), "cat");
  EXPECT_EQ(ResolveGameFileName("TITLE.TNY"), "title.tny");
  EXPECT_EQ(ResolveGameFileName("sub/cat.1"), "sub/Cat.1");
  EXPECT_TRUE(GameFileExists(m, "TITLE.tny"));

  // The directory part is taken as it stands.
  GameFile file;
  EXPECT_EQ(OpenGameFile(m, "SUB/cat.1", kOpenRead, file), kFilePathNotFound);
  EXPECT_FALSE(GameFileExists(m, "SUB/cat.1"));
  // Only ASCII letters are folded.
  WriteTextFile("\xc3\xa9t\xc3\xa9.dot", "summer");
  // The name asked for differs from the stored one in plain letters, which would fold, and in the
  // second byte of each accented letter (89 against A9), which must not.
  EXPECT_EQ(OpenGameFile(m, "\xc3\x89T\xc3\x89.DOT", kOpenRead, file), kFileNotFound);
}

// Needs a file system that tells case apart; otherwise the second write would replace the first
// file.
TEST_F(GameFiles, AnExactMatchWinsOverOneInOtherCase) {
  WriteTextFile("a.dot", "lower");
  WriteTextFile("A.DOT", "upper");
  EXPECT_EQ(ReadAll("A.DOT"), "upper");
  EXPECT_EQ(ReadAll("a.dot"), "lower");
}

TEST_F(GameFiles, MissingFilesAndBadNamesGiveErrorNumbers) {
  GameFile file;
  EXPECT_EQ(OpenGameFile(m, "NOPE.DOT", kOpenRead, file), kFileNotFound);
  EXPECT_EQ(OpenGameFile(m, "NOPE.DOT", kOpenReadWrite, file), kFileNotFound);
  EXPECT_EQ(OpenGameFile(m, "", kOpenRead, file), kFileNotFound);
  // The explicit length 7 keeps the zero byte and the "B" after it in the string; a plain literal
  // would end at "A.DOT".
  EXPECT_EQ(OpenGameFile(m, std::string("A.DOT\0B", 7), kOpenRead, file), kFileNotFound);
  EXPECT_EQ(OpenGameFile(m, "missing/A.DOT", kOpenRead, file), kFilePathNotFound);
  WriteTextFile("plain", "x");
  // A regular file in the directory position gives the same number as a missing directory.
  EXPECT_EQ(OpenGameFile(m, "plain/A.DOT", kOpenRead, file), kFilePathNotFound);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(GameFileExists(m, "NOPE.DOT"));
  EXPECT_FALSE(GameFileExists(m, ""));
}

TEST_F(GameFiles, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directory("cat.dot");
  ASSERT_EQ(::mkfifo("pipe.dot", 0644), 0);
  // A pipe without a writer would block a plain open; the game must get an answer at once.
  for (const char* name : {"CAT.DOT", "PIPE.DOT"}) {
    // Both modes matter: on Linux a read-only open of a pipe without a writer blocks, while a
    // read-write open succeeds at once.
    for (int mode : {kOpenRead, kOpenReadWrite}) {
      GameFile file;
      EXPECT_EQ(OpenGameFile(m, name, mode, file), kFileAccessError) << name << " " << mode;
      EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(GameFileExists(m, name)) << name;
  }
}

TEST_F(GameFiles, ReadingWritingAndSeeking) {
  WriteTextFile("data.bin", "hello world");
  GameFile file;
  ASSERT_EQ(OpenGameFile(m, "DATA.BIN", kOpenReadWrite, file), kFileOk);
  EXPECT_EQ(file.Length(), 11);
  ASSERT_EQ(file.Seek(6), kFileOk);
  char buffer[16] = {};
  size_t got = 0;
  EXPECT_EQ(file.Read(buffer, sizeof buffer, got), kFileOk);
  EXPECT_EQ(std::string(buffer, got), "world");  // short only at the end of the file
  EXPECT_EQ(file.Position(), 11);
  // Reading at the end is a success with zero bytes, not an error.
  EXPECT_EQ(file.Read(buffer, sizeof buffer, got), kFileOk);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(file.Seek(0), kFileOk);
  EXPECT_EQ(file.Write("J", 1), kFileOk);
  // A refused seek leaves the file open, as the move below relies on.
  EXPECT_EQ(file.Seek(-1), kFileAccessError);

  GameFile moved(std::move(file));
  EXPECT_FALSE(file.IsOpen());  // NOLINT(bugprone-use-after-move): a moved-from file is closed
  ASSERT_TRUE(moved.IsOpen());
  moved.Close();
  EXPECT_EQ(ReadTextFile("data.bin"), "Jello world");

  // A closed file answers with the bad-handle number.
  EXPECT_EQ(moved.Read(buffer, 1, got), kFileBadHandle);
  EXPECT_EQ(moved.Write("x", 1), kFileBadHandle);
  EXPECT_EQ(moved.Seek(0), kFileBadHandle);
  EXPECT_EQ(moved.Length(), -1);
}

TEST_F(GameFiles, ReadWriteOpensReadOnlyWhereWritingIsNotAllowed) {
  WriteTextFile("locked.dot", "locked");
  ASSERT_EQ(::chmod("locked.dot", 0444), 0);
  // The scratch directory is created with mode 0700, so another user could not reach the file in
  // it without this.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // Exit status 1, 2 or 3 names the step that failed; 99 means the child could not give up root,
  // for whom the permission bits would not count.
  const int status = testing::RunUnprivileged([this] {
    GameFile file;
    if (OpenGameFile(m, "LOCKED.DOT", kOpenReadWrite, file) != kFileOk) return 1;
    char buffer[8];
    size_t got = 0;
    if (file.Read(buffer, sizeof buffer, got) != kFileOk || got != 6) return 2;
    if (file.Write("x", 1) != kFilePermissionDenied) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadTextFile("locked.dot"), "locked");
}

TEST_F(GameFiles, DeletingFindsTheNameWithoutRegardToCase) {
  WriteTextFile("picture.1", "x");
  std::filesystem::create_directory("folder.dot");
  EXPECT_EQ(DeleteGameFile(m, "PICTURE.1"), kFileOk);
  EXPECT_FALSE(std::filesystem::exists("picture.1"));
  EXPECT_EQ(DeleteGameFile(m, "PICTURE.1"), kFileNotFound);
  EXPECT_EQ(DeleteGameFile(m, "FOLDER.DOT"), kFileAccessError);
  EXPECT_TRUE(std::filesystem::is_directory("folder.dot"));
}

TEST_F(GameFiles, AFullDiskIsReportedAsSuch) {
  // A file size limit makes the system take part of a write and refuse the rest, as a disk that
  // fills up does.
  const int status = testing::RunInChild([this] {
    // By default this signal kills the process; ignored, it lets the write return an error
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Sets the hard limit too, which an unprivileged process cannot raise again, so it must stay
    // in the child.
    struct rlimit limit = {100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    TempFile temp;
    if (temp.Create(m, "", "PICTURE.$$$") != kFileOk) return 2;
    const std::string data(4096, 'x');
    // Of the 4096 bytes only 100 fit; the partial write must not pass as success.
    if (temp.file().Write(data.data(), data.size()) != kFileDiskFull) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The temporary file is destroyed when the body returns, before the child exits, so even a
  // failed write leaves nothing behind.
  EXPECT_EQ(EntriesOf("."), std::vector<std::string>{});

  struct Case {
    int error;
    int number;
  };
  const Case cases[] = {
      {ENOSPC, kFileDiskFull},         {EDQUOT, kFileDiskFull},
      {EACCES, kFilePermissionDenied}, {EPERM, kFilePermissionDenied},
      {EROFS, kFilePermissionDenied},  {ENOENT, kFileNotFound},
      {ENOTDIR, kFilePathNotFound},    {EIO, kFileDeviceError},
      {EMFILE, kFileTooManyFiles},     {0, kFileOk},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorFromErrno(c.error), c.number) << c.error;
}

class TempFiles : public GameFiles {
 protected:
  // Puts links at the exact base names the tests ask for. A create that followed one would write
  // into "victim".
  void SetUp() override {
    WriteTextFile("victim", "precious");
    std::filesystem::create_symlink("victim", "TEMP.$$$");
    std::filesystem::create_symlink("victim", "PICTURE.$$$");
  }
};

TEST_F(TempFiles, PlantedLinksAreNeverFollowedOrReplaced) {
  for (const char* base : {"TEMP.$$$", "PICTURE.$$$"}) {
    TempFile temp;
    ASSERT_EQ(temp.Create(m, "", base), kFileOk) << base;
    EXPECT_NE(temp.path(), base);
    // The path must start with the base name and a dot, so "TEMP.$$$" gives "TEMP.$$$." plus a
    // suffix.
    EXPECT_EQ(temp.path().rfind(std::string(base) + ".", 0), 0u) << temp.path();
    ASSERT_EQ(temp.file().Write("scribble", 8), kFileOk);
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and report its regular target.
    ASSERT_EQ(::lstat(temp.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // readable by the player only
  }
  EXPECT_EQ(ReadTextFile("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink("TEMP.$$$"));
  EXPECT_TRUE(std::filesystem::is_symlink("PICTURE.$$$"));
  EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"PICTURE.$$$", "TEMP.$$$", "victim"}));
}

TEST_F(TempFiles, EachFileIsNewAndGoesAwayWhenDone) {
  const std::string sub = dir.path() + "/sub/";
  std::filesystem::create_directory(sub);
  {
    TempFile a;
    TempFile b;
    ASSERT_EQ(a.Create(m, sub, "PICTURE.$$$"), kFileOk);
    ASSERT_EQ(b.Create(m, sub, "PICTURE.$$$"), kFileOk);
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().rfind(sub, 0), 0u);
    // Creating again replaces the earlier file of the same object.
    const std::string first = a.path();
    ASSERT_EQ(a.Create(m, sub, "PICTURE.$$$"), kFileOk);
    EXPECT_FALSE(std::filesystem::exists(first));
    // One file of b and the second one of a; the first one of a is gone.
    EXPECT_EQ(EntriesOf(sub).size(), 2u);
    b.Remove();
    EXPECT_FALSE(b.file().IsOpen());
    EXPECT_EQ(EntriesOf(sub).size(), 1u);
  }
  EXPECT_TRUE(EntriesOf(sub).empty());

  // Also when the program ends at once.
  try {
    TempFile c;
    ASSERT_EQ(c.Create(m, sub, "PICTURE.$$$"), kFileOk);
    // The handler below is needed: without one, C++ does not promise to unwind the stack and run
    // the destructor of c.
    throw ProgramEnd{};
  } catch (const ProgramEnd&) {
  }
  EXPECT_TRUE(EntriesOf(sub).empty());
}

TEST_F(TempFiles, CreatingWhereNothingCanBeWrittenFails) {
  TempFile temp;
  EXPECT_EQ(temp.Create(m, "missing/", "TEMP.$$$"), kFilePathNotFound);
  EXPECT_EQ(temp.Create(m, "victim/", "TEMP.$$$"), kFilePathNotFound);
  EXPECT_FALSE(temp.file().IsOpen());
  EXPECT_TRUE(temp.path().empty());
  std::filesystem::create_directory("ro");
  ASSERT_EQ(::chmod("ro", 0555), 0);
  // Without this the denial could come from the scratch directory itself rather than from "ro".
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const int status = testing::RunUnprivileged([this] {
    TempFile probe;
    return probe.Create(m, "ro/", "TEMP.$$$") == kFilePermissionDenied ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zz
