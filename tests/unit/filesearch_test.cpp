/*
 * Checks a DOS-style file search run over a real directory: matching of 8.3 names, decoding of the
 * packed find-data record, and the walk from one match to the next. The first three tests need no
 * files and call the helpers directly. The rest create files by relative name in a scratch
 * directory, call FindFirst once and then FindNext with the same record until the result code is
 * no longer 0, and read each match through the Found functions. Directory order is not fixed, so
 * lists are sorted before they are compared with literal names.
 */
#include "platform/filesearch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files_scratch_dir.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace zz {
namespace {

using testing::WriteTextFile;

// The part before the dot and the extension are matched apart, so "*" alone asks for an empty
// extension: it takes README and refuses CAT.DOT. A "?" may stand for a missing character only at
// the end of its part: "A?.DOT" takes A.DOT, but "A?C.DOT" refuses AC.DOT.
TEST(DosPattern, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"CAT.DOT", "*.DOT", true},
      {"cat.dot", "*.DOT", true},
      {"CAT.DOT", "*.dot", true},
      {"cat.dotx", "*.DOT", false},
      {"catdot", "*.DOT", false},
      {"CAT.DO", "*.DOT", false},
      {"SONG.CMF", "*.CMF", true},
      {"SONG.CMF", "*.DOT", false},
      {"CAT.DOT", "*.*", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"CAT.DOT", "*", false},
      {"A", "?", true},
      {"AB", "?", false},
      {"A.DOT", "?", false},
      {"ABC.DOT", "A?C.DOT", true},
      {"abc.dot", "A?C.DOT", true},
      {"AC.DOT", "A?C.DOT", false},
      {"ABBC.DOT", "A?C.DOT", false},
      {"A.DOT", "A?.DOT", true},
      {"AB.DOT", "A?.DOT", true},
      {"ABC.DOT", "A?.DOT", false},
      {"CAT.DO", "CAT.D??", true},
      {"CAT.D", "CAT.D??", true},
      {"CAT.1", "CAT.1", true},
      {"cat.1", "CAT.1", true},
      {"CAT.2", "CAT.1", false},
      {"CAT.11", "CAT.1", false},
      {"CAT.DOT", "C*.DOT", true},
      {"DOG.DOT", "C*.DOT", false},
      {"DOG.DOT", "*G.DOT", true},  // DOS ignores what follows "*" in its part
      {"README", "README.", true},
      {"README.TXT", "README", false},
      {"LONGERNAME.DOT", "*.DOT", false},  // no 8.3 name
      {"CAT.DOT", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

// A device name is refused even with an extension, as nul.dot shows. A trailing dot is refused in
// a name, although the pattern "README." matches README.
TEST(DosPattern, OnlyNamesADosDirectoryCouldHoldCount) {
  for (const char* name :
       {"CAT.DOT", "cat.dot", "A", "12345678.123", "PICTURE.$$$", "MY-PIC_1.DOT", "~{}!.#$%"}) {
    EXPECT_TRUE(IsDosFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", ".hidden", "123456789.DOT", "CAT.DOTX", "TWO.DOTS.DOT",
                           "CAT.", "MY PIC.DOT", "CAF\xc3\x89.DOT", "A*.DOT", "A?.DOT", "A+B.DOT",
                           "CON", "nul.dot", "PICTURE.$$$.1a2b3c4d"}) {
    EXPECT_FALSE(IsDosFileName(name)) << name;
  }
}

// Fields sit at fixed byte offsets, low byte first: attribute at 21, time at 22, date at 24, size
// at 26 to 29, and the name from 30 up to a NUL.
TEST(FoundFields, ReadTheFindDataLayout) {
  SearchRecord record;
  auto put_word = [&](size_t at, unsigned value) {
    record.data[at] = static_cast<char>(value & 0xFF);
    record.data[at + 1] = static_cast<char>(value >> 8);
  };
  // The date packs years since 1980, month and day into 7, 4 and 5 bits: 1980 + 15 = 1995, and the
  // word is 0x1E41, stored as 41 1E.
  put_word(24, (15u << 9) | (2 << 5) | 1);   // 1 February 1995
  // Seconds are held in units of two, so the 4 here reads back as 08 and an odd second cannot be
  // represented.
  put_word(22, (13u << 11) | (5 << 5) | 4);  // 13:05:08
  EXPECT_EQ(FoundDate(record), "02-01-1995");
  EXPECT_EQ(FoundTime(record), "13:05:08");

  // The largest year and the last valid time of day set high bits in the stored bytes. A reader
  // that sign-extended a plain char would get these wrong.
  put_word(24, (127u << 9) | (12 << 5) | 31);
  put_word(22, (23u << 11) | (59 << 5) | 29);
  EXPECT_EQ(FoundDate(record), "12-31-2107");
  EXPECT_EQ(FoundTime(record), "23:59:58");

  // 0xA1 is 161, and as a signed byte that is 161 - 256 = -95.
  record.data[21] = static_cast<char>(0xA1);
  EXPECT_EQ(FoundAttribute(record), -95);  // sign-extended
  // The low word comes first: 0x1234 * 0x10000 + 0x5678 gives the size.
  put_word(26, 0x5678);
  put_word(28, 0x1234);
  EXPECT_EQ(FoundSize(record), 0x12345678);
  // The explicit length keeps the NUL in the string. Without it only 7 characters would replace 8,
  // and the record would shrink by one byte.
  record.data.replace(30, 8, std::string("CAT.DOT\0", 8));
  EXPECT_EQ(FoundName(record), "CAT.DOT");

  // A record too short to hold a field reads as an empty string or zero.
  SearchRecord short_record;
  short_record.data = "";
  EXPECT_EQ(FoundName(short_record), "");
  EXPECT_EQ(FoundDate(short_record), "");
  EXPECT_EQ(FoundTime(short_record), "");
  EXPECT_EQ(FoundSize(short_record), 0);
}

class FileSearch : public ::testing::Test {
 protected:
  // Collects the names of a whole search. Starting from -1 means that a FindFirst which left the
  // result alone would give an empty list.
  std::vector<std::string> List(const std::string& pattern, int attribute = 0) {
    std::vector<std::string> names;
    SearchRecord record;
    int result = -1;
    FindFirst(m, record, pattern, attribute, result);
    while (result == 0) {
      names.push_back(FoundName(record));
      FindNext(m, record, result);
    }
    return names;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  // The machine is built on the host, so the host must be declared before it.
  testing::ScratchDir dir;
  HeadlessHost host;
  Machine m{host};
};

// The codes are 0 for a match, 2 when nothing matches, 3 when the directory part cannot be used,
// and 18 when a search has run out. Asking again after 18 gives 18 again.
TEST_F(FileSearch, ResultCodes) {
  WriteTextFile("CAT.DOT", "1");
  WriteTextFile("DOG.DOT", "2");
  SearchRecord record;
  int result = -1;

  FindFirst(m, record, "*.DOT", 0, result);
  EXPECT_EQ(result, 0);
  FindNext(m, record, result);
  EXPECT_EQ(result, 0);
  FindNext(m, record, result);
  EXPECT_EQ(result, 18);
  FindNext(m, record, result);
  EXPECT_EQ(result, 18);

  struct Case {
    std::string pattern;
    int result;
  };
  // The explicit lengths keep embedded NULs, where the pattern ends: "\0*.DOT" counts as empty and
  // gives 2, while "*.DOT\0*.CMF" searches for "*.DOT" and gives 0. A file used as a directory
  // gives 3, like a missing one.
  const Case cases[] = {
      {"*.CMF", 2},         {"", 2},          {std::string("\0*.DOT", 6), 2},
      {"missing/*.DOT", 3}, {"CAT.DOT/*", 3}, {std::string("*.DOT\0*.CMF", 11), 0},
      {"./*.DOT", 0},       {"CAT.DOT", 0},   {"cat.dot", 0},
      {"CAT.1", 2},
  };
  for (const Case& c : cases) {
    // Reset each time so that the code of the previous case cannot pass for this one.
    result = -1;
    FindFirst(m, record, c.pattern, 0, result);
    EXPECT_EQ(result, c.result) << c.pattern;
  }

  // A record that was never searched has nothing to come.
  SearchRecord fresh;
  FindNext(m, fresh, result);
  EXPECT_EQ(result, 18);

  EXPECT_EQ(SearchResultFromErrno(EIO), 21);  // drive not ready
  EXPECT_EQ(SearchResultFromErrno(ENOENT), 3);
  EXPECT_EQ(SearchResultFromErrno(ENOTDIR), 3);
}

TEST_F(FileSearch, APatternIsCutTo79Characters) {
  std::filesystem::create_directory("sub");
  WriteTextFile("sub/CAT.DOT", "1");
  std::string pattern;
  while (pattern.size() < 70) pattern += "./";
  pattern += "sub/*.DOT";
  ASSERT_EQ(pattern.size(), 79u);
  EXPECT_EQ(List(pattern), std::vector<std::string>{"CAT.DOT"});
  // Whatever follows the 79th character is not part of the search.
  EXPECT_EQ(List(pattern + "/nothing/here"), std::vector<std::string>{"CAT.DOT"});
}

TEST_F(FileSearch, ListsOrdinaryFilesInUpperCaseAndDirectoryOrder) {
  for (const char* name : {"zebra.dot", "Apple.DOT", "MOUSE.DOT", "song.cmf", "readme"}) {
    WriteTextFile(name, "x");
  }
  std::vector<std::string> expected;
  // The expected order comes from a second walk of the same directory, so no file may be added or
  // removed before List runs.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".DOT") expected.push_back(name);
  }
  EXPECT_EQ(List("*.DOT"), expected);
  EXPECT_EQ(Sorted(expected), (std::vector<std::string>{"APPLE.DOT", "MOUSE.DOT", "ZEBRA.DOT"}));
  EXPECT_EQ(List("*.cmf"), std::vector<std::string>{"SONG.CMF"});
  EXPECT_EQ(List("*"), std::vector<std::string>{"README"});
  EXPECT_EQ(Sorted(List("*.*")), (std::vector<std::string>{"APPLE.DOT", "MOUSE.DOT", "README",
                                                           "SONG.CMF", "ZEBRA.DOT"}));
}

// Left out are names that do not fit 8.3, device names, pipes, and links that lead nowhere. A link
// to an ordinary file is listed under its own name.
TEST_F(FileSearch, OddEntriesAreLeftOut) {
  WriteTextFile("CAT.DOT", "1");
  for (const char* name :
       {"my pic.dot", "caf\xc3\xa9.dot", "averyverylongname.dot", "two.dots.dot", ".hidden.dot",
        "cat.dotx", "catdot", "con.dot", "PICTURE.$$$.1a2b3c4d", "\x01\x02.dot"}) {
    WriteTextFile(name, "x");
  }
  // The star is a literal character of this directory's name, which keeps it out even when
  // directories are asked for.
  std::filesystem::create_directory("*.DOT");
  std::filesystem::create_directory("FOLDER.DOT");
  ASSERT_EQ(::mkfifo("PIPE.DOT", 0644), 0);
  ASSERT_EQ(::symlink("nowhere", "BROKEN.DOT"), 0);
  ASSERT_EQ(::symlink("CAT.DOT", "LINKED.DOT"), 0);
  // Where the file system tells case apart this is a second file, yet both become CAT.DOT and the
  // name must appear once.
  WriteTextFile("cat.dot", "same name in other case");

  const std::vector<std::string> names = List("*.DOT");
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"CAT.DOT", "LINKED.DOT"}));
  EXPECT_EQ(Sorted(List("*.*")), (std::vector<std::string>{"CAT.DOT", "CATDOT", "LINKED.DOT"}));
  // Attribute 0x10 adds directories to the ordinary files; it does not select directories alone.
  const std::vector<std::string> with_dirs = Sorted(List("*.DOT", 0x10));
  EXPECT_EQ(with_dirs, (std::vector<std::string>{"CAT.DOT", "FOLDER.DOT", "LINKED.DOT"}));

  SearchRecord record;
  int result = -1;
  FindFirst(m, record, "FOLDER.DOT", 0x10, result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(FoundAttribute(record), 0x10);
  FindFirst(m, record, "FOLDER.DOT", 0, result);
  EXPECT_EQ(result, 2);
}

