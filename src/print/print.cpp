#include "print/print.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/font.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "ui/alert.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

// The progress window at the bottom of the screen, (245,402)-(490,453).
constexpr int kWindowLeft = 245;
constexpr int kWindowTop = 402;
constexpr int kWindowWidth = 245;
constexpr int kWindowHeight = 51;
constexpr int kTextRow = 27;
constexpr int kTextColumn = 33;
constexpr int kTextColumns = 28;
constexpr int kTextColour = 15;
constexpr int kFaceColour = 7;
// The bar's outline, and its steps of 4 pixels, one per band sent. The 46th step runs over the
// outline's right edge and two pixels beyond it.
constexpr int kBarLeft = 277;
constexpr int kBarTop = 434;
constexpr int kBarRight = 459;
constexpr int kBarBottom = 444;
constexpr int kStepLeft = 278;
constexpr int kStepTop = 435;
constexpr int kStepBottom = 443;
constexpr int kStepWidth = 4;
constexpr int kStepColour = 12;

constexpr int kBandHeight = 8;
constexpr int kBlack = 0;

// Where a failure arose, for the "Error N at P" alert: 0 for the line spacing at the start, the
// band's number 1 to 46, 47 for the end of the page.
constexpr int kPlaceStart = 0;
constexpr int kPlaceEnd = kPrintBands + 1;

// A printer that does not answer gets a second before the byte goes again.
constexpr int64_t kTimeOutWaitMicros = 1000000;
// An I/O error is tried again at once, after only this short pause, so that a printer that
// keeps failing still lets the game read Esc and does not keep the machine flat out.
constexpr int64_t kIoErrorPauseMicros = 20000;

const std::string kEscKey = "\x1b";

constexpr uint8_t kLineSpacing[] = {0x1b, 0x33, 0x14, 0x0d, 0x0a};  // 20/216 inch, line end
constexpr uint8_t kBitImage[] = {0x1b, 0x4c, 0xc0, 0x03};           // 120 dots an inch, 960 columns
constexpr uint8_t kLineEnd[] = {0x0d, 0x0a};
constexpr uint8_t kPageEnd[] = {0x0d, 0x0a, 0x0c};  // a line end and the form feed

void Alert(Game& g, const std::string& text) {
  ShowAlert(g.m, g.sound, g.random, g.sprites, -1, text, Message("button", "Oops"));
}

// The player's words for what the printer says: its two English lines are one text.
std::string NoteText(const PrinterJobNote& note) {
  const std::string english = note.line1 + '\n' + note.line2;
  return Message("alert", english);
}

// Offers one byte until the printer takes it. False when the print stops: an alert has told the
// player why, or Esc gave up on a printer that keeps failing.
bool SendByte(Game& g, uint8_t byte, int place) {
  Machine& m = g.m;
  for (;;) {
    const PrinterReply reply = PrinterWrite(m, byte);
    switch (reply.outcome) {
      case PrinterOutcome::kAccepted:
        return true;
      case PrinterOutcome::kTimeOut:
        m.host.WaitUntil(m.host.NowMicros() + kTimeOutWaitMicros);
        break;
      case PrinterOutcome::kIoError:
        m.host.WaitUntil(m.host.NowMicros() + kIoErrorPauseMicros);
        break;
      case PrinterOutcome::kOutOfPaper:
        Alert(g, Message("alert", "Something is wrong\nwith your printer!"));
        return false;
      case PrinterOutcome::kDeviceFault:
        Alert(g, Message("alert", "A printer error has\noccurred. Printing stopped!"));
        return false;
      case PrinterOutcome::kOtherError:
        // TRANSLATORS: "%1$s" is the printer's error number, "%2$s" where on the page it arose
        // (0 to 47).
        Alert(g, MessageWith("alert", "Error %1$s at %2$s\nPrinting stopped!",
                             std::to_string(reply.error), std::to_string(place)));
        return false;
    }
    // A printer that keeps failing (switched off, cable out) must not hold the game: Esc stops
    // the print here, without the form feed that would only fail again. Other keys waiting are
    // dropped, so that none of them holds Esc back for another wait.
    for (std::string key = ReadKey(m); !key.empty(); key = ReadKey(m)) {
      if (key == kEscKey) return false;
    }
    // Only the byte that failed goes again: the printer has taken the ones before it, and would
    // read a command sent a second time as the data that follows it.
  }
}

