#include "files/tempdir.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/screen.h"

namespace zz {

void FindTempDir(Machine& m, std::string& tempDir) {
  // TEMP first, then TMP, then the directory the system names for temporary files; a variable
  // that is empty, or names no directory the game can write into, is passed over for the next.
  std::vector<std::string> candidates;
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    std::string dir = m.host.GetEnv(name);
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    candidates.push_back(dir);
  }
  // Then the system's own temporary directory ("/tmp/" stands where the game would try the root
  // of drive C), and only when even that takes nothing the current directory, which holds the
  // game's own files.
  candidates.push_back(SystemTempDir());
  candidates.push_back("");
  for (const std::string& candidate : candidates) {
    tempDir = candidate;
    // The probe gets a unique name and is made exclusively, so a file or link already called
    // "TEMP.$$$" is never followed or emptied. The root directory never takes one.
    TempFile probe;
    if (probe.Create(m, candidate, "TEMP.$$$") == kFileOk) {
      probe.Remove();
      return;
    }
  }
  EndWithMessage(
      m, {Message("text screen", "Sorry, I can't find anywhere to write my temporary files to!"),
          Message("text screen",
                  "Please consult your DOS manual on how to set up a TEMP environment variable,"),
          Message("text screen",
                  "or if you're running this program from a CD-ROM, try copying it onto your"),
          Message("text screen", "hard disk and then run it.")});
}

}  // namespace zz
