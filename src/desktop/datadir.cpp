/*
 * Locates the game's folders relative to the running program's own path, read from /proc/self/exe.
 * EnterDataDir prefers the current directory and otherwise falls back on DataDirBeside. It changes
 * the working directory of the whole process, so a relative path meant for the starting folder has
 * to be resolved before the call.
 */
#include "desktop/datadir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace zz {

bool IsDataDir(const std::string& dir) {
  for (const char* name : {"dots.pow", "TITLE.TNY"}) {
    struct stat st;
    const std::string path = ResolveGameFileName(dir + "/" + name);
    // Either of the two files is enough, so a folder lacking one of them still counts.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

std::string DataDirBeside(const std::string& program_path) {
  const size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string program_dir = program_path.substr(0, slash);
  for (const char* relative : {"/../share/zigzaggo", "/../data"}) {
    std::string dir = program_dir + relative;
    if (IsDataDir(dir)) return dir;
  }
  return "";
}

namespace {

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink writes no terminator, which is why the call above held back one byte.
  path[n] = '\0';
  return path;
}

}  // namespace

bool EnterDataDir() {
  if (IsDataDir(".")) return true;
  const std::string program = ProgramPath();
  if (program.empty()) return false;
  const std::string dir = DataDirBeside(program);
  return !dir.empty() && ::chdir(dir.c_str()) == 0;
}

std::string ProgramBeside(const std::string& name) {
  const std::string program = ProgramPath();
  // An empty path from ProgramPath has no slash either, so a failed readlink also ends in "" here.
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string path = program.substr(0, slash + 1) + name;
  return ::access(path.c_str(), X_OK) == 0 ? path : "";
}

std::string LocaleDirBesideProgram() {
  const std::string program = ProgramPath();
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string program_dir = program.substr(0, slash);
  for (const char* relative : {"/../share/locale", "/../locale"}) {
    struct stat st;
    std::string dir = program_dir + relative;
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  }
  return "";
}

}  // namespace zz
