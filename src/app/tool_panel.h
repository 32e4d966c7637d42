// The tool panel on the left of the screen and its five buttons.
#ifndef ZZ_APP_TOOL_PANEL_H
#define ZZ_APP_TOOL_PANEL_H

#include "app/game.h"

namespace zz {

enum ToolButtonId { kQuitButton, kNewPictureButton, kHintButton, kPrintButton, kLabelsButton };
constexpr int kToolButtonCount = 5;

// Draws the panel, the white picture area and the five buttons raised with their icons.
void DrawToolPanel(Game& g);
// The button whose hit box holds (x, y), tested in the order quit, new picture, hint, print,
// labels; -1 when none.
int ToolButtonAt(int x, int y);
void DrawToolButtonPressed(Game& g, int button);
void DrawToolButtonRaised(Game& g, int button);
// The labels button toggles between numbers and letters.
void ToggleLabels(Game& g);

}  // namespace zz

#endif  // ZZ_APP_TOOL_PANEL_H
