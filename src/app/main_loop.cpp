/*
 * Polls the mouse, the keyboard and the music in one endless pass until a release on the quit
 * button ends it. Tool buttons are drawn down on the press but act on the release, while the
 * picture area reacts to the press itself. PictureClick takes the player's clicks and also the due
 * dots fed in by automatic joining, so both go the same way.
 */
#include <algorithm>
#include <cctype>

#include "app/startup.h"
#include "app/tool_panel.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "play/picture_file.h"
#include "play/play_screen.h"
#include "print/print.h"
#include "sound/sound.h"
#include "ui/layout.h"
#include "ui/picture_dialog.h"

namespace zz {

void RunMainLoop(Game& g) {
  Machine& m = g.m;
  int quitRequested = 0;
  // Remembers which button is drawn down, so that the next release can raise it even when the
  // pointer has moved elsewhere.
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
      } else if (x > kPictureAreaLeft) {
        PictureClick(g, x, y);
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
        case kNewPictureButton: {
          PlayClick(m, g.sound);
          const std::string name =
              ChoosePicture(m, g.sound, g.random, g.sprites, g.pictureNames, g.saveUnder);
          // An empty name starts nothing and leaves the current picture in play.
          if (!name.empty()) StartPicture(g, name);
          break;
        }
        case kHintButton:
          PlayClick(m, g.sound);
          ShowNextDot(g);
          break;
        case kPrintButton:
          PlayClick(m, g.sound);
          PrintPicture(g);
          break;
        case kLabelsButton:
          ToggleLabels(g);
          PlayClick(m, g.sound);
          break;
        default:
          break;
      }
    }

    // The picture joins itself one dot a pass. Only a picture in play has a due dot: the table
    // of a finished or missing picture holds no dot to feed.
    if (g.autoJoin && g.dotsInPlay) {
      // nextDot indexes the table directly because its dots are stored from [1].
      const Dot& due = g.dots[static_cast<size_t>(g.nextDot)];
      PictureClick(g, due.x, due.y);
    }

    const std::string key = AsciiUpper(ReadKey(m));
    if (key == "M") {
      NextTune(m, g.sound);
    } else if (key == "A" && !g.colouringMode) {
      g.autoJoin = -1;
    }

    // Stands outside the branches so that a pass without any input still serves the music.
    UpdateMusic(m, g.sound, g.random);
  }
}

}  // namespace zz
