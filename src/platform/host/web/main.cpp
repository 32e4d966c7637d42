// The game in the browser page.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "app/startup.h"
#include "platform/host/web/web_host.h"
#include "platform/messages.h"

namespace {

// The language of the catalogue that the game's words come from, as the page names it ("fr" for
// "fr_FR" when only "fr" has a catalogue, "pt-BR" for one of "pt_BR"), else English.
std::string PageLanguage(const std::string& language, const std::string& locale_dir) {
  std::string name = language;
  while (!name.empty()) {
    const std::string file = locale_dir + "/" + name + "/LC_MESSAGES/" + zz::kMessageDomain + ".mo";
    if (::access(file.c_str(), R_OK) == 0) {
      for (char& c : name) {
        if (c == '_') c = '-';
      }
      return name;
    }
    const size_t cut = name.find_last_of("_.@");
    if (cut == std::string::npos) break;
    name.resize(cut);
  }
  return "en";
}

}  // namespace

EM_JS(void, zz_page_language, (const char* code), { Module.zz.language(UTF8ToString(code)); });

namespace {

int RunPage() {
  // The game's words in the browser's language ("fr-FR" is the catalogue name "fr_FR"), from
  // the catalogues preloaded with the data.
  std::string language = emscripten_run_script_string("navigator.language || ''");
  for (char& c : language) {
    if (c == '-') c = '_';
  }
  zz::ChooseLanguage(language, "/locale");
  zz_page_language(PageLanguage(language, "/locale").c_str());
  // The page's data directory is preloaded here; the game reads its files from where it runs.
  if (::chdir("/data") != 0) return 1;
  zz::WebHost host;
  const int status = zz::RunGame(host);
  host.ShowEnd();
  return status;
}

}  // namespace

int main() {
  // The game ends by returning from RunGame; anything else that reaches here (memory gone) ends
  // the page's program as a failure.
  try {
    return RunPage();
  } catch (...) {
    return 1;
  }
}
