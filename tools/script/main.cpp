// zigzaggo-script SCRIPT [--log FILE] [--audio FILE.wav] [--printer FILE] [--language CODE]
// Runs the game in the current directory on the headless host under a script of timed input.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "desktop/datadir.h"
#include "desktop/options.h"
#include "platform/host/headless/script.h"
#include "platform/messages.h"

namespace {

constexpr const char* kUsage =
    "usage: zigzaggo-script SCRIPT [--log FILE] [--audio FILE.wav] [--printer FILE]\n"
    "                       [--language CODE]\n"
    "Runs the game in the current directory with the input of SCRIPT on a virtual clock.\n"
    "  --log FILE        one line per event: <virtual ms> <kind> <fields>\n"
    "  --audio FILE.wav  everything heard, 16-bit stereo\n"
    "  --printer FILE    the bytes the printer took\n"
    "  --language CODE   the game's words in this language (ca, cs, de, el, es, fr, id,\n"
    "                    it, nl, pl, pt, pt_BR, ru, sv, tr, uk);\n"
    "                    English without it, whatever the environment says; an empty\n"
    "                    CODE follows the desktop's language as the game's window does\n"
    "Exit status: 0 when the script ran to its end or the game ended by itself, 1 when an\n"
    "output could not be written, 2 for a bad script or option.\n";

// Gives the usage text's status for a bad script or option, so a caller can report and leave in
// one statement: return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "zigzaggo-script: %s\n", message.c_str());
  return 2;
}

}  // namespace

// The words are checked first, then the script is read whole, then the language is set, and only
// then does RunScript start zz::RunGame. A mistake in the words or an unreadable script therefore
// ends with status 2 before the game runs.
int main(int argc, char** argv) {
  std::string script_path;
  zz::ScriptOptions options;
  std::string language = "en";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Points at the string the next word fills, and stays null for a word that is no option with a
    // value. The next word is taken as it stands, even with a leading dash: "--log --audio" logs
    // to a file named "--audio". An option given twice keeps its last value.
    std::string* target = nullptr;
    if (arg == "--log") target = &options.log_path;
    if (arg == "--audio") target = &options.audio_path;
    if (arg == "--printer") target = &options.printer_path;
    if (arg == "--language") target = &language;
    if (target != nullptr) {
      if (i + 1 >= argc)
        return Fail(arg + (target == &language ? " needs a code" : " needs a file name"));
      *target = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (script_path.empty()) {
      script_path = arg;
    } else {
      return Fail("one script only (see --help)");
    }
  }
  if (script_path.empty()) return Fail("no script given (see --help)");

  std::ifstream in(script_path, std::ios::binary);
  if (!in) return Fail("cannot read " + script_path);
  std::ostringstream text;
  text << in.rdbuf();

  const std::string locale_dir = zz::LocaleDirBesideProgram();
  options.languages = zz::LanguagesIn(locale_dir);
  // Has to come before RunScript, so that the choice is made when the game starts.
  zz::ChooseLanguage(language, locale_dir);
  zz::ScriptResult result;
  const int status = zz::RunScript(text.str(), options, result, zz::RunGame);
  // Standard output is buffered and standard error is not: flushing here puts what was printed
  // ahead of the message below.
  std::fflush(stdout);
  if (status != 0) {
    // Only status 2 blames the script, so only then does its path lead the message.
    const std::string where = status == 2 ? script_path + ": " : "";
    std::fprintf(stderr, "zigzaggo-script: %s%s\n", where.c_str(), result.error.c_str());
  }
  return status;
}
