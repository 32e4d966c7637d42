// zigzaggo-tool unpack as a person runs it: the output file only for a container unpacked to its
// end, and every status it can print explained in the formats' table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pack.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kSourceDir = fs::path(ZZ_TEST_DATA_DIR).parent_path().parent_path();

std::string AsText(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// The exit status; the printed status, the last line of standard output, in `printed`.
int RunUnpack(const std::string& in, const std::string& out, std::string& printed) {
  const int raw = std::system(
      (std::string(ZZ_BIN_DIR) + "/zigzaggo-tool unpack " + in + " " + out + " >out.txt 2>err.txt")
          .c_str());
  std::string text = testing::ReadTextFile("out.txt");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  printed = text.substr(text.rfind('\n') + 1);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(UnpackCommand, WritesItsOutputOnlyForAContainerUnpackedToItsEnd) {
  testing::ScratchDir dir;
  const Bytes picture(300, 'p');
  PackOptions stored;
  stored.store_only = true;
  const Bytes good = PackContainer(picture, stored);
  Bytes bad_check = good;
  bad_check[bad_check.size() - 3] ^= 0x20;  // the last byte of the last block
  Bytes too_large = good;
  for (size_t k = 8; k < 12; ++k) too_large[k] = k == 11 ? 0x7F : 0xFF;
  const Bytes cut_short(good.begin(), good.end() - 5);
  struct Case {
    const char* name;
    Bytes container;
    int status;
    bool written;
  };
  const Case cases[] = {
      {"unpacked", good, kContainerOk, true},
      {"a check value that differs", bad_check, kContainerBadCheck, true},
      {"not a container", Bytes{'h', 'e', 'l', 'l', 'o'}, kContainerNotContainer, false},
      {"empty", PackContainer(Bytes{}), kContainerEmpty, false},
      {"larger than any picture", too_large, kContainerTooLarge, false},
      {"cut short", cut_short, kContainerShortPayload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteTextFile("in.pbc", AsText(c.container));
    std::string printed;
    const int exit_status = RunUnpack("in.pbc", "new.pcx", printed);
    EXPECT_EQ(printed, std::to_string(c.status)) << testing::ReadTextFile("err.txt");
    EXPECT_EQ(exit_status, c.status == kContainerOk ? 0 : 1);
    EXPECT_EQ(fs::exists("new.pcx"), c.written);
    // A file of that name already there is replaced only by a whole output.
    testing::WriteTextFile("old.pcx", "kept");
    RunUnpack("in.pbc", "old.pcx", printed);
    const std::string expected = c.written ? testing::ReadTextFile("new.pcx") : "kept";
    EXPECT_EQ(testing::ReadTextFile("old.pcx"), expected);
    fs::remove("new.pcx");
    EXPECT_EQ(testing::EntriesOf("."),
              (std::vector<std::string>{"err.txt", "in.pbc", "old.pcx", "out.txt"}));
  }
  // Nowhere to write: no part of it is left beside the folder that is not there.
  testing::WriteTextFile("in.pbc", AsText(good));
  std::string printed;
  EXPECT_EQ(RunUnpack("in.pbc", "missing/out.pcx", printed), 1);
  EXPECT_EQ(testing::EntriesOf("."),
            (std::vector<std::string>{"err.txt", "in.pbc", "old.pcx", "out.txt"}));
}

TEST(UnpackCommand, EveryStatusOfTheContainerIsInTheFormatsTable) {
  const std::string header = testing::ReadTextFile((kSourceDir / "src/files/container.h").string());
  const std::string formats = testing::ReadTextFile((kSourceDir / "docs/formats.md").string());
  const size_t table = formats.find("### Unpacking statuses");
  ASSERT_NE(table, std::string::npos);
  const std::string statuses = formats.substr(table, formats.find("\n#", table + 4) - table);
  const size_t start = header.find("enum ContainerStatus");
  ASSERT_NE(start, std::string::npos);
  const std::string values = header.substr(start, header.find("};", start) - start);
  const std::regex value(R"(= (\d+),)");
  int found = 0;
  for (auto it = std::sregex_iterator(values.begin(), values.end(), value);
       it != std::sregex_iterator(); ++it, ++found) {
    const std::string number = (*it)[1].str();
    EXPECT_NE(statuses.find("\n| " + number + " |"), std::string::npos) << number;
  }
  EXPECT_GE(found, 10);
}

}  // namespace
}  // namespace zz
