// The directory where the game writes its temporary files ("PICTURE.$$$").
#ifndef ZZ_FILES_TEMPDIR_H
#define ZZ_FILES_TEMPDIR_H

namespace zz {

struct Game;

// Chooses g.tempDir once at start-up: the directory named by TEMP (or TMP), else the current
// directory, else "/tmp/"; each is tried by creating and deleting a probe file there. When none
// can be written, prints why on the text screen and ends the program.
void FindTempDir(Game& g);

}  // namespace zz

#endif  // ZZ_FILES_TEMPDIR_H
