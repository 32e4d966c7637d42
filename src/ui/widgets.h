// Panels, button frames, icons and text: the drawing of every control on the light grey face.
//
// Frames are given by a top-left corner, a width and a height and occupy x..x+w, y..y+h, both
// edges included. Text positions are 1-based rows and columns of the selected font's cells.
#ifndef ZZ_UI_WIDGETS_H
#define ZZ_UI_WIDGETS_H

#include <string>

#include "platform/machine.h"

namespace zz {

// A light grey panel with a black border and a groove 5 pixels inside it. Callers hide the
// pointer around it.
void DrawPanel(Machine& m, int x, int y, int w, int h);
// A raised frame, lit at the top left and shaded at the bottom right; fill != 0 also fills the
// inside light grey. Hides the pointer itself.
void DrawRaisedFrame(Machine& m, int x, int y, int w, int h, int fill);
// The same frame sunken; fill != 0 also fills the inside with fillColour. Hides the pointer
// itself.
void DrawSunkenFrame(Machine& m, int x, int y, int w, int h, int fill, int fillColour);
// A 44 x 44 tool or colour button, raised or pressed, its face filled light grey.
void DrawToolButtonUp(Machine& m, int x, int y);
void DrawToolButtonDown(Machine& m, int x, int y);
// A sprite-bank icon with its top-left corner at (x, y), in copy mode. Hides the pointer itself.
void ShowIcon(Machine& m, const StoredImage& image, int x, int y);
// The text in character cells from (row, column): each character in the foreground colour on a
// cell of the background colour. font 1, 2 or 3 selects the 8x8, 8x14 or 8x16 font; any other
// value keeps the font last selected. The text cursor does not move. Callers hide the pointer
// around it.
void DrawText(Machine& m, const std::string& text, int row, int column, int foreground,
              int background, int font);

// Where a caption on a 64-pixel-wide button whose frame starts at frame_x is centred: the
// character cell edge nearest the button's middle, so that a caption of an even length fills
// whole cells.
int CaptionCentre(int frame_x);
// A caption in row `row` of the 8x16 font, centred on centre_x exactly: a caption of an odd
// length starts half a cell along. White on the light grey face, as every button's caption.
// Callers hide the pointer around it.
void DrawCaption(Machine& m, const std::string& caption, int row, int centre_x);

// A text button of a window with one button (the alert box, the title): its 64 x 22 frame and
// the points it reacts to, strictly between the hit box's edges.
struct TextButton {
  int x, y;  // frame corner
  int hit_left, hit_top, hit_right, hit_bottom;
};

// Polls until the window's button is done: a press on it shows it sunken and any release raises
// it again; a release on it, or Enter (shown pressed for LineDelay(100)), ends the wait. Other
// keys are dropped.
void WaitForTextButton(Machine& m, const TextButton& button);

}  // namespace zz

#endif  // ZZ_UI_WIDGETS_H
