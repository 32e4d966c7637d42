/*
 * Checks the script layer of the headless host from script text to visible effect: parsing, log
 * lines, key codes, whole runs and the command-line runner. In a run, RunScript parses the text,
 * passes a host to a callable that plays the program, and fills a ScriptResult with the error, the
 * log and the end time. The callable either returns by itself or works with the host until
 * ProgramEnd comes out of a host call, which it catches to return its status. Time is virtual, so
 * the tests expect exact milliseconds. Status 0 stands for a good run, 1 for a screenshot that
 * could not be written, and 2 for a refused script or bad options.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "platform/host/headless/script.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

// Binary mode keeps the PNG, WAV and printer bytes unchanged. A file that cannot be opened gives
// an empty string, so a missing output shows up as a failed comparison.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ScriptOptions Quiet() {
  ScriptOptions options;
  options.echo_text = false;
  return options;
}

// A stand-in for the game: a polling loop that notes every input with its virtual time, until
// the host ends it as a window close would.
struct InputRecorder {
  // One entry per input in the order the loop took it, starting with the virtual time in whole
  // milliseconds, such as "1050 release 200 100".
  std::vector<std::string> seen;
  int operator()(Host& host) {
    try {
      for (;;) {
        MouseEvent e;
        // The mouse queue is emptied before the keys are looked at, so among inputs of the same
        // moment the mouse events are noted first, whatever their order in the script.
        while (host.NextMouseEvent(e)) {
          if (e.kind == MouseEvent::kWheel) {
            seen.push_back(std::to_string(host.NowMicros() / 1000) + " wheel " +
                           std::to_string(e.wheel_lines));
            continue;
          }
          seen.push_back(std::to_string(host.NowMicros() / 1000) +
                         (e.kind == MouseEvent::kPress ? " press " : " release ") +
                         std::to_string(e.x) + " " + std::to_string(e.y) +
                         (e.touch ? " touch" : "") + (e.clicks == 2 ? " double" : ""));
        }
        std::string key;
        while (host.NextKey(key)) {
          std::string shown;
          // Bytes are noted as decimal numbers because extended keys begin with a zero byte: Up
          // becomes " 0 72". The cast keeps bytes from 0x80 upwards positive where char is signed;
          // the 0x85 of F11 would otherwise read -123 instead of 133.
          for (const char c : key) {
            shown += ' ';
            shown += std::to_string(static_cast<unsigned char>(c));
          }
          seen.push_back(std::to_string(host.NowMicros() / 1000) + " key" + shown);
        }
        // Reached only when both queues are empty. The loop has no exit of its own; it ends when
        // ProgramEnd is thrown.
        host.IdleWait();
      }
    } catch (const ProgramEnd&) {
    }
    return 0;
  }
};

TEST(ScriptParse, BadLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* error_start;
  };
  const Case cases[] = {
      {"jump 1 2", "line 1: unknown command"},
      {"# a comment\nclick 10 10\nhost no-mouse", "line 3: host conditions come before"},
      {"key A\nhost memory 100", "line 2: host conditions come before"},
      {"wait 5\nhost no-card", "line 2: host conditions come before"},
      {"stdin yes\nhost no-fm", "line 2: host conditions come before"},
      {"click 640 10", "line 1: click needs a screen pixel"},
      {"doubleclick 10", "line 1: doubleclick takes 2 values"},
      {"doubleclick 10 500", "line 1: doubleclick needs a screen pixel"},
      {"wheel", "line 1: wheel takes 1 value"},
      {"wheel 0", "line 1: wheel needs a number of notches"},
      {"wheel down", "line 1: wheel needs a number of notches"},
      {"press 10 480", "line 1: press needs a screen pixel"},
      {"press 10 20 triple", "line 1: press takes \"double\""},
      {"press 10 20 double 2", "line 1: press takes 2 to 3 values"},
      {"release 10 20 double", "line 1: release takes 2 values"},
      {"release -1 0", "line 1: release needs a screen pixel"},
      {"click 10", "line 1: click takes 2 values"},
      {"wait", "line 1: wait takes 1 value"},
      {"wait -5", "line 1: wait needs a number"},
      {"wait 1.5", "line 1: wait needs a number"},
      {"seed x", "line 1: seed must be"},
      {"key Pause", "line 1: unknown key"},
      {"key", "line 1: unknown key"},
      {"host fast", "line 1: unknown host condition"},
      {"host memory lots", "line 1: memory must be"},
      {"host printer-status 1ff", "line 1: printer-status must be"},
      {"host no-mouse please", "line 1: host takes 1 value"},
      {"screenshot", "line 1: screenshot takes 1 value"},
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, script, error)) << c.script;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the message may go on after the expected words.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.script << " gave: " << error;

    ScriptResult result;
    // The callable would return 0, so a status of 2 can only come from the refused script. The
    // error must be the same text that ParseScript gave.
    EXPECT_EQ(RunScript(c.script, Quiet(), result, [](Host&) { return 0; }), 2) << c.script;
    EXPECT_EQ(result.error, error);
  }
}

TEST(ScriptParse, CommentsBlankLinesAndConditions) {
  Script script;
  std::string error;
  // A "#" after the seed's number starts a comment, but "key #" names the key itself and a stdin
  // line keeps everything after the word. The environment value keeps its inner space, while the
  // blanks around "no-print" are dropped.
  ASSERT_TRUE(
      ParseScript("  # heading\r\n\nseed 42 # fixed\nhost printer-status 0x18\n"
                  "host env TEMP /tmp/with space\nhost memory 199999\nhost settings  no-print \n"
                  "key #\nstdin A # not a comment\n",
                  script, error))
      << error;
  EXPECT_EQ(script.conditions.printer_status, 0x18);
  EXPECT_EQ(script.conditions.env,
            (std::map<std::string, std::string>{{"TEMP", "/tmp/with space"}}));
  EXPECT_EQ(script.conditions.memory_bytes, 199999);
  EXPECT_EQ(script.settings_text, "no-print\n");
  const std::vector<ScriptCommand>& commands = script.commands;
  // The host lines end up in the conditions and the settings text, so only seed, key and stdin
  // remain as commands.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::kSeed);
  EXPECT_EQ(commands[0].number, 42);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[1].word, "#");
  EXPECT_EQ(commands[2].word, "A # not a comment");
}

TEST(ScriptLog, ARecordIsALineOfTheLogFileAndBack) {
  struct Case {
    LogRecord record;
    const char* line;
  };
  // A line is the time in milliseconds, one space, then the text unchanged; the double space in
  // the alert has to survive both directions.
  const Case cases[] = {
      {{0, "mode graphics"}, "0 mode graphics"},
      {{1078, "end"}, "1078 end"},
      {{250, "text Fertig: 3 Bilder"}, "250 text Fertig: 3 Bilder"},
      {{86400000, "alert Error  1045 while / opening picture!"},
       "86400000 alert Error  1045 while / opening picture!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LogLine(c.record), c.line);
    LogRecord back;
    ASSERT_TRUE(ParseLogLine(c.line, back));
    EXPECT_EQ(back, c.record);
  }
  // The time must start the line, consist of digits alone and be followed by a space. The last
  // value, about 1e20, is too large even for an unsigned 64-bit number, whose limit is about
  // 1.8e19.
  for (const char* bad :
       {"", "end", " 12 end", "12x end", "-5 tone 500 3", "99999999999999999999 end"}) {
    LogRecord record;
    EXPECT_FALSE(ParseLogLine(bad, record)) << bad;
  }
}

TEST(ScriptKeys, NamesGiveTheCodesTheGameReads) {
  struct Case {
    const char* name;
    // A std::string with an explicit length, because the codes of extended keys start with a zero
    // byte and would be cut to nothing as C strings.
    std::string code;
  };
  const Case cases[] = {
      {"a", "a"},
      {"A", "A"},
      {"7", "7"},
      {"Enter", "\r"},
      {"esc", "\x1b"},
      {"Backspace", "\b"},
      {"Tab", "\t"},
      {"Space", " "},
      {"F1", std::string("\0\x3b", 2)},
      {"F10", std::string("\0\x44", 2)},
      {"F11", std::string("\0\x85", 2)},
      {"F12", std::string("\0\x86", 2)},
      {"Up", std::string("\0\x48", 2)},
      {"Down", std::string("\0\x50", 2)},
      {"Left", std::string("\0\x4b", 2)},
      {"Right", std::string("\0\x4d", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptKeyCode(c.name), c.code) << c.name;
  // An unknown name gives an empty code, which no real key has.
  EXPECT_EQ(ScriptKeyCode("F13"), "");
}

TEST(ScriptRun, InputArrivesAtItsMomentAndAClickReleasesFiftyMsLater) {
  InputRecorder game;
  ScriptResult result;
  // A click takes 50 ms of script time: pressed at 1000, released at 1050, so the wait of 20 leads
  // to 1070 and the wait of 7 to 1077. std::ref matters, since a copied recorder would leave
  // game.seen empty.
  const int status = RunScript(
      "wait 1000\nclick 200 100\nwait 20\nkey Up\npress 5 6\nwait 7\nrelease 8 9\nkey q\n", Quiet(),
      result, std::ref(game));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(result.script_ended);
  // At 1070 the press comes before the Up key although the script names the key first, because the
  // recorder drains the mouse queue first.
  const std::vector<std::string> expected = {"1000 press 200 100", "1050 release 200 100",
                                             "1070 press 5 6",     "1070 key 0 72",
                                             "1077 release 8 9",   "1077 key 113"};
  EXPECT_EQ(game.seen, expected);
  // The game ends just after the script's last moment.
  EXPECT_EQ(result.end_us, 1078000);
  EXPECT_EQ(result.log.back(), (LogRecord{1078, "end"}));
}

TEST(ScriptRun, ADoubleClickIsTwoClicksAndTheWheelTurnsByNotches) {
  InputRecorder game;
  ScriptResult result;
  // The double-click puts 50 ms between its steps: press at 10, release at 60, press at 110,
  // release at 160. Only the second press carries the double mark. Wheel and press take no time,
  // so both of the last commands fall at 160.
  const int status = RunScript("wheel 3\nwait 10\ndoubleclick 20 30\nwheel -2\npress 7 8 double\n",
                               Quiet(), result, std::ref(game));
  EXPECT_EQ(status, 0);
  // A recorded session's second press of a double-click is written "press X Y double".
  const std::vector<std::string> expected = {
      "0 wheel 3",         "10 press 20 30", "60 release 20 30",    "110 press 20 30 double",
      "160 release 20 30", "160 wheel -2",   "160 press 7 8 double"};
  EXPECT_EQ(game.seen, expected);
}

TEST(ScriptRun, OnATouchScreenEveryPressAndReleaseComesFromAFinger) {
  InputRecorder game;
  ScriptResult result;
  const int status = RunScript("host touch\nclick 200 100\npress 5 6\nrelease 8 9\n", Quiet(),
                               result, std::ref(game));
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {"0 press 200 100 touch", "50 release 200 100 touch",
                                             "50 press 5 6 touch", "50 release 8 9 touch"};
  EXPECT_EQ(game.seen, expected);
}

TEST(ScriptRun, HostConditionsSeedAndTypedLinesReachTheGame) {
  std::vector<std::string> seen;
  ScriptResult result;
  // A seed may stand before host lines, unlike wait, key, click or stdin. The printer status is
  // read as hexadecimal, so 18 arrives as 24, and no-card leaves the FM chip present.
  const int status = RunScript(
      "seed 4711\nhost no-mouse\nhost no-card\nhost memory 150000\nhost printer-status 18\n"
      "host env BLASTER A220 I5\nstdin first\nstdin second line\n",
      Quiet(), result, [&](Host& h) {
        seen.push_back(std::to_string(h.SecondsSinceMidnight()));
        seen.push_back(h.HasMouse() ? "mouse" : "no mouse");
        seen.push_back(h.HasDisplay() ? "display" : "no display");
        seen.push_back(h.HasSoundCard() ? "card" : "no card");
        seen.push_back(h.HasFmChip() ? "fm" : "no fm");
        seen.push_back(std::to_string(h.LargestFreeBlock()));
        seen.push_back(std::to_string(h.PrinterStatus()));
        seen.push_back(h.GetEnv("BLASTER"));
        std::string line;
        while (h.ReadTextLine(line)) seen.push_back(line);
        return 0;
      });
  EXPECT_EQ(status, 0);
  // The seed comes back as the clock's seconds since midnight. Formatting 4711.0 the same way
  // gives the matching decimals, "4711.000000".
  const std::vector<std::string> expected = {std::to_string(4711.0),
                                             "no mouse",
                                             "display",
                                             "no card",
                                             "fm",
                                             "150000",
                                             "24",
                                             "A220 I5",
                                             "first",
                                             "second line"};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(result.script_ended);  // the game ended by itself
}

// Draws colour 1 everywhere, waits in a long delay, then colour 2: a screenshot taken during the
// delay shows the screen as it stood then.
int DelayingGame(Host& host) {
  Machine m(host);
  host.Attach(m);
  try {
    m.screen.graphics = true;
    m.screen.pixels.fill(1);
    m.screen.pixels[0] = 14;
    m.screen.palette[1] = 0x09;  // blue made brighter by the game
    // Writing to the pixels and palette directly bypasses the drawing calls, which raise the
    // version themselves, so it has to be raised by hand after each change.
    ++m.screen.version;
    LineDelay(m, 100);  // about 87 ms
    m.screen.pixels.fill(2);
    ++m.screen.version;
    for (;;) host.IdleWait();
  } catch (const ProgramEnd&) {
  }
  return 0;
}

TEST(ScriptRun, ScreenshotInsideADelayShowsThatMoment) {
  testing::ScratchDir dir;
  ScriptResult result;
  // The first screenshot falls at 40 ms, inside the delay of about 87 ms; the second at 40 + 60 =
  // 100 ms, after the screen has turned to colour 2.
  ASSERT_EQ(RunScript("wait 40\nscreenshot during.png\nwait 60\nscreenshot after.png\n", Quiet(),
                      result, DelayingGame),
            0)
      << result.error;
  IndexedImage during, after;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("during.png", {}, during, error)) << error;
  ASSERT_TRUE(ReadIndexedPng("after.png", {}, after, error)) << error;
  ASSERT_EQ(during.width, 640);
  ASSERT_EQ(during.height, 480);
  EXPECT_EQ(during.pixels[0], 14);
  EXPECT_EQ(during.pixels[1], 1);
  EXPECT_EQ(during.pixels[640 * 480 - 1], 1);
  // The PNG must carry the palette as the game changed it: entry 1 is now 0x0000FF instead of the
  // default 0x0000AA. Entry 14 was left alone and still holds EGA colour 62.
  EXPECT_EQ(during.palette[1], EgaColourRgb(0x09));
  EXPECT_EQ(during.palette[14], EgaColourRgb(62));
  EXPECT_EQ(after.pixels[0], 2);
  EXPECT_EQ(after.pixels[640 * 480 - 1], 2);
}

TEST(ScriptRun, FailedScreenshotIsReported) {
  testing::ScratchDir dir;
  ScriptResult result;
  // The script itself is valid, so the status is 1 and not the 2 of a refused script, and the
  // error names the path.
  EXPECT_EQ(RunScript("wait 10\nscreenshot no-such-dir/x.png\n", Quiet(), result, DelayingGame), 1);
  EXPECT_NE(result.error.find("no-such-dir/x.png"), std::string::npos) << result.error;
}

TEST(ScriptRun, LogAudioAndPrinterFiles) {
  testing::ScratchDir dir;
  ScriptOptions options = Quiet();
  options.log_path = "events.log";
  options.audio_path = "heard.wav";
  options.printer_path = "printed.bin";

  // Frames are interleaved, left sample first. Opposite signs make swapped or merged channels show
  // up in the file.
  struct Constant : AudioRenderer {
    void Render(int16_t* out, int frames) override {
      for (int i = 0; i < frames; ++i) {
        out[2 * i] = 1000;
        out[2 * i + 1] = -1000;
      }
    }
  } renderer;
  ScriptResult result;
  // The script ends at 1001 ms, so the wait for 2000 ms never completes and ProgramEnd leaves it.
  // The prompt without a line end and the following "no" form a single text record in the log.
  const int status = RunScript("wait 1000\n", options, result, [&](Host& h) {
    try {
      h.WriteText("Prompt? ");
      h.WriteTextLine("no");
      h.StartAudio(renderer);
      h.WaitUntil(250000);
      h.LogEvent("tone 500 3");
      for (const uint8_t b : {0x1b, 0x40, 0x0c}) h.PrinterWrite(b);
      h.LogEvent("print 3");
      h.WaitUntil(2000000);
    } catch (const ProgramEnd&) {
    }
    return 0;
  });
  ASSERT_EQ(status, 0) << result.error;
  EXPECT_TRUE(result.script_ended);
  EXPECT_EQ(ReadBytes("events.log"), "0 text Prompt? no\n250 tone 500 3\n250 print 3\n1001 end\n");
  EXPECT_EQ(ReadBytes("printed.bin"), "\x1b\x40\x0c");

  const std::string wav = ReadBytes("heard.wav");
  // At 44100 frames a second, 1001 ms give 44144.1 frames, cut to 44144. Each has two 2-byte
  // samples, and the header takes 44 bytes.
  ASSERT_EQ(wav.size(), 44u + 44144u * 4u);  // 1001 ms of 16-bit stereo
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  // Reads a little-endian 16-bit value. The low byte must go through uint8_t: 1000 is 0x03E8, and
  // a sign-extended 0xE8 would overwrite the high byte and give -24.
  auto word = [&](size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                (static_cast<uint8_t>(wav[at + 1]) << 8));
  };
  EXPECT_EQ(word(22), 2);                     // channels
  EXPECT_EQ(word(34), 16);                    // bits
  EXPECT_EQ(word(44 + 4 * 44144 - 4), 1000);  // last frame, left
  EXPECT_EQ(word(44 + 4 * 44144 - 2), -1000);
}

TEST(ScriptRunner, BadOptionsAndScriptsExitWithTwo) {
  const std::string runner = std::string(ZZ_BIN_DIR) + "/zigzaggo-script";
  if (!std::ifstream(runner)) GTEST_SKIP() << "the runner is not built";
  testing::ScratchDir dir;
  testing::WriteTextFile("bad.txt", "click 1 1\nhost no-mouse\n");
  auto run = [&](const std::string& args) {
    // std::system returns a wait status that has to be unpacked; a runner killed by a signal gives
    // -1 and matches no expected code. Each run overwrites err.txt, so it must be read before the
    // next one.
    const int raw = std::system((runner + " " + args + " >out.txt 2>err.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run("bad.txt"), 2);
  EXPECT_NE(ReadBytes("err.txt").find("bad.txt: line 2: host conditions"), std::string::npos);
  EXPECT_EQ(run("--speed 3 bad.txt"), 2);
  EXPECT_NE(ReadBytes("err.txt").find("unknown option --speed"), std::string::npos);
  EXPECT_EQ(run("missing.txt"), 2);
  EXPECT_EQ(run(""), 2);
  // An option that needs a value but stands last is refused like an unknown one.
  EXPECT_EQ(run("bad.txt --log"), 2);
}

}  // namespace
}  // namespace zz
