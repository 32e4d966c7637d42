/*
 * Passes printer calls to the host and adds the limits on when a job may start, timed from the job
 * end that PrinterEndJob records in the machine.
 */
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
  PrinterJobNote note = m.host.PrinterEndJob(completed);
  // Read after the host call returns, and also for jobs cut short, so those start the delay too.
  m.printer.last_job_end_us = m.host.NowMicros();
  return note;
}

PrinterJobNote PrinterRefusal(Machine& m) {
  const PrintLimits limits = m.host.PrintingLimits();
  PrinterJobNote note =
      PrintGateNote(limits.on, limits.delay_s, m.printer.last_job_end_us, m.host.NowMicros());
  if (!note.line1.empty()) {
    m.host.LogEvent("print refused");
    return note;
  }
  return m.host.PrinterRefusal();
}

PrinterJobNote PrintGateNote(bool print_on, int delay_s, int64_t last_print_us, int64_t now_us) {
  if (!print_on) return JobNote(MessageId("alert", "Printing has been\nswitched off!"));
  // With delay_s 60 and an end at 10000000, printing resumes at exactly 70000000. The 64-bit
  // factor keeps long delays from overflowing int.
  if (delay_s > 0 && last_print_us >= 0 && now_us - last_print_us < delay_s * int64_t{1000000}) {
    return JobNote(MessageId("alert", "Please wait a little\nbefore printing!"));
  }
  return {};
}

}  // namespace zz
