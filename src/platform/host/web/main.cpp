// The game in the browser page.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "app/startup.h"
#include "platform/host/web/web_host.h"
#include "platform/messages.h"

int main() {
  // The game's words in the browser's language ("fr-FR" is the catalogue name "fr_FR"), from
  // the catalogues preloaded with the data.
  std::string language = emscripten_run_script_string("navigator.language || ''");
  for (char& c : language) {
    if (c == '-') c = '_';
  }
  zz::ChooseLanguage(language, "/locale");
  // The page's data directory is preloaded here; the game reads its files from where it runs.
  if (::chdir("/data") != 0) return 1;
  zz::WebHost host;
  const int status = zz::RunGame(host);
  host.ShowEnd();
  return status;
}
