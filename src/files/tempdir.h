// The directory where the game writes its temporary files ("PICTURE.$$$").
#ifndef ZZ_FILES_TEMPDIR_H
#define ZZ_FILES_TEMPDIR_H

#include <string>

namespace zz {

struct Machine;

// Chooses tempDir once at start-up: the first of the directories named by TEMP, TMP and TMPDIR
// that can be written into, else the system's "/tmp/", else the current directory, but never
// the root directory; each is tried by creating and deleting a probe file there. When none can
// be written, prints why on the text screen and ends the program.
void FindTempDir(Machine& m, std::string& tempDir);

}  // namespace zz

#endif  // ZZ_FILES_TEMPDIR_H
