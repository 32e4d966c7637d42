#include "app/tool_panel.h"

#include "platform/mouse.h"
#include "platform/screen.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

struct ToolButton {
  int frame_x, frame_y;                // corner of the 44x44 frame
  int hit_x1, hit_y1, hit_x2, hit_y2;  // inclusive
  int rest_x, rest_y;                  // icon at rest
};

// In hit-test order: quit, new picture, hint, print, labels.
constexpr ToolButton kButtons[kToolButtonCount] = {
    {27, 395, 27, 395, 70, 440, 32, 400},  // quit
    {27, 45, 27, 45, 70, 90, 38, 52},      // new picture
    {27, 100, 27, 100, 70, 145, 38, 107},  // hint
    {27, 155, 27, 155, 70, 200, 35, 164},  // print
    {kLabelsButtonX, kLabelsButtonY, 27, 210, 70, 255, kNumbersIconX, kNumbersIconY},  // labels
};

// The labels button's icon at rest while it shows letters.
constexpr int kLettersRestX = 33;

const StoredImage& ButtonIcon(const Game& g, int button) {
  switch (button) {
    case kQuitButton:
      return g.sprites.iconQuit;
    case kNewPictureButton:
      return g.sprites.iconNewPicture;
    case kHintButton:
      return g.sprites.iconHint;
    case kPrintButton:
      return g.sprites.iconPrint;
    default:
      return g.useLetters ? g.sprites.iconLetters : g.sprites.iconNumbers;
  }
}

int RestX(const Game& g, int button) {
  if (button == kLabelsButton && g.useLetters) return kLettersRestX;
  return kButtons[button].rest_x;
}

}  // namespace

void DrawToolPanel(Game& g) {
  DrawPanel(g.m, 0, 0, 99, 479);
  FillBox(g.m, kPictureAreaLeft, 0, kPictureAreaRight, kPictureAreaBottom, kPaperColour);
  for (int button : {kNewPictureButton, kHintButton, kPrintButton, kLabelsButton, kQuitButton}) {
    DrawToolButtonRaised(g, button);
  }
}

int ToolButtonAt(int x, int y) {
  for (int i = 0; i < kToolButtonCount; ++i) {
    const ToolButton& b = kButtons[i];
    if (x >= b.hit_x1 && x <= b.hit_x2 && y >= b.hit_y1 && y <= b.hit_y2) return i;
  }
  return -1;
}

void DrawToolButtonPressed(Game& g, int button) {
  const ToolButton& b = kButtons[button];
  DrawToolButtonDown(g.m, b.frame_x, b.frame_y);
  ShowIcon(g.m, ButtonIcon(g, button), RestX(g, button) + 1, b.rest_y + 1);
}

void DrawToolButtonRaised(Game& g, int button) {
  const ToolButton& b = kButtons[button];
  DrawToolButtonUp(g.m, b.frame_x, b.frame_y);
  ShowIcon(g.m, ButtonIcon(g, button), RestX(g, button), b.rest_y);
}

void ToggleLabels(Game& g) {
  const ToolButton& b = kButtons[kLabelsButton];
  DrawToolButtonUp(g.m, b.frame_x, b.frame_y);
  // The new icon lands one pixel right of where the numbers icon rests at start-up.
  if (g.useLetters) {
    g.useLetters = 0;
    ShowIcon(g.m, g.sprites.iconNumbers, 36, 215);
  } else {
    g.useLetters = -1;
    ShowIcon(g.m, g.sprites.iconLetters, 34, 215);
  }
}

}  // namespace zz
