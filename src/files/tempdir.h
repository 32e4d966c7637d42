// The directory where the game writes its temporary files ("PICTURE.$$$").
#ifndef ZZ_FILES_TEMPDIR_H
#define ZZ_FILES_TEMPDIR_H

#include <string>

namespace zz {

struct Machine;

// Chooses tempDir once at start-up: the directory named by TEMP (or TMP, or TMPDIR), else the
// current directory, else "/tmp/", but never the root directory; each is tried by creating and
// deleting a probe file there. When none can be written, prints why on the text screen and
// ends the program.
void FindTempDir(Machine& m, std::string& tempDir);

}  // namespace zz

#endif  // ZZ_FILES_TEMPDIR_H
