#include "app/startup.h"
#include "platform/host/headless/headless_host.h"

int main() {
  zz::HeadlessHost host;
  return zz::RunGame(host);
}
