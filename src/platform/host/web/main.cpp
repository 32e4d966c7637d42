// The game in the browser page.
#include <unistd.h>

#include "app/startup.h"
#include "platform/host/web/web_host.h"

int main() {
  // The page's data directory is preloaded here; the game reads its files from where it runs.
  if (::chdir("/data") != 0) return 1;
  zz::WebHost host;
  const int status = zz::RunGame(host);
  host.ShowEnd();
  return status;
}
