// The game's words in the player's language, through the game's own compiled catalogues.
//
// English is the source and the fallback: every text is written in English where it is used,
// with a context naming where it appears, and the catalogue of the chosen language gives its
// translation. The contexts also say how much room a text has on the screen:
//   "alert"       a line of the alert box, at most 20 columns beside its icon
//   "button"      a button's caption, at most 6 columns
//   "printing"    the line of the printing window, at most 28 columns
//   "title"       the title picture's line, at most 19 columns
//   "text screen" a line of the 80-column text screen
//   "file name"   the name of a file the game saves, in UTF-8 (MessageUtf8)
// A "%1$s" or "%2$s" in a text is filled in by MessageWith with its first or second number, in
// whatever order the language puts them; a plain "%s" takes them in turn. An alert's text is one
// sentence with a line break ("\n") where its first line ends: SplitMessage parts it into the
// box's two lines, each of at most 20 columns.
#ifndef ZZ_PLATFORM_MESSAGES_H
#define ZZ_PLATFORM_MESSAGES_H

#include <string>

namespace zz {

// The catalogues' name: <locale_dir>/<language>/LC_MESSAGES/zigzaggo.mo.
constexpr const char* kMessageDomain = "zigzaggo";

// Chooses the language of the game's words: `code` as a player gives it ("fr", "de_DE",
// "pt:es"), or, when it is empty, the desktop's choice from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG, the first one set. "C", "POSIX" and "en" keep English. Called once at start-up by the
// program's entry, before the game runs.
void ChooseLanguage(const std::string& code, const std::string& locale_dir);

// The text shown for `english` in `context`, in code page 437 as the screen draws it: the chosen
// language's translation, or the English itself.
std::string Message(const char* context, const std::string& english);
// The same with "%1$s" replaced by first and "%2$s" by second, and each plain "%s" in turn by
// first and then second.
std::string MessageWith(const char* context, const std::string& english, const std::string& first,
                        const std::string& second = "");
// The two lines of an alert's text: up to its first line break and after it; the second is empty
// when the text has no line break.
struct MessageLines {
  std::string line1;
  std::string line2;
};
MessageLines SplitMessage(const std::string& text);
// The text for `english` in `context` as UTF-8, for words shown outside the game's screen (the
// name of a saved picture's file): the translation as the catalogue holds it, or the English.
std::string MessageUtf8(const char* context, const std::string& english);
// Marks an English text that is kept as it is and translated by Message where it is shown.
constexpr const char* MessageId(const char* /*context*/, const char* english) {
  return english;
}

// The screen text form of UTF-8 text: code page 437, with the extra letters of the game's fonts
// for what the code page lacks (platform/font.h); false when the fonts have no glyph for a
// character (it then stands as "?").
bool Cp437FromUtf8(const std::string& utf8, std::string& cp437);
// The UTF-8 form of screen text, for the terminal that echoes the text screen and the log.
std::string Utf8FromCp437(const std::string& cp437);

}  // namespace zz

#endif  // ZZ_PLATFORM_MESSAGES_H
