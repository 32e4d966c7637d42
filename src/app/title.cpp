#include "app/title.h"

#include <algorithm>

#include "files/picture_image.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "ui/alert.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

// The screen under the window, both corners included.
constexpr int kSavedX1 = 130;
constexpr int kSavedY1 = 115;
constexpr int kSavedX2 = 600;
constexpr int kSavedY2 = 370;
// The window's panel.
constexpr int kWindowX = 130;
constexpr int kWindowY = 115;
constexpr int kWindowWidth = 470;
constexpr int kWindowHeight = 255;
// The title picture: screen row 130, byte column 18 (x 144), with a raised edge around it.
constexpr int kPictureTop = 130;
constexpr int kPictureLeftByte = 18;
constexpr int kFrameX = 142;
constexpr int kFrameY = 128;
constexpr int kFrameWidth = 273;
constexpr int kFrameHeight = 228;
// The version, black on white in the 8x16 font.
constexpr int kVersionRow = 22;
constexpr int kVersionColumn = 24;
// The "Ok" button and its caption, white on the light grey face.
constexpr int kButtonX = 465;
constexpr int kButtonY = 315;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
// The points it reacts to lie strictly between these edges.
constexpr TextButton kButton{kButtonX, kButtonY, 464, 314, 528, 338};
constexpr int kCaptionRow = 21;
// The title picture's line beside the version, red in the 8x14 font on the white strip: where
// the picture has the English words, the window writes those of the player's language.
constexpr const char* kTitleLine = MessageId("title", "Join the dots!");
constexpr int kTitleLineRow = 25;
constexpr int kTitleLineColumn = 33;
constexpr int kTitleLineColour = 4;
constexpr int kTitleStripColour = 15;
constexpr int kCellWidth = 8;
constexpr int kCell8x14Height = 14;

}  // namespace

void ShowTitle(Game& g) {
  Machine& m = g.m;

  // The pointer is still hidden after the mouse reset.
  SaveUnder(m, kSavedX1, kSavedY1, kSavedX2, kSavedY2, g.saveUnder);

  DrawPanel(m, kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  const int status = UnpackAndDrawImage(m, g.tempDir, "TITLE.TNY", kPictureTop, kPictureLeftByte);
  // Without its picture the window still opens, once the player has seen why.
  if (status == 0) {
    const std::string english = kTitleLine;
    const std::string line = Message("title", english);
    if (line != english) {
      const int x = (kTitleLineColumn - 1) * kCellWidth;
      const int y = (kTitleLineRow - 1) * kCell8x14Height;
      const int englishWidth = static_cast<int>(english.size()) * kCellWidth;
      FillBox(m, x, y, x + englishWidth - 1, y + kCell8x14Height - 1, kTitleStripColour);
      DrawText(m, line, kTitleLineRow, kTitleLineColumn, kTitleLineColour, kTitleStripColour,
               kFontNumber8x14);
    }
  }
  if (status != 0) {
    // TRANSLATORS: "%1$s" is the error number ("1011"); the English has two blanks before it
    // as the original game showed it, a translation needs only one.
    ShowAlert(m, g.sound, g.random, g.sprites, -1,
              MessageWith("alert", "Error  %1$s while\nopening TITLE!", std::to_string(status)),
              Message("button", "Oops"));
  }

  DrawRaisedFrame(m, kFrameX, kFrameY, kFrameWidth, kFrameHeight, 0);
  DrawText(m, "V" + g.versionText, kVersionRow, kVersionColumn, 0, 15, kFontNumber8x16);
  DrawRaisedFrame(m, kButtonX, kButtonY, kButtonWidth, kButtonHeight, -1);
  const std::string ok = Message("button", "Ok");
  DrawCaption(m, ok, kCaptionRow, CaptionCentre(kButtonX));

  // The greeting; the title tune plays on after the window has closed.
  if (g.sound.soundCard != 0) {
    PlayEffect(m, g.sound, g.random, EffectGroup::kTitle, false);
    if (g.sound.musicOn != 0) StartTune(m, g.sound, "CALIOPE.CMF");
  } else {
    PlaySpeakerTune(m, "L16BAB");
  }

  MouseShow(m);
  WaitForTextButton(m, kButton);

  PlayClick(m, g.sound);
  MouseHide(m);
  PutImage(m, kSavedX1, kSavedY1, g.saveUnder, PutMode::kCopy);
  MouseShow(m);
}

void ShowFarewell(Game& g) {
  Machine& m = g.m;
  MouseHide(m);
  FillBox(m, kPictureAreaLeft, 0, kPictureAreaRight, kPictureAreaBottom, kPaperColour);
  if (g.sound.musicOn != 0) StopMusic(m);
  if (g.sound.soundCard != 0) PlayEffect(m, g.sound, g.random, EffectGroup::kGoodbye, false);
}

}  // namespace zz
