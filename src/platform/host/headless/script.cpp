/*
 * Reads a whole script into commands first, then lays them out on the headless host's virtual
 * clock, runs the game once and writes the recordings to files. Parsing stops at the first bad
 * line, before a host exists, so a bad script neither starts the game nor touches an output file.
 * RunScript keeps a running script time in microseconds and schedules the timed input against it
 * before the game starts; the host fires it as its clock passes those moments. Screenshots are
 * taken during the run, while the log, audio and printer files are written after the game returns.
 * Of several output errors the first is the one reported.
 */
#include "platform/host/headless/script.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <sstream>

#include "desktop/options.h"
#include "desktop/printer_backends.h"
#include "platform/bytes.h"
#include "platform/host/keys.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zz {

namespace {

constexpr int64_t kClickMicros = 50000;  // a click's release follows its press after 50 ms
// Equal to the host's default idle_step_us, so a polling loop gets one more idle pass after the
// last input.
constexpr int64_t kEndGraceMicros = 1000;

// Splits at any run of whitespace, so the spacing between words is lost. Conditions that need
// their value as written take it from the stripped line instead.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// A whole number in the given base, within [low, high].
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int base, int64_t& out) {
  // The largest int64_t has 19 digits, so 20 characters leave room for a sign.
  if (text.empty() || text.size() > 20) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  // The prefix is skipped only when something follows it: "0x1f" and "1f" both give 31, while a
  // bare "0x" is kept and fails at the 'x'.
  if (base == 16 && text.size() > i + 2 && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0 || digit >= base) return false;
    // Tests before multiplying, since signed overflow is undefined. In base 10 with value
    // 922337203685477580, a digit 7 still gives the largest int64_t and passes; with a digit 8 the
    // limit becomes 922337203685477579 and the number is refused.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  if (negative) value = -value;
  if (value < low || value > high) return false;
  // Written only on success, so a caller's variable keeps its old value after a refusal.
  out = value;
  return true;
}

// printer-fail N KIND [VALUE] [COUNT], the words after "host".
bool ParsePrinterFailure(const std::vector<std::string>& args, PrinterFailure& failure) {
  if (args.size() < 3) return false;
  int64_t number = 0;
  if (!ParseNumber(args[1], 0, std::numeric_limits<int64_t>::max(), 10, number)) return false;
  // Starting from a fresh value leaves attempts at -1, which means every offer fails unless a
  // COUNT is read below.
  failure = PrinterFailure{};
  failure.index = number;
  const std::string kind = AsciiLower(args[2]);
  // Index of the optional COUNT. It moves to 4 for the kinds that take a value of their own: in
  // "printer-fail 5 paper 2" the count is args[3], in "printer-fail 5 other 27 2" it is args[4].
  size_t next = 3;
  if (kind == "timeout") {
    failure.reply.outcome = PrinterOutcome::kTimeOut;
  } else if (kind == "ioerror") {
    failure.reply.outcome = PrinterOutcome::kIoError;
  } else if (kind == "paper") {
    failure.reply.outcome = PrinterOutcome::kOutOfPaper;
  } else if (kind == "fault") {
    failure.reply.outcome = PrinterOutcome::kDeviceFault;
  } else if (kind == "other") {
    if (args.size() < 4 || !ParseNumber(args[3], -32768, 32767, 10, number)) return false;
    failure.reply = {PrinterOutcome::kOtherError, static_cast<int>(number)};
    next = 4;
  } else if (kind == "status") {
    // Read in base 16 with or without the prefix, so "90" means 0x90, not ninety.
    if (args.size() < 4 || !ParseNumber(args[3], 0, 0xff, 16, number)) return false;
    failure.reply = PrinterReplyOfStatus(static_cast<int>(number));
    // A status byte with no failure in it is no failure.
    if (failure.reply.outcome == PrinterOutcome::kAccepted) return false;
    next = 4;
  } else {
    return false;
  }
  // At most one word may follow the kind and its value.
  if (args.size() > next + 1) return false;
  if (args.size() == next + 1) {
    // The count starts at 1, so "every offer" cannot be written as 0 or a negative number; it is
    // had by leaving the count out.
    if (!ParseNumber(args[next], 1, std::numeric_limits<int32_t>::max(), 10, number)) return false;
    failure.attempts = static_cast<int>(number);
  }
  return true;
}

std::string Lines(int line, const std::string& why) {
  return "line " + std::to_string(line) + ": " + why;
}