bool SendBytes(Game& g, const uint8_t* bytes, size_t count, int place) {
  for (size_t i = 0; i < count; ++i) {
    if (!SendByte(g, bytes[i], place)) return false;
  }
  return true;
}

// Sends the page band by band, drawing a progress step after each. True when it ended with its
// form feed; false when a failure stopped it.
bool SendPage(Game& g) {
  Machine& m = g.m;
  if (!SendBytes(g, kLineSpacing, sizeof kLineSpacing, kPlaceStart)) return false;
  LineBuffer line{};
  for (int band = 0; band < kPrintBands; ++band) {
    const int place = band + 1;
    FillLineBuffer(g, band * kBandHeight, line);
    const bool ink = std::any_of(line.begin(), line.end(), [](uint8_t b) { return b != 0; });
    if (ink) {
      if (!SendBytes(g, kBitImage, sizeof kBitImage, place)) return false;
      if (!SendBytes(g, line.data(), line.size(), place)) return false;
    }
    // A blank band still feeds the paper.
    if (!SendBytes(g, kLineEnd, sizeof kLineEnd, place)) return false;
    if (ReadKey(m) == kEscKey) break;
    const int x = kStepLeft + kStepWidth * band;
    FillBox(m, x, kStepTop, x + kStepWidth - 1, kStepBottom, kStepColour);
  }
  return SendBytes(g, kPageEnd, sizeof kPageEnd, kPlaceEnd);
}

}  // namespace

void FillLineBuffer(const Game& g, int y, LineBuffer& line) {
  line.fill(0);
  for (int x = kPictureAreaLeft; x <= kPictureAreaRight; ++x) {
    uint8_t column = 0;
    for (int row = 0; row < kBandHeight; ++row) {
      const int colour = ReadPixel(g.m, x, y + row);
      // The dots still to be joined print like the lines; once colouring has begun only black
      // prints.
      if (colour == kBlack || (!g.colouringMode && colour == kUnjoinedDotColour)) {
        column = static_cast<uint8_t>(column | (0x80 >> row));
      }
    }
    line[static_cast<size_t>(x)] = column;
  }
}

void PrintPicture(Game& g) {
  Machine& m = g.m;
  // Printing switched off, too soon after the last print, or a printout file that cannot be
  // written: the player is told why, and nothing is sent.
  const PrinterJobNote refusal = PrinterRefusal(m);
  if (!refusal.line1.empty() || !refusal.line2.empty()) {
    Alert(g, NoteText(refusal));
    return;
  }
  const int status = PrinterStatus(m);
  if (status & kPrinterOutOfPaperBit) {
    Alert(g, Message("alert", "Your printer is\nout of paper!"));
    return;
  }
  if (status & kPrinterTimeOutBit) {
    Alert(g, Message("alert", "Your printer\nis off-line!"));
    return;
  }
  if (status & kPrinterIoErrorBit) {
    Alert(g, Message("alert", "Your printer\nisn't turned on!"));
    return;
  }

  // The pointer stays hidden until the window is gone.
  MouseHide(m);
  SaveUnder(m, kWindowLeft, kWindowTop, kWindowLeft + kWindowWidth, kWindowTop + kWindowHeight,
            g.saveUnder);
  DrawPanel(m, kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight);
  // The line is centred on the columns that the English one fills.
  const std::string line = Message("printing", "Printing - Press Esc To Stop");
  const int column = kTextColumn + (kTextColumns - GlyphCount(line)) / 2;
  DrawText(m, line, kTextRow, column, kTextColour, kFaceColour, kFontNumber8x16);
  DrawBox(m, kBarLeft, kBarTop, kBarRight, kBarBottom, kBlack);

  const bool completed = SendPage(g);
  // A printer that spools the page may have something to say once it has it.
  const PrinterJobNote note = PrinterEndJob(m, completed);

  PutImage(m, kWindowLeft, kWindowTop, g.saveUnder, PutMode::kCopy);
  MouseShow(m);
  if (!note.line1.empty() || !note.line2.empty()) {
    ShowAlert(m, g.sound, g.random, g.sprites, -1, NoteText(note), Message("button", "Ok"));
  }
}

}  // namespace zz
