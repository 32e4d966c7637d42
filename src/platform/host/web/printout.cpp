#include "platform/host/web/printout.h"

namespace zz {

Printout PrintoutOfJob(const std::vector<uint8_t>& escp) {
  // The page has no renderer of printer pages yet: the player gets the printer's own byte
  // stream, which a dot-matrix printer or a printer emulator prints as it is. A rendered PDF
  // ("zigzaggo-picture.pdf", application/pdf) takes its place once the ESC/P renderer is part
  // of the game.
  return {escp, "zigzaggo-picture.prn", "application/octet-stream"};
}

}  // namespace zz
