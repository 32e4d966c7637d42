#include "ui/picture_dialog.h"

#include <algorithm>

#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "sound/sound.h"
#include "ui/alert.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

// The most entries the list can hold; any entry past it is empty.
constexpr int kMaxEntries = 100;
constexpr int kListLines = 10;
constexpr int kFirstListRow = 9;  // text row of line 1
constexpr int kListColumn = 30;
constexpr int kListTextColour = 0;
constexpr int kNormalColour = 3;      // cyan
constexpr int kHighlightColour = 12;  // light red
// A blank, the name in 12 columns, a blank.
const char kNameField[] = " \\          \\ ";

// A held arrow scrolls about 15 lines a second.
constexpr int64_t kScrollPaceUs = 1000000 / 15;

struct Box {
  int x1;
  int y1;
  int x2;
  int y2;
};

constexpr Box kOkBox{352, 220, 416, 242};
constexpr Box kCancelBox{352, 252, 416, 274};
constexpr Box kUpBox{352, 153, 416, 175};
constexpr Box kDownBox{352, 185, 416, 207};
constexpr Box kListBox{231, 128, 345, 287};

bool Inside(const Box& b, int x, int y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// Entry e (from 1) of the names; past the last name, and past entry 100, every entry is empty.
bool EntryEmpty(const std::vector<std::string>& names, int e) {
  if (e < 1 || e > kMaxEntries || e > static_cast<int>(names.size())) return true;
  return names[static_cast<size_t>(e - 1)].empty();
}

void DrawEntry(Machine& m, const std::vector<std::string>& names, int entry, int line,
               int background) {
  DrawText(m, FormatField(kNameField, names[static_cast<size_t>(entry - 1)]),
           kFirstListRow + line - 1, kListColumn, kListTextColour, background, kFontNumber8x16);
}

// Entries top to top + 9 on lines 1 to 10; the line of an empty entry keeps what it shows.
void DrawPictureList(Machine& m, const std::vector<std::string>& names, int top) {
  PointerHidden hidden(m);
  for (int line = 1; line <= kListLines; ++line) {
    const int entry = top + line - 1;
    if (!EntryEmpty(names, entry)) DrawEntry(m, names, entry, line, kNormalColour);
  }
}

void DrawArrow(Machine& m, int x, int y, const char* path, int fill_dy) {
  PointerHidden hidden(m);
  DrawPath(m, std::string("X") + path, "BM" + std::to_string(x) + "," + std::to_string(y));
  FloodFill(m, x + 1, y + fill_dy, 15);
}

}  // namespace

void DrawUpArrow(Machine& m, int x, int y) {
  DrawArrow(m, x, y, "C15 U5 L5 TA315 U10 R10 TA0 L5 D5 L4", -1);
}

void DrawDownArrow(Machine& m, int x, int y) {
  DrawArrow(m, x, y, "C15 D5 L5 TA45 D10 R10 TA0 L5 U5 L4", 1);
}