// Takes the condition of one "host" line (its words in args, the line after the command word
// without its comment in stripped) into the script's conditions. False, with why, for a bad one.
bool ParseHostCondition(const std::vector<std::string>& args, const std::string& stripped,
                        Script& script, std::string& why) {
  if (args.empty()) {
    why = "host needs a condition";
    return false;
  }
  HeadlessConditions& c = script.conditions;
  const std::string word = AsciiLower(args[0]);
  // Counts the condition word itself, so arity(1) means a bare word and arity(2) a word with one
  // value.
  auto arity = [&](size_t count) {
    if (args.size() == count) return true;
    why = "host takes " + std::to_string(count) + (count == 1 ? " value" : " values");
    return false;
  };
  // The rest of the line after its first `skip` words, as written.
  auto after_words = [&](int skip) {
    // Works on the line rather than on args because args has lost the inner blanks. For "env TITLE
    // a  b" and skip 2, the first pass leaves "TITLE a  b" and the second "a  b", with both blanks
    // kept. When the words run out the result is empty.
    std::string after = Trim(stripped);
    for (int i = 0; i < skip; ++i) {
      const size_t end = after.find_first_of(" \t");
      after = end == std::string::npos ? "" : Trim(after.substr(end));
    }
    return after;
  };
  int64_t number = 0;
  if (word == "no-display" || word == "no-mouse" || word == "no-card" || word == "no-fm" ||
      word == "text-keys" || word == "touch") {
    if (!arity(1)) return false;
    if (word == "no-display") c.display = false;
    if (word == "no-mouse") c.mouse = false;
    if (word == "no-card") c.card = false;
    if (word == "no-fm") c.fm = false;
    if (word == "text-keys") c.types_on_text_screen = true;
    if (word == "touch") c.touch = true;
  } else if (word == "memory") {
    if (!arity(2)) return false;
    if (!ParseNumber(args[1], 0, std::numeric_limits<int64_t>::max(), 10, number)) {
      why = "memory must be a number of bytes";
      return false;
    }
    c.memory_bytes = number;
  } else if (word == "printer-status") {
    if (!arity(2)) return false;
    if (!ParseNumber(args[1], 0, 0xff, 16, number)) {
      why = "printer-status must be a hexadecimal byte";
      return false;
    }
    c.printer_status = static_cast<int>(number);
  } else if (word == "printer-fail") {
    PrinterFailure failure;
    if (!ParsePrinterFailure(args, failure)) {
      why =
          "printer-fail takes a byte number, a kind (timeout, ioerror, paper, fault, other "
          "NUMBER, status HEX) and an optional count";
      return false;
    }
    c.printer_failures.push_back(failure);
  } else if (word == "printer-note") {
    if (!arity(2)) return false;
    if (!printing::PrinterNoteNamed(args[1], c.printer_note)) {
      why = "printer-note is one of " + printing::PrinterNoteNames();
      return false;
    }
  } else if (word == "drop") {
    // A drawing dropped on the game as it starts: the rest of the line, as written.
    const std::string file = after_words(1);
    if (file.empty()) {
      why = "drop needs a file";
      return false;
    }
    // Added to a list, so several drop lines give several files in script order.
    c.dropped_files.push_back(file);
  } else if (word == "player-dir") {
    if (!arity(2)) return false;
    c.player_dir = args[1];
  } else if (word == "settings") {
    // One line of the player's settings file, as written after the word.
    script.settings_text += after_words(1) + "\n";
  } else if (word == "env") {
    // The value is the rest of the line as written, and may be empty or hold blanks.
    if (args.size() < 2) {
      why = "env needs a name";
      return false;
    }
    // A name given twice keeps its last value, and a name without a value is set to the empty
    // string.
    c.env[args[1]] = after_words(2);
  } else {
    why = "unknown host condition \"" + args[0] + "\"";
    return false;
  }
  return true;
}

}  // namespace

