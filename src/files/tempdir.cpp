#include "files/tempdir.h"

#include <string>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/screen.h"

namespace zz {

void FindTempDir(Machine& m, std::string& tempDir) {
  std::string first = m.host.GetEnv("TEMP");
  if (first.empty()) first = m.host.GetEnv("TMP");
  // Where neither is set, the directory the system names for temporary files; with none of the
  // three, the first attempt is the root, which the file layer never writes into.
  if (first.empty()) first = m.host.GetEnv("TMPDIR");
  if (first.empty() || first.back() != '/') first += '/';
  // "/tmp/" stands where the game would try the root of drive C.
  const std::string candidates[] = {first, "", "/tmp/"};
  for (const std::string& candidate : candidates) {
    tempDir = candidate;
    // The probe gets a unique name and is made exclusively, so a file or link already called
    // "TEMP.$$$" is never followed or emptied.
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
