#include "platform/printer.h"

#include "platform/machine.h"
#include "platform/messages.h"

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

PrinterJobNote PrinterRefusal(Machine& m) {
  return m.host.PrinterRefusal();
}

PrinterJobNote PrintGateNote(bool print_on, int delay_s, int64_t last_print_us, int64_t now_us) {
  if (!print_on) return JobNote(MessageId("alert", "Printing has been\nswitched off!"));
  if (delay_s > 0 && last_print_us >= 0 && now_us - last_print_us < delay_s * int64_t{1000000}) {
    return JobNote(MessageId("alert", "Please wait a little\nbefore printing!"));
  }
  return {};
}

}  // namespace zz
