// Scans a player's folder and the game's own folder made from arbitrary bytes, as the game lists
// its pictures and tunes and searches for a picture's images. The first line is the pattern
// searched for (one starting with "+" finds folders too); each further line is an entry: "d"
// and a name is a folder in the player's folder, "s" and a name a file in the game's folder,
// and any other first character and a name a file in the player's folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "platform/files.h"
#include "platform/filesearch.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMostEntries = 24;

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  lines.push_back(line);
  return lines;
}

// A name that stays inside its folder: one part, no NUL, no longer than a name can be.
bool IsEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() < 200 &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void MakeEntries(const std::vector<std::string>& lines, const fs::path& own,
                 const fs::path& shipped) {
  std::error_code ec;
  for (size_t i = 1; i < lines.size() && i <= kMostEntries; ++i) {
    if (lines[i].size() < 2) continue;
    const char kind = lines[i][0];
    const std::string name = lines[i].substr(1);
    if (!IsEntryName(name)) continue;
    if (kind == 'd') {
      fs::create_directory(own / name, ec);
    } else {
      std::ofstream(kind == 's' ? shipped / name : own / name) << name;
    }
  }
}

// The pattern as the game could give it: a folder part, when there is one, under the game's
// folder.
std::string Pattern(std::string line) {
  if (!line.empty() && line[0] == '+') line.erase(0, 1);
  if (line.find("..") != std::string::npos || (!line.empty() && line[0] == '/')) {
    line.erase(0, line.rfind('/') + 1);
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path top = zz::fuzz::ScratchFolder();
  const fs::path own = top / "own";
  const fs::path shipped = top / "shipped";
  std::error_code ec;
  fs::remove_all(own, ec);
  fs::remove_all(shipped, ec);
  fs::create_directory(own);
  fs::create_directory(shipped);
  const std::vector<std::string> lines = Lines(data, size);
  MakeEntries(lines, own, shipped);

  const fs::path start = fs::current_path();
  fs::current_path(shipped);
  zz::HeadlessHost host;
  host.conditions.player_dir = own.string();
  zz::Machine m(host);
  host.Attach(m);

  for (const char* listed : {"*.DOT", "*.CMF"}) {
    for (const std::string& name : zz::ListFiles(m, listed, 50)) {
      zz::GameFile file;
      zz::OpenGameFile(m, name, zz::kOpenRead, file);
    }
  }
  const int attribute = !lines[0].empty() && lines[0][0] == '+' ? 0x10 : 0;
  zz::SearchRecord record;
  int result = 0;
  zz::FindFirst(m, record, Pattern(lines[0]), attribute, result);
  for (size_t found = 0; result == 0; ++found) {
    // Each entry of the two folders is found once at most (with a folder's "." and "..").
    if (found > 2 * kMostEntries + 4) __builtin_trap();
    zz::ResolveGameFileName(m, zz::FoundName(record));
    zz::FoundAttribute(record);
    zz::FoundDate(record);
    zz::FoundTime(record);
    zz::FoundSize(record);
    zz::FindNext(m, record, result);
  }
  fs::current_path(start);
  return 0;
}
