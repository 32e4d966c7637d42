#include "platform/printer.h"

#include "platform/machine.h"

namespace zz {

int PrinterStatus(Machine& m) {
  return m.host.PrinterStatus();
}

PrinterReply PrinterWrite(Machine& m, uint8_t byte) {
  return m.host.PrinterWrite(byte);
}

PrinterJobNote PrinterEndJob(Machine& m, bool completed) {
  return m.host.PrinterEndJob(completed);
}

}  // namespace zz