TEST_F(FileSearch, FindDataDescribesTheFile) {
  WriteTextFile("cat.dot", std::string(1234, 'x'));
  WriteTextFile("OLD.DOT", "x");
  WriteTextFile("LOCKED.DOT", "x");
  ASSERT_EQ(::chmod("LOCKED.DOT", 0444), 0);

  struct tm when {};
  // Years count from 1900 and months from 0, so 95 and 1 mean February 1995. The time is local,
  // and -1 below leaves daylight saving for mktime to settle.
  when.tm_year = 95;
  when.tm_mon = 1;
  when.tm_mday = 1;
  when.tm_hour = 13;
  when.tm_min = 5;
  when.tm_sec = 8;
  when.tm_isdst = -1;
  struct timespec times[2] = {{::mktime(&when), 0}, {::mktime(&when), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "cat.dot", times, 0), 0);
  struct timespec old_times[2] = {{86400, 0}, {86400, 0}};  // 2 January 1970
  ASSERT_EQ(::utimensat(AT_FDCWD, "OLD.DOT", old_times, 0), 0);

  SearchRecord record;
  int result = -1;
  FindFirst(m, record, "CAT.DOT", 0, result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(FoundName(record), "CAT.DOT");
  EXPECT_EQ(FoundDate(record), "02-01-1995");
  EXPECT_EQ(FoundTime(record), "13:05:08");
  EXPECT_EQ(FoundSize(record), 1234);
  EXPECT_EQ(FoundAttribute(record), 0x20);
  EXPECT_EQ(record.data.size(), 64u);
  // CAT.DOT fills bytes 30 to 36, so its terminator is byte 37.
  EXPECT_EQ(record.data[30 + 7], '\0');

  FindFirst(m, record, "OLD.DOT", 0, result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(FoundDate(record), "01-01-1980");  // before DOS's first day
  EXPECT_EQ(FoundTime(record), "00:00:00");

  FindFirst(m, record, "LOCKED.DOT", 0, result);
  ASSERT_EQ(result, 0);
  // 0x21 is the 0x20 of an ordinary file plus 0x01 for read-only, which follows from mode 0444.
  EXPECT_EQ(FoundAttribute(record), 0x21);
}

// Both searches run on one machine and take turns, so each record has to lead back to its own
// place. The tunes run out first, and the dots must still go on to their third name.
TEST_F(FileSearch, TwoSearchesKeepTheirOwnPlace) {
  for (const char* name : {"A.DOT", "B.DOT", "C.DOT", "X.CMF", "Y.CMF"}) WriteTextFile(name, "x");
  SearchRecord dots;
  SearchRecord tunes;
  int dot_result = -1;
  int tune_result = -1;
  std::vector<std::string> dot_names;
  std::vector<std::string> tune_names;
  FindFirst(m, dots, "*.DOT", 0, dot_result);
  FindFirst(m, tunes, "*.CMF", 0, tune_result);
  while (dot_result == 0 || tune_result == 0) {
    if (dot_result == 0) {
      dot_names.push_back(FoundName(dots));
      FindNext(m, dots, dot_result);
    }
    if (tune_result == 0) {
      tune_names.push_back(FoundName(tunes));
      FindNext(m, tunes, tune_result);
    }
  }
  EXPECT_EQ(Sorted(dot_names), (std::vector<std::string>{"A.DOT", "B.DOT", "C.DOT"}));
  EXPECT_EQ(Sorted(tune_names), (std::vector<std::string>{"X.CMF", "Y.CMF"}));
}

TEST_F(FileSearch, ThousandsOfFilesAreAllListedUpToTheCallersLimit) {
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%04d.DOT", i);
    WriteTextFile(name, "");
    if (i % 10 == 0) {
      std::snprintf(name, sizeof name, "T%04d.CMF", i);
      WriteTextFile(name, "");
    }
  }
  const std::vector<std::string> all = ListFiles(m, "*.DOT", 100000);
  ASSERT_EQ(all.size(), 3000u);
  // A set drops duplicates, so an equal count proves that no name was listed twice.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 3000u);
  EXPECT_EQ(all, List("*.DOT"));

  const std::vector<std::string> first = ListFiles(m, "*.DOT", 100);
  // The limit cuts the list short without changing its order: the first 100 are the same as in the
  // full listing.
  EXPECT_EQ(first, std::vector<std::string>(all.begin(), all.begin() + 100));
  EXPECT_EQ(ListFiles(m, "*.CMF", 50).size(), 50u);
  // Every tenth of the 3000 steps also wrote a CMF file, so 300 exist and a larger limit adds
  // nothing.
  EXPECT_EQ(ListFiles(m, "*.CMF", 1000).size(), 300u);
  EXPECT_TRUE(ListFiles(m, "*.DOT", 0).empty());
  EXPECT_TRUE(ListFiles(m, "*.PCX", 100).empty());
}

}  // namespace
}  // namespace zz
