// The player's own folder of pictures and tunes, listed and opened beside the shipped ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/datadir.h"
#include "files_scratch_dir.h"
#include "platform/files.h"
#include "platform/filesearch.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace zz {
namespace {

using testing::ReadTextFile;
using testing::WriteTextFile;

class PlayerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    own = dir.path() + "/own";
    std::filesystem::create_directory(own);
    std::filesystem::create_directory("shipped");
    std::filesystem::current_path("shipped");
    host.conditions.player_dir = own;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string Read(const std::string& name) {
    GameFile f;
    if (OpenGameFile(m, name, kOpenRead, f) != kFileOk) return "<not opened>";
    std::string text(64, '\0');
    size_t got = 0;
    f.Read(text.data(), text.size(), got);
    text.resize(got);
    return text;
  }

  testing::ScratchDir dir;
  std::string own;
  HeadlessHost host;
  Machine m{host};
};

TEST_F(PlayerFolder, OwnPicturesAreListedBesideTheShippedOnesAndWinByName) {
  for (const char* name : {"HOUSE.DOT", "STAR.DOT", "SONG.CMF"}) WriteTextFile(name, "shipped");
  WriteTextFile(own + "/mine.dot", "own");
  WriteTextFile(own + "/House.Dot", "own house");
  WriteTextFile(own + "/MINE.1", "own image");

  const std::vector<std::string> names = ListFiles(m, "*.DOT", 100);
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"HOUSE.DOT", "MINE.DOT", "STAR.DOT"}));
  // The player's folder comes first; the shipped list follows without the names already seen.
  EXPECT_EQ(names.back(), "STAR.DOT");
  EXPECT_EQ(ListFiles(m, "*.CMF", 50), std::vector<std::string>{"SONG.CMF"});

  // Opening a listed name finds the player's file first, in any letter case.
  EXPECT_EQ(Read("HOUSE.DOT"), "own house");
  EXPECT_EQ(Read("Mine.Dot"), "own");
  EXPECT_EQ(Read("STAR.DOT"), "shipped");
  EXPECT_TRUE(GameFileExists(m, "MINE.1"));
  EXPECT_FALSE(GameFileExists(m, "MINE.2"));
  // A name with a directory part is not looked up in the player's folder.
  EXPECT_EQ(Read("./HOUSE.DOT"), "shipped");

  // Deleting looks in the current directory alone: the player's files are only read.
  EXPECT_EQ(DeleteGameFile(m, "MINE.1"), kFileNotFound);
  EXPECT_TRUE(std::filesystem::exists(own + "/MINE.1"));
}

// The player's folder holds pictures and tunes; the game's other files are always its own.
TEST_F(PlayerFolder, OwnPicturesComeInNameOrderAndTheShippedOnesInTheDirectorysOrder) {
  // Made in a mixed order, so that no folder keeps them sorted by chance.
  const std::string mixed = "KCQAMTEHBRGOJDSFNILP";
  std::vector<std::string> own_names;
  for (const char c : mixed) {
    own_names.push_back(std::string("P") + c + ".DOT");
    WriteTextFile(own + "/" + own_names.back(), "own");
  }
  own_names = Sorted(own_names);
  std::vector<std::string> shipped_names;
  for (const char c : mixed) WriteTextFile(std::string("S") + c + ".DOT", "shipped");
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    shipped_names.push_back(entry.path().filename().string());
  }
  ASSERT_NE(shipped_names, Sorted(shipped_names)) << "this folder keeps its names sorted";

  const std::vector<std::string> names = ListFiles(m, "*.DOT", 100);
  std::vector<std::string> expected = own_names;
  expected.insert(expected.end(), shipped_names.begin(), shipped_names.end());
  EXPECT_EQ(names, expected);
}

TEST_F(PlayerFolder, HoldsPicturesAndTunesOnlyAndNeverTheGamesOtherFiles) {
  struct Case {
    const char* name;
    bool own;  // the player's file is the one opened and listed
  };
  const Case cases[] = {
      {"CAT.DOT", true},      {"cat.1", true},       {"Cat.2", true},      {"SONG.CMF", true},
      {"FANFARE.WAV", false}, {"dots.pow", false},   {"TITLE.TNY", false}, {"CAT.3", false},
      {"CAT.DOTS", false},    {"README.TXT", false}, {"CMF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(c.name, "shipped");
    WriteTextFile(own + "/" + c.name, "own");
    EXPECT_EQ(PlayerMayProvide(c.name), c.own);
    EXPECT_EQ(Read(c.name), c.own ? "own" : "shipped");
    std::filesystem::remove(c.name);
    EXPECT_EQ(GameFileExists(m, c.name), c.own);
    EXPECT_EQ(ListFiles(m, "*.*", 100).size(), c.own ? 1u : 0u);
    std::filesystem::remove(own + "/" + c.name);
  }
}

TEST_F(PlayerFolder, BothPlacesTogetherKeepTheListLimit) {
  for (int i = 0; i < 70; ++i) {
    const std::string number = std::to_string(i);
    WriteTextFile(std::string("S") + number + ".DOT", "s");
    WriteTextFile(own + "/P" + number + ".DOT", "p");
  }
  const std::vector<std::string> names = ListFiles(m, "*.DOT", 100);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == 'P'; }),
      70);
}

TEST_F(PlayerFolder, AMissingOrAbsentFolderChangesNothing) {
  WriteTextFile("CAT.DOT", "shipped");
  for (const std::string& player_dir : {std::string(""), own + "/missing", own + "/CAT.DOT"}) {
    host.conditions.player_dir = player_dir;
    EXPECT_EQ(ListFiles(m, "*.DOT", 100), std::vector<std::string>{"CAT.DOT"}) << player_dir;
    EXPECT_EQ(Read("cat.dot"), "shipped");
    SearchRecord record;
    int result = -1;
    FindFirst(m, record, "*.CMF", 0, result);
    EXPECT_EQ(result, 2) << player_dir;
  }
  // Only the player's folder holding pictures still lists them when the current directory is
  // gone from under the game.
  WriteTextFile(own + "/MINE.DOT", "own");
  host.conditions.player_dir = own;
  std::filesystem::current_path(dir.path());
  std::filesystem::remove_all("shipped");
  EXPECT_EQ(ListFiles(m, "*.DOT", 100), std::vector<std::string>{"MINE.DOT"});
}

TEST(DataDir, IsFoundBesideTheProgram) {
  testing::ScratchDir dir;
  for (const char* d : {"usr/bin", "usr/share/zigzaggo", "build/bin", "build/data", "bare/bin"}) {
    std::filesystem::create_directories(d);
  }
  WriteTextFile("usr/share/zigzaggo/DOTS.POW", "bank");
  WriteTextFile("build/data/title.tny", "title");
  EXPECT_TRUE(IsDataDir(dir.path() + "/usr/share/zigzaggo"));
  EXPECT_FALSE(IsDataDir(dir.path() + "/usr/bin"));
  EXPECT_EQ(DataDirBeside(dir.path() + "/usr/bin/zigzaggo"),
            dir.path() + "/usr/bin/../share/zigzaggo");
  EXPECT_EQ(DataDirBeside(dir.path() + "/build/bin/zigzaggo"), dir.path() + "/build/bin/../data");
  EXPECT_EQ(DataDirBeside(dir.path() + "/bare/bin/zigzaggo"), "");
  EXPECT_EQ(DataDirBeside("zigzaggo"), "");
}

}  // namespace
}  // namespace zz
