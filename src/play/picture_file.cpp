#include "play/picture_file.h"

#include <cmath>
#include <cstdlib>

#include "app/game.h"
#include "files/picture_image.h"
#include "platform/files.h"
#include "platform/filesearch.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "play/labels.h"
#include "play/wipes.h"
#include "ui/alert.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

constexpr uint8_t kEndOfFile = 0x1A;  // DOS's end-of-file character
// A picture file of 99 dots takes a few kilobytes; anything past this is never read.
constexpr size_t kMostPictureFileBytes = 1 << 20;

bool IsSkippedBeforeNumber(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Tabs are skipped wherever they stand, inside a number too; they never end one.
bool EndsNumber(uint8_t c) {
  return c == ',' || c == ' ' || c == '\r' || c == '\n';
}

// A decimal number: an optional sign, digits and an optional fraction.
bool IsDecimal(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  return digits > 0 && i == text.size();
}

// Reads one number from `at`, as the game's text input reads it: blanks and line feeds before it
// are skipped, and tabs wherever they are; a comma, a blank or a line end ends it, and the
// separator after it is taken, so that the line end after a dot's fourth number is gone before the
// next end test. False when the data ends first, or the field is empty or not a number.
bool ReadNumber(const std::vector<uint8_t>& bytes, size_t end, size_t& at, int& value) {
  while (at < end && IsSkippedBeforeNumber(bytes[at])) ++at;
  std::string text;
  for (; at < end && !EndsNumber(bytes[at]); ++at) {
    if (bytes[at] != '\t') text += static_cast<char>(bytes[at]);
  }
  if (text.empty() || !IsDecimal(text)) return false;
  while (at < end && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  // A comma or a line's end closes the number; a CR may have its LF after it.
  if (at < end && (bytes[at] == ',' || bytes[at] == '\n')) {
    ++at;
  } else if (at < end && bytes[at] == '\r') {
    ++at;
    if (at < end && bytes[at] == '\n') ++at;
  }
  // Rounded to the nearest whole number, a half going to the even neighbour.
  const double rounded = std::nearbyint(std::strtod(text.c_str(), nullptr));
  // The table holds 16-bit numbers; a value beyond them is not one the table can keep.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  value = static_cast<int>(rounded);
  return true;
}

void ShowPictureAlert(Game& g, const std::string& text) {
  ShowAlert(g.m, g.sound, g.random, g.sprites, -1, text, Message("button", "Oops"));
}

// The alert of a picture that could not be opened, with the error's number. The English keeps
// the two blanks the number always had before it.
void ShowOpeningError(Game& g, int status) {
  // TRANSLATORS: "%1$s" is the error number ("1011"); the English has two blanks before it as
  // the original game showed it, a translation needs only one.
  ShowPictureAlert(
      g, MessageWith("alert", "Error  %1$s while\nopening picture!", std::to_string(status)));
}

}  // namespace

std::vector<Dot> ReadPictureDots(const std::vector<uint8_t>& bytes) {
  std::vector<Dot> dots;
  // The file's data ends at its first end-of-file character, as DOS text files do.
  size_t end = 0;
  while (end < bytes.size() && bytes[end] != kEndOfFile) ++end;
  size_t at = 0;
  // The end test comes before each dot, never between its four numbers. A dot cut short or a
  // field that is not a number ends the table with the whole dots before it; the table holds
  // 99 dots and further ones are ignored. A dot with x = -1 is kept like any other: the play
  // takes it for the end of the picture, and the dots after it are drawn but never due.
  while (at < end && static_cast<int>(dots.size()) < kMaxPictureDots) {
    Dot d;
    if (!ReadNumber(bytes, end, at, d.x) || !ReadNumber(bytes, end, at, d.y) ||
        !ReadNumber(bytes, end, at, d.labelX) || !ReadNumber(bytes, end, at, d.labelY)) {
      break;
    }
    dots.push_back(d);
  }
  return dots;
}

std::string PictureImageName(const std::string& pictureName, const std::string& suffix) {
  const size_t keep = pictureName.size() >= 3 ? pictureName.size() - 3 : 0;
  return pictureName.substr(0, keep) + suffix;
}

void ShowPictureError(Game& g, int status) {
  ShowOpeningError(g, status);
}

void StartPicture(Game& g, const std::string& pictureName) {
  Machine& m = g.m;
  MouseHide(m);
  PlayWipe(g);

  // The start image is looked for first: a picture without one plays on the white area.
  const std::string startImage = PictureImageName(pictureName, "1");
  SearchRecord record;
  int result = 0;
  FindFirst(m, record, startImage, 0, result);
  if (result == 0) {
    const int status = UnpackAndDrawImage(m, g.tempDir, startImage, 0, 13);
    if (status != 0) ShowPictureError(g, status);
  }

  std::vector<uint8_t> bytes;
  GameFile file;
  const int open_error = OpenGameFile(m, pictureName, kOpenRead, file);
  if (open_error == kFileOk) {
    bytes.resize(std::min<int64_t>(file.Length(), kMostPictureFileBytes));
    size_t got = 0;
    if (file.Read(bytes.data(), bytes.size(), got) != kFileOk) got = 0;
    bytes.resize(got);
    file.Close();
  }
  const std::vector<Dot> dots = ReadPictureDots(bytes);
  if (dots.empty()) {
    // Without a dot there is no picture to play: the area stays as the start left it and
    // clicks in it miss until another picture is started.
    // Auto-join stays as it was: it waits for the next picture in play.
    g.dotsInPlay = 0;
    g.colouringMode = 0;
    if (open_error != kFileOk) {
      ShowOpeningError(g, open_error);
    } else {
      ShowPictureAlert(g, Message("alert", "This picture has\nno dots to join!"));
    }
    MouseShow(m);
    return;
  }
  const int n = static_cast<int>(dots.size());

  if (n > 26 && g.useLetters) {
    // Letters stop at Z: this picture and the next ones get numbers until the button is used.
    DrawToolButtonUp(m, kLabelsButtonX, kLabelsButtonY);
    ShowIcon(m, g.sprites.iconNumbers, kNumbersIconX, kNumbersIconY);
    g.useLetters = 0;
  }

  for (int i = 1; i <= n; ++i) {
    const Dot& d = dots[static_cast<size_t>(i - 1)];
    g.dots[static_cast<size_t>(i)] = d;
    DrawCircle(m, d.x, d.y, kDotRadius, kUnjoinedDotColour);
    FloodFill(m, d.x, d.y, kUnjoinedDotColour);
    DrawDotLabel(m, g.sprites, g.useLetters, i, d.labelX, d.labelY);
  }
  g.dots[static_cast<size_t>(n + 1)].x = -1;

  g.nextDot = 1;
  g.currentPicture = pictureName;
  MouseShow(m);
  g.colouringMode = 0;
  g.dotsInPlay = -1;
}

}  // namespace zz
