// What every command of zigzaggo-tool shares: reading and writing whole files, messages, help.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands.h"

namespace zz::tool {

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
  // A folder opens as a stream too, and its first read fails: only a plain file is read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !f.bad();
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f.flush());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zigzaggo-tool: %s\n", message.c_str());
  return 1;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zigzaggo-tool: %s\n", message.c_str());
  return 2;
}

bool WantsHelp(const Args& args, const char* help) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(help, stdout);
      return true;
    }
  }
  return false;
}

}  // namespace zz::tool
