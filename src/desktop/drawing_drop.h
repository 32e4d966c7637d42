// A drawing dropped on the game becomes one of the player's pictures: the game's picture tool
// (zigzaggo-tool picture-from-image, beside the program) makes it with its defaults in the
// player's folder, under a name made from the file's that no picture has yet.
#ifndef ZZ_DESKTOP_DRAWING_DROP_H
#define ZZ_DESKTOP_DRAWING_DROP_H

#include <string>

#include "desktop/printer_backends.h"

namespace zz {

// How long the tool may take for one drawing (a large photo takes a few seconds).
constexpr int kDrawingToolLimitMs = 60000;

// The picture's name for a drawing file: its name without the folder and the extension, in
// capitals, with only letters, digits, "_" and "-", at most 8 of them ("DRAWING" when none is
// left); a number at its end when a picture of that name is in `player_dir` or `data_dir`
// already, so that no picture is written over or hidden.
std::string PictureStemFor(const std::string& drawing, const std::string& player_dir,
                           const std::string& data_dir);

// Runs the tool at `tool` on the drawing: true with the picture's name, else false with why
// (the tool's last word, the drawing named by its file's name, or why it did not answer).
bool MakePictureFromDrawing(const std::string& tool, const std::string& drawing,
                            const std::string& player_dir, std::string& name, std::string& why,
                            const printing::ProgramWait& wait);

}  // namespace zz

#endif  // ZZ_DESKTOP_DRAWING_DROP_H
