// A drawing dropped on the game: the name its picture gets, what is left after the picture tool
// refuses it, and the tool's words cut to an alert's two lines.
#include "desktop/drawing_drop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ui/alert.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

TEST(DrawingDrop, ThePicturesNameComesFromTheFilesAndHidesNoOther) {
  testing::ScratchDir dir;
  std::filesystem::create_directories("own");
  std::filesystem::create_directories("data");
  for (const char* taken : {"own/CAT.DOT", "data/HOUSE.DOT", "own/LONGNAME.DOT"})
    testing::WriteTextFile(taken, "");
  const struct {
    const char* drawing;
    const char* stem;
  } cases[] = {
      {"/home/p/Dog.svg", "DOG"},
      {"my dog (2).png", "MYDOG2"},
      {"/x/cat.png", "CAT2"},                // the player has a CAT
      {"house.svg", "HOUSE2"},               // the game ships a HOUSE
      {"longname-is-long.jpg", "LONGNAM2"},  // cut to 8 letters, LONGNAME, which is taken
      {"élan.gif", "LAN"},                   // letters other than A to Z are left out
      {"#?!.bmp", "DRAWING"},
      {"noextension", "NOEXTENS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureStemFor(c.drawing, "own", "data"), c.stem) << c.drawing;
  }
}

// A stand-in for the picture tool: it writes the picture's files and then finds a fault in
// them, as the real one does when its check fails.
TEST(DrawingDrop, WhatARefusedPictureLeftIsTakenAwayAndTheToolsLastWordIsWhy) {
  testing::ScratchDir dir;
  testing::WriteTextFile("tool",
                         "#!/bin/sh\n"
                         "for e in DOT 1 2; do echo x > \"$4/$3.$e\"; done\n"
                         "echo \"zigzaggo-tool: $1 warns first\" >&2\n"
                         "echo \"zigzaggo-tool: $3: dot 7: $2 is too near dot 8\" >&2\n"
                         "exit 1\n");
  ASSERT_EQ(::chmod("tool", 0755), 0);
  testing::WriteTextFile("keep.DOT", "the player's");
  std::string name;
  std::string why;
  const std::string tool = dir.path() + "/tool";
  EXPECT_FALSE(MakePictureFromDrawing(tool, "rose.svg", dir.path() + "/own", name, why, {}));
  EXPECT_EQ(why, "ROSE: dot 7: rose.svg is too near dot 8");
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(std::filesystem::is_empty("own"));
  // The drawing reaches the tool by its whole path, and the reason names it by its file's.
  testing::WriteTextFile("tool",
                         "#!/bin/sh\n"
                         "echo \"zigzaggo-tool: cannot read $2: cannot open it\" >&2\n"
                         "exit 1\n");
  EXPECT_FALSE(MakePictureFromDrawing(tool, "-rose.svg", dir.path() + "/own", name, why, {}));
  EXPECT_EQ(why, "cannot read -rose.svg: cannot open it");
  EXPECT_FALSE(MakePictureFromDrawing("", "rose.svg", "own", name, why, {}));
  EXPECT_EQ(why, "the picture tool zigzaggo-tool is not beside the game");
}

TEST(DrawingDrop, TheToolsWordsAreCutToTheAlertsTwoLines) {
  const struct {
    const char* words;
    const char* text;
  } cases[] = {
      {"the outline is open near (120, 40)", "the outline is open\nnear (120, 40)"},
      {"short", "short\n"},
      {"open.svg has no closed part to colour in", "open.svg has no\nclosed part to..."},
      {"averyveryverylongfilename.svg is bad", "averyveryverylongfil\nename.svg is bad"},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
       "abcdefghijklmnopqrst\nuvwxyzabcdefghijk..."},
      {"", "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AlertTextOf(c.words), c.text) << c.words;
  }
}

}  // namespace
}  // namespace zz
