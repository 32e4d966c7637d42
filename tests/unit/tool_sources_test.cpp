// The tool's text sources (tune scores, pictures, images, wave recipes) read every kind of white
// space alike: a shipped source with form feeds, vertical tabs and carriage returns between and
// around its words, and lines of nothing else, builds the very same files as it stands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

const std::filesystem::path kAssets =
    std::filesystem::path(ZZ_TEST_DATA_DIR).parent_path().parent_path() / "assets";

int RunTool(const std::string& args) {
  const int raw = std::system(
      (std::string(ZZ_BIN_DIR) + "/zigzaggo-tool " + args + " >out.txt 2>>err.txt").c_str());
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The source with odd white space: a line of a form feed and one of a vertical tab before each
// line, the first space of each line widened with them, and a carriage return at each end.
std::string WithOddWhiteSpace(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) line.replace(space, 1, " \f\v\t");
    out += "\f\n \v \n" + line + "\r\n";
    at = end + 1;
  }
  return out;
}

TEST(ToolSources, ReadEveryKindOfWhiteSpaceAlike) {
  struct Case {
    const char* name;
    std::filesystem::path source;
    const char* command;  // with SRC and OUT for the source file and the folder it builds into
    const char* made;     // a file in OUT
  };
  const Case cases[] = {
      {"tune score", kAssets / "tunes" / "TWINKLE.tune", "tune-build SRC OUT/T.CMF", "T.CMF"},
      {"wave recipe", kAssets / "sounds" / "click.txt", "wave-synth SRC OUT/C.WAV", "C.WAV"},
      {"picture", kAssets / "pictures" / "apple.txt", "picture SRC OUT", "APPLE.DOT"},
      {"image", kAssets / "title.txt", "image SRC OUT/T.TNY --width 270 --height 225", "T.TNY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const std::string text = testing::ReadTextFile(c.source.string());
    ASSERT_FALSE(text.empty()) << c.source;
    testing::WriteTextFile("plain.txt", text);
    testing::WriteTextFile("odd.txt", WithOddWhiteSpace(text));
    std::string built[2];
    for (int k = 0; k < 2; ++k) {
      const std::string out = k == 0 ? "plain" : "odd";
      std::filesystem::create_directory(out);
      std::string command = c.command;
      command.replace(command.find("SRC"), 3, out + ".txt");
      command.replace(command.find("OUT"), 3, out);
      ASSERT_EQ(RunTool(command), 0) << command << ": " << testing::ReadTextFile("err.txt");
      built[k] = testing::ReadTextFile(out + "/" + c.made);
    }
    EXPECT_FALSE(built[0].empty());
    EXPECT_TRUE(built[0] == built[1]) << "the odd white space changed " << c.made;
  }
}

// A line of a lone form feed or vertical tab is an empty line, not a line with an empty word.
TEST(ToolSources, ALineOfOnlyAFormFeedOrVerticalTabIsBlank) {
  testing::ScratchDir dir;
  for (const char* blank : {"\f", "\v", "\f\v\r"}) {
    SCOPED_TRACE(static_cast<int>(blank[0]));
    testing::WriteTextFile("score.tune", std::string("tempo 100\n") + blank +
                                             "\ninstrument a flute\nvoice 1 a: C4/4\n");
    EXPECT_EQ(RunTool("tune-build score.tune t.cmf"), 0) << testing::ReadTextFile("err.txt");
    testing::WriteTextFile("r.txt", std::string("rate 11025\n") + blank + "\ntone 440 50\n");
    EXPECT_EQ(RunTool("wave-synth r.txt r.wav"), 0) << testing::ReadTextFile("err.txt");
  }
}

}  // namespace
}  // namespace zz
