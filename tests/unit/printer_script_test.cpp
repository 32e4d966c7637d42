// The printer failures a script gives the headless machine, and what its printer makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/script.h"
#include "unit/host_log.h"

namespace zz {
namespace {

// Each line is parsed into a fresh Script, so a case passes only if that line alone adds one
// failure and no command. The table also shows that the kind may be in upper case and that a
// trailing # comment is ignored.
TEST(PrinterFailScript, EachKindGivesItsReplyForItsByte) {
  struct Case {
    const char* line;
    // Counts from 0 over the bytes the printer has taken, so 6 names the seventh byte.
    int64_t index;
    PrinterOutcome outcome;
    // Stays 0 except for kOtherError, where it is the number written after "other".
    int error;
    // How many offers of the byte fail; -1, which a line without a count gives, sets no limit. In
    // "other 25 2" the first number is the error and the second the count.
    int attempts;
  };
  // Status values are hexadecimal with or without 0x: 29 has bits 0x20, 0x08 and 0x01 set and
  // gives paper, 09 has the last two and gives I/O error, and 91 has only 0x01 of the three and
  // gives time-out.
  const Case cases[] = {
      {"host printer-fail 6 timeout", 6, PrinterOutcome::kTimeOut, 0, -1},
      {"host printer-fail 0 ioerror 3", 0, PrinterOutcome::kIoError, 0, 3},
      {"host printer-fail 44443 paper", 44443, PrinterOutcome::kOutOfPaper, 0, -1},
      {"host printer-fail 12 FAULT 1  # once", 12, PrinterOutcome::kDeviceFault, 0, 1},
      {"host printer-fail 7 other 71", 7, PrinterOutcome::kOtherError, 71, -1},
      {"host printer-fail 7 other 25 2", 7, PrinterOutcome::kOtherError, 25, 2},
      // A status byte is read as the port reports it: paper first, then I/O error, then time-out.
      {"host printer-fail 3 status 29", 3, PrinterOutcome::kOutOfPaper, 0, -1},
      {"host printer-fail 3 status 09 4", 3, PrinterOutcome::kIoError, 0, 4},
      {"host printer-fail 3 status 0x91", 3, PrinterOutcome::kTimeOut, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.line, script, error)) << error;
    // Must be an ASSERT, because element 0 is read below. A failure here leaves the whole test, so
    // later cases do not run.
    ASSERT_EQ(script.conditions.printer_failures.size(), 1u);
    EXPECT_TRUE(script.commands.empty());
    const PrinterFailure& f = script.conditions.printer_failures[0];
    EXPECT_EQ(f.index, c.index);
    EXPECT_EQ(f.reply.outcome, c.outcome);
    EXPECT_EQ(f.reply.error, c.error);
    EXPECT_EQ(f.attempts, c.attempts);
  }
}

// Among the refused: status 90 sets none of the three failure bits, 1ff does not fit a byte, and a
// count of 0 would fail nothing.
TEST(PrinterFailScript, BadLinesAreRefusedWithTheirLine) {
  for (const char* line :
       {"host printer-fail", "host printer-fail 6", "host printer-fail x timeout",
        "host printer-fail -1 timeout", "host printer-fail 6 jam", "host printer-fail 6 other",
        "host printer-fail 6 other x", "host printer-fail 6 status 90",
        "host printer-fail 6 status 1ff", "host printer-fail 6 timeout 0",
        "host printer-fail 6 timeout 2 3", "host printer-fail 6 other 71 2 3"}) {
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(line, script, error)) << line;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("line 1: printer-fail takes", 0), 0u) << line << " gave: " << error;
  }
}

// A refused byte does not advance the stream position, so the same index meets the next offer.
// Byte 1 is refused twice and taken on its third offer; byte 3 is refused every time.
TEST(HeadlessPrinter, FailsTheNumberedByteForItsFirstOffersAndKeepsOnlyTakenBytes) {
  HeadlessHost host;
  host.conditions.printer_byte_us = 0;
  host.conditions.printer_failures.push_back({1, {PrinterOutcome::kTimeOut, 0}, 2});
  host.conditions.printer_failures.push_back({3, {PrinterOutcome::kOtherError, 9}, -1});
  const struct {
    uint8_t byte;
    PrinterOutcome outcome;
  } offers[] = {
      {0xa0, PrinterOutcome::kAccepted},   {0xa1, PrinterOutcome::kTimeOut},
      {0xa1, PrinterOutcome::kTimeOut},    {0xa1, PrinterOutcome::kAccepted},
      {0xa2, PrinterOutcome::kAccepted},   {0xa3, PrinterOutcome::kOtherError},
      {0xa3, PrinterOutcome::kOtherError},
  };
  for (const auto& o : offers) EXPECT_EQ(host.PrinterWrite(o.byte).outcome, o.outcome);
  EXPECT_EQ(host.printer_bytes(), (std::vector<uint8_t>{0xa0, 0xa1, 0xa2}));
  host.PrinterEndJob(false);
  // A later job goes on counting where the stream stands: byte 3 still fails.
  EXPECT_EQ(host.PrinterWrite(0xb0).outcome, PrinterOutcome::kOtherError);
  host.PrinterEndJob(false);
  // Each refused offer logs a line and taken bytes log none. The cut count is per job, unlike the
  // failure index: 3 bytes, then 0 because 0xb0 was refused.
  EXPECT_EQ(testing::LoggedEvents(host, ""),
            (std::vector<std::string>{"print fail 1 timeout", "print fail 1 timeout",
                                      "print fail 3 other 9", "print fail 3 other 9", "print cut 3",
                                      "print fail 3 other 9", "print cut 0"}));
}

TEST(HeadlessPrinter, EachOfferTakesThePrintersTime) {
  HeadlessHost host;
  host.conditions.printer_byte_us = 250;
  for (int i = 0; i < 8; ++i) host.PrinterWrite(0);
  // 8 writes of 250 microseconds each, on the host's own clock.
  EXPECT_EQ(host.NowMicros(), 2000);
}

}  // namespace
}  // namespace zz
