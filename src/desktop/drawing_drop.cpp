#include "desktop/drawing_drop.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/text.h"

namespace zz {
namespace {

constexpr size_t kStemLength = 8;

bool Taken(const std::string& stem, const std::string& player_dir, const std::string& data_dir) {
  std::error_code error;
  for (const std::string& dir : {player_dir, data_dir}) {
    if (!dir.empty() &&
        std::filesystem::exists(std::filesystem::path(dir) / (stem + ".DOT"), error))
      return true;
  }
  return false;
}

// The last line the tool wrote, without its program name: the reason it gives.
std::string LastWord(const std::string& output) {
  std::string last;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = Trim(output.substr(start, end - start));
    if (!line.empty()) last = line;
    start = end + 1;
  }
  const std::string prefix = "zigzaggo-tool: ";
  if (last.compare(0, prefix.size(), prefix) == 0) last = last.substr(prefix.size());
  return last;
}

}  // namespace

std::string PictureStemFor(const std::string& drawing, const std::string& player_dir,
                           const std::string& data_dir) {
  std::string base = std::filesystem::path(drawing).stem().string();
  std::string stem;
  for (const char c : AsciiUpper(base)) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (kept && stem.size() < kStemLength) stem += c;
  }
  if (stem.empty()) stem = "DRAWING";
  if (!Taken(stem, player_dir, data_dir)) return stem;
  // Up to 9999999 other pictures of the name: more than any folder holds.
  for (int n = 2; n < 10000000; ++n) {
    const std::string number = std::to_string(n);
    std::string numbered = stem.substr(0, kStemLength - number.size()) + number;
    if (!Taken(numbered, player_dir, data_dir)) return numbered;
  }
  return stem;
}

bool MakePictureFromDrawing(const std::string& tool, const std::string& drawing,
                            const std::string& player_dir, std::string& name, std::string& why,
                            const printing::ProgramWait& wait) {
  if (tool.empty()) {
    why = "the picture tool zigzaggo-tool is not beside the game";
    return false;
  }
  if (player_dir.empty()) {
    why = "there is no folder for the player's own pictures";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(player_dir, error);
  // The drawing is named by its whole path, so that a name beginning with "-" is never taken
  // for one of the tool's options.
  const std::string path = std::filesystem::absolute(drawing, error).string();
  const std::string stem = PictureStemFor(path, player_dir, std::filesystem::current_path(error));
  std::string output;
  const int status = printing::RunProgram({tool, "picture-from-image", path, stem, player_dir},
                                          true, output, wait);
  if (status == 0) {
    name = stem;
    return true;
  }
  // What the tool left of a picture it refused goes: the name was no picture's before.
  for (const char* extension : {".DOT", ".1", ".2"}) {
    std::filesystem::remove(std::filesystem::path(player_dir) / (stem + extension), error);
  }
  if (status == printing::kProgramNoAnswer) {
    why = "the drawing took too long to make into a picture";
  } else if (status < 0) {
    why = "the picture tool could not be started";
  } else {
    why = LastWord(output);
    if (why.empty()) why = "the picture tool could not make it";
  }
  // The player knows the drawing by its file's name, not by the whole path.
  const std::string file = std::filesystem::path(path).filename().string();
  for (size_t at = why.find(path); at != std::string::npos; at = why.find(path, at + file.size()))
    why.replace(at, path.size(), file);
  return false;
}

}  // namespace zz
