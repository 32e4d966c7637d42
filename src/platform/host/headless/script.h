// The headless runner: a script of timed input runs the game on the headless host, and what the
// game shows, says, plays and prints is written to files.
//
// One command a line; a line whose first non-blank character is '#' is a comment, and in every
// command but `key` and `stdin` a '#' starts a comment that runs to the end of the line:
//   seed N                   the random sequence's seed (otherwise the time of day)
//   host WORD [VALUE]        a host condition, before the first input: no-display, no-mouse,
//                            memory BYTES, no-card, no-fm, printer-status HEX, env NAME VALUE,
//                            printer-fail N KIND [COUNT] (below),
//                            player-dir DIR (the player's own pictures and tunes),
//                            text-keys (a line on the text screen is typed with `key`, as in
//                            the window), settings LINE (a line of the settings file),
//                            touch (every press and release is a finger on a touch screen),
//                            printer-note NAME (what the printout's destination tells the
//                            player at the end of each job, as the window's back ends do),
//                            drop FILE (a drawing dropped on the game as it starts, made a
//                            picture in the player's folder at the main screen)
//   press X Y, release X Y   the left button goes down or up at a screen pixel; "press X Y
//                            double" is the second press of a double-click
//   click X Y                a press and, 50 ms later, a release; the script's time moves on 50 ms
//   doubleclick X Y          two clicks 50 ms apart, the second press a double-click's; the
//                            script's time moves on 150 ms
//   wheel N                  the mouse wheel turns N notches: towards the player (down a list)
//                            for N above 0, away from the player for N below 0
//   key K                    one key: a character, or Enter, Esc, Backspace, Tab, Space,
//                            F1..F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete
//   wait MS                  the game runs for MS milliseconds
//   screenshot FILE.png      the surface as an indexed PNG in the game's palette at that moment
//   stdin TEXT               a line typed on the text screen when the game waits for one
// `host printer-fail N KIND [COUNT]`: byte N of the printer stream (counted from 0 over the run,
// in the order the game offers the bytes; a byte offered again keeps its number) fails on its
// first COUNT offers, or on every offer without COUNT. KIND is timeout, ioerror, paper, fault,
// `other E` (error number E) or `status HEX` (the port's status byte, read as the hardware
// does: out of paper first, then I/O error, then time-out). Several lines add up.
// Every command happens at its moment of the game's virtual time, also inside a delay. When the
// script's time has run out (and 1 ms more, so that a polling game still takes the input given at
// the last moment), the game ends as on a window close.
#ifndef ZZ_PLATFORM_HOST_HEADLESS_SCRIPT_H
#define ZZ_PLATFORM_HOST_HEADLESS_SCRIPT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "desktop/png.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host_interface.h"

namespace zz {

struct ScriptCommand {
  enum Kind {
    kSeed,
    kPress,
    kRelease,
    kClick,
    kDoubleClick,
    kWheel,
    kKey,
    kWait,
    kScreenshot,
    kStdin
  };
  Kind kind = kWait;
  int line = 0;        // line number in the script, from 1
  int64_t number = 0;  // seed, x, wheel notches or wait in ms
  int y = 0;           // y of press, release, click and doubleclick
  int clicks = 1;      // a press: 2 for the second press of a double-click
  std::string word;    // key as the game reads it; file name; typed text
};

// A script read: the headless machine its host lines make, the lines of the player's settings
// file they give, and the seed and the input in order.
struct Script {
  HeadlessConditions conditions;
  std::string settings_text;
  std::vector<ScriptCommand> commands;
};

// Reads a script. False on the first bad line, with "line N: why" in error.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// The form ReadKey gives for a key name of the script ("" when there is no such key).
std::string ScriptKeyCode(const std::string& name);

struct ScriptOptions {
  std::string log_path;      // --log: one line per observable event
  std::string audio_path;    // --audio: a 16-bit stereo WAV of all that was heard
  std::string printer_path;  // --printer: the printer byte stream
  bool echo_text = true;     // show the text screen on standard output
  // The languages a `language` settings line may name; every code of a language's form
  // without it.
  LanguageCheck languages;
};

struct ScriptResult {
  std::string error;           // why the script or an output failed
  bool script_ended = false;   // the game was ended by the end of the script
  int game_status = 0;         // the game's own exit status
  int64_t end_us = 0;          // virtual time when the game ended
  std::vector<LogRecord> log;  // the event log, with its closing "end" record
};

// The surface with the game's current palette.
IndexedImage SurfaceImage(const Machine& m);

using GameEntry = std::function<int(Host&)>;

// Runs `game` (the runner passes the real game, a test may give another) on a headless host
// under the script.
// Returns 0 when the script ran to its end or the game ended by itself, 1 when an output could
// not be written, 2 for a bad script.
int RunScript(const std::string& script_text, const ScriptOptions& options, ScriptResult& result,
              const GameEntry& game);

// Writes interleaved stereo 16-bit samples as a WAV file.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate_hz,
              std::string& error);

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_HEADLESS_SCRIPT_H
