// The printer on the first parallel port, as the game sees it: a status byte, and one byte at a
// time sent with what became of it. Behind it the host chooses where the page goes (a print
// spooler, a printer device, a file).
#ifndef ZZ_PLATFORM_PRINTER_H
#define ZZ_PLATFORM_PRINTER_H

#include <cstdint>
#include <string>

#include "platform/messages.h"

namespace zz {

struct Machine;

// Status bits of the BIOS printer service.
constexpr int kPrinterTimeOutBit = 0x01;
constexpr int kPrinterIoErrorBit = 0x08;
constexpr int kPrinterSelectedBit = 0x10;
constexpr int kPrinterOutOfPaperBit = 0x20;
constexpr int kPrinterNotBusyBit = 0x80;
constexpr int kPrinterReady = kPrinterSelectedBit | kPrinterNotBusyBit;

// What became of one byte.
enum class PrinterOutcome { kAccepted, kTimeOut, kIoError, kOutOfPaper, kDeviceFault, kOtherError };

struct PrinterReply {
  PrinterOutcome outcome = PrinterOutcome::kAccepted;
  int error = 0;  // the error number of kOtherError
};

// The parents' limits on printing: switched off, or a least time between the end of one print
// and the next.
struct PrintLimits {
  bool on = true;
  int delay_s = 0;
};

// What the port remembers between jobs: when the last one ended, -1 before the first.
struct PrinterPort {
  int64_t last_job_end_us = -1;
};

// What the printer says when a job has ended, or why it cannot start one: up to two lines for
// the alert box (at most 20 characters each, so they clear the box's icon), empty when there is
// nothing to tell.
struct PrinterJobNote {
  std::string line1;
  std::string line2;
};

// The note of an alert's whole English text, its two lines parted at the line break.
inline PrinterJobNote JobNote(const std::string& text) {
  const MessageLines lines = SplitMessage(text);
  return {lines.line1, lines.line2};
}

// The status byte (bit 5 out of paper, bit 3 I/O error, bit 0 time-out).
int PrinterStatus(Machine& m);
// Sends one byte.
PrinterReply PrinterWrite(Machine& m, uint8_t byte);
// The job is over, with its form feed (completed) or cut short; spooling printers send it now.
PrinterJobNote PrinterEndJob(Machine& m, bool completed);
// Why no job may start now: the parents' limits (printing switched off, too soon after the last
// print), then what the printer's destination knows; empty when one may.
PrinterJobNote PrinterRefusal(Machine& m);

// The parents' limits on printing: switched off (print_on false), or at least delay_s seconds
// between the end of one print (last_print_us, -1 for none yet) and the next. Empty when a
// print may start at now_us.
PrinterJobNote PrintGateNote(bool print_on, int delay_s, int64_t last_print_us, int64_t now_us);

}  // namespace zz

#endif  // ZZ_PLATFORM_PRINTER_H
