// The main screen's loop. Where it waits and how the game ends from inside a wait: main_loop.h.
#include "app/main_loop.h"

#include <algorithm>
#include <cctype>

#include "app/tool_panel.h"
#include "platform/filesearch.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "play/picture_file.h"
#include "play/play_screen.h"
#include "print/print.h"
#include "sound/sound.h"
#include "ui/alert.h"
#include "ui/layout.h"
#include "ui/picture_dialog.h"

namespace zz {
namespace {

// A drawing dropped on the game becomes one of the player's pictures, in the list at once, or
// the player is told why not, in the picture tool's words.
void TakeDroppedDrawing(Game& g, const std::string& path) {
  Machine& m = g.m;
  std::string name;
  std::string why;
  if (m.host.PictureFromDrawing(path, name, why)) {
    g.pictureNames = ListFiles(m, "*.DOT", kMaxPictures);
    // TRANSLATORS: "%1$s" is the new picture's name in the list, up to 8 capitals.
    ShowAlert(m, g.sound, g.random, g.sprites, -1,
              MessageWith("alert", "Your new picture is\n%1$s!", name), Message("button", "Ok"));
  } else {
    // The whole reason goes to the error output; the box has room for its main clause.
    m.host.WriteErrorLine(why);
    std::string clause = why;
    const size_t colon = clause.find(": ");
    if (colon != std::string::npos && colon >= static_cast<size_t>(kAlertLineColumns)) {
      clause.resize(colon);
    }
    // A reason that starts with a word of the tool's, not with the file's name, starts in
    // capitals, as every alert does.
    const std::string file = path.substr(path.rfind('/') + 1);
    if (!clause.empty() && clause.rfind(file, 0) != 0) clause[0] = AsciiUpper(clause[0]);
    ShowAlert(m, g.sound, g.random, g.sprites, -1, AlertTextOf(clause), Message("button", "Oops"));
  }
}

}  // namespace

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
      const Dot& due = g.dots[static_cast<size_t>(g.nextDot)];
      PictureClick(g, due.x, due.y);
    }

    const std::string key = AsciiUpper(ReadKey(m));
    if (key == "M") {
      NextTune(m, g.sound);
    } else if (key == "A" && !g.colouringMode) {
      g.autoJoin = -1;
    }

    // Between the player's clicks, a drawing dropped on the window.
    std::string dropped;
    while (m.host.NextDroppedFile(dropped)) TakeDroppedDrawing(g, dropped);

    UpdateMusic(m, g.sound, g.random);
  }
}

}  // namespace zz