namespace {

// Where the dialog stands: the list's first entry on show, the chosen entry and its line, the
// button held down, and whether the dialog is done.
struct PictureDialog {
  int top = 1;
  int selected = 0;
  int selectedLine = 0;
  bool okPressed = false;
  bool cancelPressed = false;
  bool upHeld = false;
  bool downHeld = false;
  bool done = false;
  int64_t scrollBeat = -1;  // when the last scroll's wait ended
  // The second press of a double-click fell on the chosen entry: its release in the list
  // chooses it as Ok does.
  bool doubleClicked = false;
};

void DrawPictureDialog(Machine& m, const std::vector<std::string>& pictureNames) {
  DrawPanel(m, 220, 115, 207, 185);
  DrawSunkenFrame(m, 230, 126, 115, 163, -1, kNormalColour);
  DrawRaisedFrame(m, 352, 220, 64, 22, -1);
  const std::string ok = Message("button", "Ok");
  DrawCaption(m, ok, 15, CaptionCentre(352));
  DrawRaisedFrame(m, 352, 252, 64, 22, -1);
  const std::string cancel = Message("button", "Cancel");
  DrawCaption(m, cancel, 17, CaptionCentre(352));
  DrawRaisedFrame(m, 352, 153, 64, 22, -1);
  DrawUpArrow(m, 382, 170);
  DrawRaisedFrame(m, 352, 185, 64, 22, -1);
  DrawDownArrow(m, 382, 190);
  DrawPictureList(m, pictureNames, 1);
}

// A press: a button goes down, or the list's entry under it is chosen.
void DialogPress(Machine& m, PictureDialog& d, const std::vector<std::string>& pictureNames, int x,
                 int y) {
  if (Inside(kOkBox, x, y)) {
    DrawSunkenFrame(m, 352, 220, 64, 22, 0, 0);
    d.okPressed = true;
  } else if (Inside(kCancelBox, x, y)) {
    DrawSunkenFrame(m, 352, 252, 64, 22, 0, 0);
    d.cancelPressed = true;
  } else if (Inside(kUpBox, x, y)) {
    DrawSunkenFrame(m, 352, 153, 64, 22, -1, 7);
    DrawUpArrow(m, 383, 171);
    d.upHeld = true;
  } else if (Inside(kDownBox, x, y)) {
    DrawSunkenFrame(m, 352, 185, 64, 22, -1, 7);
    DrawDownArrow(m, 383, 191);
    d.downHeld = true;
  } else if (Inside(kListBox, x, y)) {
    PointerHidden hidden(m);
    const int before = d.selected;
    if (d.selected != 0) DrawEntry(m, pictureNames, d.selected, d.selectedLine, kNormalColour);
    const int line = 1 + (y - 128) / 16;
    const int entry = line + d.top - 1;
    if (EntryEmpty(pictureNames, entry)) {
      d.selected = 0;
    } else {
      DrawEntry(m, pictureNames, entry, line, kHighlightColour);
      d.selected = entry;
      d.selectedLine = line;
    }
    // A double-click on a name: both presses on the same entry.
    d.doubleClicked = m.mouse.press_double && d.selected != 0 && d.selected == before;
  }
}

// A release: the button held down comes up with a click; over Ok or Cancel the dialog is done.
void DialogRelease(Machine& m, const SoundState& sound, PictureDialog& d, int x, int y) {
  bool popped = true;
  if (d.okPressed) {
    DrawRaisedFrame(m, 352, 220, 64, 22, 0);
    d.okPressed = false;
  } else if (d.cancelPressed) {
    DrawRaisedFrame(m, 352, 252, 64, 22, 0);
    d.cancelPressed = false;
  } else if (d.upHeld) {
    DrawRaisedFrame(m, 352, 153, 64, 22, -1);
    DrawUpArrow(m, 382, 170);
    d.upHeld = false;
  } else if (d.downHeld) {
    DrawRaisedFrame(m, 352, 185, 64, 22, -1);
    DrawDownArrow(m, 382, 190);
    d.downHeld = false;
  } else {
    popped = false;
  }
  if (popped) PlayClick(m, sound);
  // A double-click on a name, released on the list, chooses it as Ok does.
  const bool doubleClicked = d.doubleClicked && d.selected != 0 && Inside(kListBox, x, y);
  d.doubleClicked = false;
  if (doubleClicked || Inside(kOkBox, x, y)) {
    d.done = true;
    d.okPressed = true;
  } else if (Inside(kCancelBox, x, y)) {
    d.done = true;
    d.cancelPressed = true;
  }
}

// A held arrow scrolls the list one line a beat.
void DialogScroll(Machine& m, PictureDialog& d, const std::vector<std::string>& pictureNames) {
  bool scrolled = false;
  if (d.downHeld && !EntryEmpty(pictureNames, d.top + kListLines)) {
    ++d.top;
    DrawPictureList(m, pictureNames, d.top);
    d.selected = 0;
    scrolled = true;
  }
  if (d.upHeld && d.top > 1) {
    --d.top;
    DrawPictureList(m, pictureNames, d.top);
    d.selected = 0;
    scrolled = true;
  }
  // One line per pass would run through the whole list in a blink, so a pass that scrolled
  // waits for the next beat of the held arrow. The beat goes on from the last one while the
  // arrow stays down, so the time the passes take is not added to it.
  if (scrolled) {
    const int64_t now = m.host.NowMicros();
    const int64_t from =
        d.scrollBeat >= 0 && now - d.scrollBeat < kScrollPaceUs ? d.scrollBeat : now;
    d.scrollBeat = from + kScrollPaceUs;
    m.host.WaitUntil(d.scrollBeat);
  }
}

// The mouse wheel scrolls the list one line a notch, as far as the arrows would, and forgets the
// chosen entry as they do.
void DialogWheel(Machine& m, PictureDialog& d, const std::vector<std::string>& pictureNames) {
  int lines = MouseWheel(m);
  const int top = d.top;
  for (; lines > 0 && !EntryEmpty(pictureNames, d.top + kListLines); --lines) ++d.top;
  for (; lines < 0 && d.top > 1; ++lines) --d.top;
  if (d.top == top) return;
  DrawPictureList(m, pictureNames, d.top);
  d.selected = 0;
  d.doubleClicked = false;
}

}  // namespace

std::string ChoosePicture(Machine& m, const SoundState& sound, RandomSequence& random,
                          const SpriteBank& sprites, const std::vector<std::string>& pictureNames,
                          std::vector<uint8_t>& saveUnder) {
  MouseHide(m);
  // The window and the ten rows above it go into the shared buffer.
  SaveUnder(m, 220, 105, 427, 300, saveUnder);

  if (sound.soundCard != 0) PlayEffect(m, sound, random, EffectGroup::kPictureDialog, true);

  DrawPictureDialog(m, pictureNames);
  MouseShow(m);
  // The wheel turned before the list was open moves nothing.
  MouseWheel(m);

  PictureDialog d;
  while (!d.done) {
    int count = 0;
    int x = 0;
    int y = 0;
    MousePresses(m, count, x, y);
    if (count > 0) DialogPress(m, d, pictureNames, x, y);
    MouseReleases(m, count, x, y);
    if (count > 0) DialogRelease(m, sound, d, x, y);
    DialogWheel(m, d, pictureNames);
    DialogScroll(m, d, pictureNames);
  }

  MouseHide(m);
  PutImage(m, 220, 105, saveUnder, PutMode::kCopy);
  MouseShow(m);

  if (!d.okPressed) return "";
  if (d.selected == 0) {
    ShowAlert(m, sound, random, sprites, -1, Message("alert", "You didn't select\na picture!"),
              Message("button", "Oops"));
    return "";
  }
  return pictureNames[static_cast<size_t>(d.selected - 1)];
}

}  // namespace zz