std::string ScriptKeyCode(const std::string& name) {
  // A single character stands for itself with its case kept, so "a" and "A" are different keys,
  // while the names below match in either case.
  if (name.size() == 1) return name;
  const std::string lower = AsciiLower(name);
  for (const GameKey& k : kGameKeys) {
    // Table rows without a script name are passed over; otherwise an empty key name would match
    // the first of them.
    if (k.script_name[0] != '\0' && lower == k.script_name) return GameKeyText(k.code);
  }
  return "";
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  // Clears what an earlier call left. After a failure the script may hold the lines read before
  // the bad one, so it should be used only when the result is true.
  script = Script{};
  std::vector<ScriptCommand>& commands = script.commands;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  bool input_seen = false;
  while (std::getline(in, raw)) {
    ++line;
    // getline splits at '\n' only, so a script with CRLF line ends would otherwise keep a '\r' on
    // each line.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string trimmed = Trim(raw);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const size_t space = trimmed.find_first_of(" \t");
    const std::string verb = AsciiLower(trimmed.substr(0, space));
    // What follows the command word and one blank, as written.
    const std::string rest = space == std::string::npos ? "" : trimmed.substr(space + 1);
    ScriptCommand c;
    c.line = line;

    // `key` and `stdin` are dealt with before the '#' cut below, so "key #" presses that character
    // and typed text may contain it.
    if (verb == "key") {
      c.kind = ScriptCommand::kKey;
      c.word = ScriptKeyCode(Trim(rest));
      if (c.word.empty()) {
        error = Lines(line, "unknown key \"" + rest + "\"");
        return false;
      }
      input_seen = true;
      commands.push_back(c);
      continue;
    }
    if (verb == "stdin") {
      c.kind = ScriptCommand::kStdin;
      // Only one blank after the word is dropped: "stdin   Hi" with three blanks gives "  Hi".
      // Blanks at the end of the line went with the trim above.
      c.word = rest;
      input_seen = true;
      commands.push_back(c);
      continue;
    }

    // Without a '#', find gives npos and the whole rest is kept. "10 20 # start" becomes the two
    // words 10 and 20.
    const std::string stripped = rest.substr(0, rest.find('#'));
    const std::vector<std::string> args = Words(stripped);
    auto arity = [&](size_t low, size_t high) {
      if (args.size() >= low && args.size() <= high) return true;
      error = Lines(line, verb + " takes " +
                              (low == high ? std::to_string(low)
                                           : std::to_string(low) + " to " + std::to_string(high)) +
                              (high == 1 ? " value" : " values"));
      return false;
    };

    if (verb == "seed") {
      c.kind = ScriptCommand::kSeed;
      if (!arity(1, 1)) return false;
      if (!ParseNumber(args[0], 0, std::numeric_limits<int32_t>::max(), 10, c.number)) {
        error = Lines(line, "seed must be a whole number from 0");
        return false;
      }
    } else if (verb == "host") {
      // A seed line does not count as input, so it may stand before or between host lines; a wait
      // or a screenshot does count.
      if (input_seen) {
        error = Lines(line, "host conditions come before the first input");
        return false;
      }
      std::string why;
      if (!ParseHostCondition(args, stripped, script, why)) {
        error = Lines(line, why);
        return false;
      }
      // A host line changes the script's conditions and adds no command.
      continue;
    } else if (verb == "press" || verb == "release" || verb == "click" || verb == "doubleclick") {
      c.kind = verb == "press"     ? ScriptCommand::kPress
               : verb == "release" ? ScriptCommand::kRelease
               : verb == "click"   ? ScriptCommand::kClick
                                   : ScriptCommand::kDoubleClick;
      // A press may be the second of a double-click, as a recorded session says: "press X Y
      // double".
      if (!arity(2, verb == "press" ? 3 : 2)) return false;
      int64_t y = 0;
      // The number field holds x for the pointer commands. The ranges are those of a 640 by 480
      // screen, both ends included.
      if (!ParseNumber(args[0], 0, 639, 10, c.number) || !ParseNumber(args[1], 0, 479, 10, y)) {
        error = Lines(line, verb + " needs a screen pixel, x 0 to 639 and y 0 to 479");
        return false;
      }
      c.y = static_cast<int>(y);
      // Only a press can have a third word here, because arity has limited the other verbs to two.
      if (args.size() == 3) {
        if (AsciiLower(args[2]) != "double") {
          error = Lines(line, "press takes \"double\" after its pixel, or nothing");
          return false;
        }
        c.clicks = 2;
      }
      input_seen = true;
    } else if (verb == "wheel") {
      c.kind = ScriptCommand::kWheel;
      if (!arity(1, 1)) return false;
      if (!ParseNumber(args[0], -1000, 1000, 10, c.number) || c.number == 0) {
        error = Lines(line, "wheel needs a number of notches, -1000 to 1000 and not 0");
        return false;
      }
      input_seen = true;
    } else if (verb == "wait") {
      c.kind = ScriptCommand::kWait;
      if (!arity(1, 1)) return false;
      // Up to a day of game time.
      if (!ParseNumber(args[0], 0, 86400000, 10, c.number)) {
        error = Lines(line, "wait needs a number of milliseconds");
        return false;
      }
      input_seen = true;
    } else if (verb == "screenshot") {
      c.kind = ScriptCommand::kScreenshot;
      if (!arity(1, 1)) return false;
      c.word = args[0];
      input_seen = true;
    } else {
      error = Lines(line, "unknown command \"" + verb + "\"");
      return false;
    }
    // Reached only by a command whose values have all been checked, so RunScript can narrow number
    // to int without testing it again.
    commands.push_back(c);
  }
  return true;
}

