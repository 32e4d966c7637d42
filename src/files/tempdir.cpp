#include "files/tempdir.h"

#include <string>

#include "app/game.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace zz {

void FindTempDir(Game& g) {
  std::string first = g.m.host.GetEnv("TEMP");
  if (first.empty()) first = g.m.host.GetEnv("TMP");
  if (first.empty() || first.back() != '/') first += '/';
  // "/tmp/" stands where the game would try the root of drive C.
  const std::string candidates[] = {first, "", "/tmp/"};
  for (const std::string& candidate : candidates) {
    g.tempDir = candidate;
    // The probe gets a unique name and is made exclusively, so a file or link already called
    // "TEMP.$$$" is never followed or emptied.
    TempFile probe;
    if (probe.Create(g.m, candidate, "TEMP.$$$") == kFileOk) {
      probe.Remove();
      return;
    }
  }
  PrintLine(g.m, "Sorry, I can't find anywhere to write my temporary files to!");
  PrintLine(g.m, "Please consult your DOS manual on how to set up a TEMP environment variable,");
  PrintLine(g.m, "or if you're running this program from a CD-ROM, try copying it onto your");
  PrintLine(g.m, "hard disk and then run it.");
  throw ProgramEnd{};
}

}  // namespace zz
