// A picture of the player's own, copied into their folder, offered and played beside the
// shipped ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

TEST(PlayerPictures, AnOwnPictureIsOfferedFirstAndPlayed) {
  testing::ScratchDir dir;
  std::filesystem::create_directory("data");
  std::filesystem::create_directory("own");
  std::filesystem::copy(ZZ_GAME_DATA_DIR, "data", std::filesystem::copy_options::recursive);
  // The player's picture: the house's images with only its first three dots.
  std::filesystem::copy_file("data/HOUSE.1", "own/MINE.1");
  std::filesystem::copy_file("data/HOUSE.2", "own/MINE.2");
  {
    std::ifstream in("data/HOUSE.DOT", std::ios::binary);
    std::ofstream out("own/MINE.DOT", std::ios::binary);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) out << line << "\n";
  }
  testing::WriteTextFile("play.txt",
                         "seed 3\n"
                         "host player-dir " +
                             dir.path() +
                             "/own\n"
                             "# Enter closes the title; its greeting plays first\n"
                             "key Enter\n"
                             "wait 5000\n"
                             "click 48 67    # new picture\n"
                             "# the list's sound plays before it opens\n"
                             "wait 1500\n"
                             "click 260 135  # the first name\n"
                             "wait 200\n"
                             "click 384 231  # Ok\n"
                             "wait 20000\n"
                             "key a\n"
                             "wait 5000\n");
  const std::string command = "cd data && BLASTER='A220 I7 D1' " + std::string(ZZ_BIN_DIR) +
                              "/zigzaggo-script ../play.txt --log ../log.txt 2>../err.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << testing::ReadTextFile("err.txt");

  std::ifstream log("log.txt");
  std::vector<std::string> events;
  for (std::string line; std::getline(log, line);)
    events.push_back(line.substr(line.find(' ') + 1));
  // Three dots and the clicks of a few buttons (the title's too); a shipped picture has 20 dots
  // or more.
  const auto joins = std::count(events.begin(), events.end(), "bank 1");
  EXPECT_GE(joins, 3);
  EXPECT_LE(joins, 3 + 5);
  EXPECT_EQ(std::count(events.begin(), events.end(), "bank 2"), 0);
}

}  // namespace
}  // namespace zz
