/*
 * Makes the game's data directory current: the present one is kept if it qualifies, otherwise
 * directories placed relative to the running executable are tried.
 */
#include "platform/datadir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace zz {

bool IsDataDir(const std::string& dir) {
  // Either file alone is enough, in any letter case.
  for (const char* name : {"dots.pow", "TITLE.TNY"}) {
    struct stat st;
    const std::string path = ResolveGameFileName(dir + "/" + name);
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

std::string DataDirBeside(const std::string& program_path) {
  const size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string program_dir = program_path.substr(0, slash);
  // For /opt/bin/x these give /opt/bin/../share/zigzaggo, then /opt/bin/../data.
  for (const char* relative : {"/../share/zigzaggo", "/../data"}) {
    const std::string dir = program_dir + relative;
    if (IsDataDir(dir)) return dir;
  }
  return "";
}

bool EnterDataDir() {
  if (IsDataDir(".")) return true;
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte stays free for it.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const std::string dir = DataDirBeside(path);
  return !dir.empty() && ::chdir(dir.c_str()) == 0;
}

}  // namespace zz
