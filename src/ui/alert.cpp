#include "ui/alert.h"

#include <algorithm>
#include <cstdint>

#include "platform/font.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/toolbox.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

// The box: a panel from (220,165) to (420,315).
constexpr int kBoxX = 220;
constexpr int kBoxY = 165;
constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 150;
constexpr int kIconX = 235;
constexpr int kIconY = 190;
// Its one button and the points it reacts to.
constexpr int kButtonX = 287;
constexpr int kButtonY = 268;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
// The points it reacts to lie strictly between these edges.
constexpr TextButton kButton{kButtonX, kButtonY, 286, 267, 352, 290};
// Text rows of the 8x16 font, white on the light grey face.
constexpr int kLine1Row = 13;
constexpr int kLine2Row = 14;
constexpr int kCaptionRow = 18;
constexpr int kCaptionCentre = 320;
constexpr int kTextColour = 15;
constexpr int kFaceColour = 7;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kTextColumns = 80;
constexpr int kTextRows = kScreenHeight / kCellHeight;

struct Area {
  int x1;
  int y1;
  int x2;
  int y2;
};

// Widens the area to take in every character cell that DrawText fills for this text: a text
// too long for the box runs past it, on into the next row past the last column.
void CoverText(Area& area, const std::string& text, int row, int column) {
  for (int i = 0; i < GlyphCount(text); ++i) {
    const int64_t index = int64_t{column} - 1 + static_cast<int64_t>(i);
    const int64_t r = int64_t{row} - 1 + index / kTextColumns;
    if (index < 0 || r < 0 || r >= kTextRows) continue;
    const int x = static_cast<int>(index % kTextColumns) * kCellWidth;
    const int y = static_cast<int>(r) * kCellHeight;
    area.x1 = std::min(area.x1, x);
    area.y1 = std::min(area.y1, y);
    area.x2 = std::max(area.x2, x + kCellWidth - 1);
    area.y2 = std::max(area.y2, y + kCellHeight - 1);
  }
}

int Length(const std::string& text) {
  return GlyphCount(text);
}

}  // namespace

int AlertTextColumn(int n) {
  if (n % 2 == 0) return 41 - n / 2;
  // An odd length puts the start halfway between two columns: the even one is taken.
  const int lower = 40 - n / 2;
  return lower % 2 == 0 ? lower : lower + 1;
}

void ShowAlert(Machine& m, const SoundState& sound, RandomSequence& random,
               const SpriteBank& sprites, int icon, const std::string& line1,
               const std::string& line2, const std::string& caption) {
  const int callerCounter = m.mouse.counter;
  // The lines move one column right to clear the icon; the caption stays centred on the box.
  const int shift = icon != 0 ? 1 : 0;
  const int column1 = AlertTextColumn(Length(line1)) + shift;
  const int column2 = AlertTextColumn(Length(line2)) + shift;
  // The caption is centred on the box's middle cell edge exactly, whatever its length.
  const int captionLeft = kCaptionCentre - kCellWidth / 2 * Length(caption);

  // The box keeps the screen under it in its own buffer, so a window open beneath keeps its
  // own. A line too long for the box is written past its edges; the saved area takes in those
  // cells too, so that closing the box leaves nothing of the text behind.
  Area saved{kBoxX, kBoxY, kBoxX + kBoxWidth, kBoxY + kBoxHeight};
  CoverText(saved, line1, kLine1Row, column1);
  if (!line2.empty()) CoverText(saved, line2, kLine2Row, column2);
  saved.x1 = std::min(saved.x1, std::max(0, captionLeft));
  saved.x2 = std::max(saved.x2,
                      std::min(kScreenWidth - 1, captionLeft + kCellWidth * Length(caption) - 1));

  MouseHide(m);
  const StoredImage under = CaptureImage(m, saved.x1, saved.y1, saved.x2, saved.y2);

  DrawPanel(m, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
  if (icon != 0) ShowIcon(m, sprites.iconAlert, kIconX, kIconY);
  DrawText(m, line1, kLine1Row, column1, kTextColour, kFaceColour, kFontNumber8x16);
  if (!line2.empty())
    DrawText(m, line2, kLine2Row, column2, kTextColour, kFaceColour, kFontNumber8x16);
  DrawRaisedFrame(m, kButtonX, kButtonY, kButtonWidth, kButtonHeight, -1);
  DrawCaption(m, caption, kCaptionRow, kCaptionCentre);
  m.host.LogEvent("alert " + line1 + " / " + line2);

  // The music stays paused until the box closes.
  if (sound.soundCard != 0) {
    if (sound.musicOn != 0) PauseMusic(m);
    PlayWaveFile(m, ChooseEffect(random, EffectGroup::kAlert));
  } else {
    PlaySpeakerTune(m, "L16BAB");
  }

  // The player needs the pointer to reach the button, also when the caller keeps it hidden
  // (a picture being started, the printing window).
  while (m.mouse.counter < 0) MouseShow(m);

  WaitForTextButton(m, kButton);

  PlayClick(m, sound);
  ResumeMusic(m);

  MouseHide(m);
  PutImage(m, saved.x1, saved.y1, under, PutMode::kCopy);
  MouseShow(m);
  // Back to the caller's own count of hides.
  while (m.mouse.counter > callerCounter) MouseHide(m);
}

std::string AlertTextOf(const std::string& words) {
  const auto limit = static_cast<size_t>(kAlertLineColumns);
  std::string lines[2];
  size_t line = 0;
  size_t at = 0;
  bool cut = false;
  while (at < words.size()) {
    const size_t start = words.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(start, end - start);
    at = end;
    std::string& current = lines[line];
    const size_t needed = current.empty() ? word.size() : current.size() + 1 + word.size();
    if (needed <= limit) {
      if (!current.empty()) current += ' ';
      current += word;
      continue;
    }
    // A word longer than a whole line is broken where the line ends.
    if (current.empty()) {
      current = word.substr(0, limit);
      at = start + limit;
      if (line == 1) cut = at < words.size();
      if (line == 0) line = 1;
      if (cut) break;
      continue;
    }
    if (line == 1) {
      cut = true;
      break;
    }
    line = 1;
    lines[1] = word.substr(0, limit);
    at = start + lines[1].size();
  }
  if (cut) {
    std::string& last = lines[1];
    if (last.size() > limit - 3) last.resize(limit - 3);
    last += "...";
  }
  return lines[0] + "\n" + lines[1];
}

void ShowAlert(Machine& m, const SoundState& sound, RandomSequence& random,
               const SpriteBank& sprites, int icon, const std::string& text,
               const std::string& caption) {
  const MessageLines lines = SplitMessage(text);
  ShowAlert(m, sound, random, sprites, icon, lines.line1, lines.line2, caption);
}

}  // namespace zz
