#include <algorithm>
#include <cctype>

#include "app/startup.h"
#include "app/tool_panel.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "sound/sound.h"

namespace zz {

void RunMainLoop(Game& g) {
  Machine& m = g.m;
  int quitRequested = 0;
  int pressed[kToolButtonCount] = {};

  while (!quitRequested) {
    int count = 0;
    int x = 0;
    int y = 0;

    MousePresses(m, count, x, y);
    if (count > 0) {
      const int button = ToolButtonAt(x, y);
      if (button >= 0) {
        DrawToolButtonPressed(g, button);
        pressed[button] = -1;
      }
    }

    MouseReleases(m, count, x, y);
    if (count > 0) {
      for (int button = 0; button < kToolButtonCount; ++button) {
        if (pressed[button]) {
          DrawToolButtonRaised(g, button);
          pressed[button] = 0;
          break;
        }
      }
      // The release position alone decides, wherever the press was.
      switch (ToolButtonAt(x, y)) {
        case kQuitButton:
          quitRequested = -1;
          PlayClick(m, g.sound);
          break;
        case kNewPictureButton:
        case kHintButton:
        case kPrintButton:
          // Choosing, hinting and printing arrive with their own screens.
          PlayClick(m, g.sound);
          break;
        case kLabelsButton:
          ToggleLabels(g);
          PlayClick(m, g.sound);
          break;
        default:
          break;
      }
    }

    std::string key = ReadKey(m);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (key == "M") {
      NextTune(m, g.sound);
    } else if (key == "A" && !g.colouringMode && g.dotsInPlay) {
      // Joining by itself needs a picture whose dots are in play.
      g.autoJoin = -1;
    }

    UpdateMusic(m, g.sound, g.random);
  }
}

}  // namespace zz