IndexedImage SurfaceImage(const Machine& m) {
  IndexedImage image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  if (!m.screen.graphics) {
    // The text screen, its cursor showing.
    image.pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    DrawTextScreen(m.screen, true, image.pixels.data());
    image.palette[kTextInk] = kTextInkRgb;
    return image;
  }
  image.pixels.assign(m.screen.pixels.begin(), m.screen.pixels.end());
  // The pixels are palette indices, so the image's colours come from the palette in force at this
  // moment; a later palette change does not alter an image already made.
  for (int i = 0; i < 16; ++i) image.palette[i] = EgaColourRgb(m.screen.palette[i]);
  return image;
}

namespace {

bool WriteFile(const std::string& path, const void* data, size_t size, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  // An empty recording skips fwrite, since the data pointer of an empty vector may be null; the
  // file is still created, with no bytes.
  const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
  // fclose stands first in the condition so that the file is closed even after a failed write. Its
  // own result counts too, because buffered data may reach the disk only then.
  if (std::fclose(f) != 0 || !ok) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate_hz,
              std::string& error) {
  const uint64_t data_bytes = samples.size() * 2;
  // The sizes in a WAV header are 32 bits wide, and the larger of the two is the data plus 36
  // header bytes, so the limit is tested on that sum.
  if (data_bytes > 0xffffffffULL - 36) {
    error = "too much sound for one WAV file";
    return false;
  }
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  // The size counts what follows this field: 1000 stereo frames are 2000 samples or 4000 data
  // bytes, giving 4036 here and a file of 4044 bytes.
  AppendLe(out, static_cast<uint32_t>(36 + data_bytes), 4);
  out += "WAVEfmt ";
  AppendLe(out, 16, 4);
  AppendLe(out, 1, 2);  // PCM
  AppendLe(out, 2, 2);  // stereo
  AppendLe(out, static_cast<uint32_t>(rate_hz), 4);
  // Bytes a second: two channels of two bytes make 4 a frame, so 44100 Hz gives 176400. The next
  // field is that frame size.
  AppendLe(out, static_cast<uint32_t>(rate_hz) * 4, 4);
  AppendLe(out, 4, 2);
  AppendLe(out, 16, 2);
  out += "data";
  AppendLe(out, static_cast<uint32_t>(data_bytes), 4);
  for (const int16_t s : samples) AppendLe(out, static_cast<uint16_t>(s), 2);
  return WriteFile(path, out.data(), out.size(), error);
}

int RunScript(const std::string& script_text, const ScriptOptions& options, ScriptResult& result,
              const GameEntry& game) {
  result = ScriptResult{};
  Script script;
  // Returns before any output is opened, so files from an earlier run are left as they were.
  if (!ParseScript(script_text, script, result.error)) return 2;

  auto host = std::make_unique<HeadlessHost>();
  host->conditions = script.conditions;
  host->echo_text = options.echo_text;
  // Audio is kept only when a file is wanted for it; otherwise the host just times it.
  host->record_audio = !options.audio_path.empty();
  {
    // Without a seed the game seeds from the time of day, as it always does.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    host->seconds_since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  }

  // The screenshot actions hold a reference to this string and run inside game(), so it must
  // outlive that call.
  std::string output_error;
  // The script's time in microseconds. This loop only plans: it finishes before the game starts,
  // and only clicks and waits move the time on, so other commands in a row share one moment.
  int64_t t = 0;
  for (const ScriptCommand& c : script.commands) {
    HeadlessHost& h = *host;
    switch (c.kind) {
      case ScriptCommand::kSeed:
        // Takes effect at once rather than at t, so a seed holds from the game's start wherever
        // its line stands, and the last of several wins.
        h.seconds_since_midnight = static_cast<double>(c.number);
        break;
      case ScriptCommand::kPress:
        h.SchedulePress(t, static_cast<int>(c.number), c.y, c.clicks);
        break;
      case ScriptCommand::kRelease:
        h.ScheduleRelease(t, static_cast<int>(c.number), c.y);
        break;
      case ScriptCommand::kClick:
        h.SchedulePress(t, static_cast<int>(c.number), c.y);
        t += kClickMicros;
        h.ScheduleRelease(t, static_cast<int>(c.number), c.y);
        break;
      case ScriptCommand::kDoubleClick:
        // From t = 0 the presses fall at 0 and 100 ms and the releases at 50 and 150 ms; only the
        // second press carries clicks = 2.
        for (int clicks = 1; clicks <= 2; ++clicks) {
          if (clicks == 2) t += kClickMicros;
          h.SchedulePress(t, static_cast<int>(c.number), c.y, clicks);
          t += kClickMicros;
          h.ScheduleRelease(t, static_cast<int>(c.number), c.y);
        }
        break;
      case ScriptCommand::kWheel:
        h.ScheduleWheel(t, static_cast<int>(c.number));
        break;
      case ScriptCommand::kKey:
        h.ScheduleKey(t, c.word);
        break;
      case ScriptCommand::kWait:
        // Script waits are in milliseconds, the clock in microseconds: "wait 250" adds 250000.
        t += c.number * 1000;
        break;
      case ScriptCommand::kScreenshot: {
        const std::string path = c.word;
        // The path is copied because the local one is gone by the time the action runs, while the
        // host and output_error are still there and are taken by reference.
        h.ScheduleAction(t, [&h, path, &output_error] {
          std::string error;
          // The host's machine starts out null, so a screenshot due before the game has attached
          // one becomes an output error instead of a crash.
          if (h.machine() == nullptr) {
            error = "no screen to take " + path + " from";
          } else if (WriteIndexedPng(path, SurfaceImage(*h.machine()), error)) {
            return;
          }
          // Keeps the first failure; later screenshots are still tried.
          if (output_error.empty()) output_error = error;
        });
        break;
      }
      case ScriptCommand::kStdin:
        // Queued without a time: the line is there for the game's next read of text, whatever t
        // is.
        h.AddStdinLine(c.word);
        break;
    }
  }
  {
    // The settings lines, read as the game reads its settings file: what the headless machine
    // stands for of them is printing; a line it cannot use is told in the game.
    GameOptions settings;
    const std::vector<SkippedSetting> skipped =
        ParseSettingsLines(script.settings_text, "settings", settings, options.languages);
    // Logged before the game runs, so these records come ahead of the game's own events.
    for (const SkippedSetting& s : skipped) host->LogEvent("settings skipped " + s.why);
    host->conditions.settings_line_skipped = !skipped.empty();
    if (!skipped.empty()) host->conditions.skipped_settings_line = skipped.front().line;
    // Overwrites the conditions copied to the host earlier, so this block has to come before the
    // game is started.
    host->conditions.print = settings.print;
    host->conditions.print_delay_s = settings.print_delay_s;
  }
  // The end comes just after the script's last moment, so that a polling game still takes the
  // input given at that moment.
  host->ScheduleEnd(t + kEndGraceMicros);

  result.game_status = game(*host);
  // Tells a game stopped by the scheduled end from one that returned by itself; both count as a
  // normal run.
  result.script_ended = host->ended();
  result.end_us = host->NowMicros();
  // Must come before the log is copied, or the result and the log file would lack their closing
  // record.
  host->LogEvent("end");
  result.log = host->log();

  std::string error;
  // False already if a screenshot failed. The files below are still written then, and outputs_ok
  // only decides whose error is kept.
  bool outputs_ok = output_error.empty();
  if (!options.log_path.empty()) {
    std::string text;
    for (const LogRecord& record : result.log) text += LogLine(record) + "\n";
    // The write stands before outputs_ok in the condition, so short-circuiting cannot skip it
    // after an earlier failure. The two blocks below follow the same order.
    if (!WriteFile(options.log_path, text.data(), text.size(), error) && outputs_ok) {
      output_error = error;
      outputs_ok = false;
    }
  }
  if (!options.audio_path.empty() &&
      !WriteWav(options.audio_path, host->audio_samples(), host->AudioRateHz(), error) &&
      outputs_ok) {
    output_error = error;
    outputs_ok = false;
  }
  if (!options.printer_path.empty()) {
    const std::vector<uint8_t>& bytes = host->printer_bytes();
    if (!WriteFile(options.printer_path, bytes.data(), bytes.size(), error) && outputs_ok) {
      output_error = error;
      outputs_ok = false;
    }
  }
  if (!output_error.empty()) {
    // The result keeps the game's status, end time and log even when an output failed.
    result.error = output_error;
    return 1;
  }
  return 0;
}

}  // namespace zz
