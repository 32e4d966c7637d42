// What the headless host recorded, as the tests read it (the host's records, or a log file the
// runner wrote), and a screen that shows every pixel a drawing step leaves behind or fails to
// put back.
#ifndef ZZ_TESTS_UNIT_HOST_LOG_H
#define ZZ_TESTS_UNIT_HOST_LOG_H

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz::testing {

// The records of the log from entry `from` on whose event starts with `kind`, in order.
inline std::vector<LogRecord> LoggedRecords(const std::vector<LogRecord>& log,
                                            const std::string& kind, size_t from = 0) {
  std::vector<LogRecord> out;
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].event.rfind(kind, 0) == 0) out.push_back(log[i]);
  }
  return out;
}

// The logged events from entry `from` on whose kind starts with `kind`, without their times, in
// order.
inline std::vector<std::string> LoggedEvents(const std::vector<LogRecord>& log,
                                             const std::string& kind, size_t from = 0) {
  std::vector<std::string> out;
  for (const LogRecord& record : LoggedRecords(log, kind, from)) out.push_back(record.event);
  return out;
}
inline std::vector<std::string> LoggedEvents(const HeadlessHost& host, const std::string& kind,
                                             size_t from = 0) {
  return LoggedEvents(host.log(), kind, from);
}

// The times, in ms, of the logged events whose kind starts with `kind`.
inline std::vector<int64_t> LoggedTimes(const std::vector<LogRecord>& log,
                                        const std::string& kind) {
  std::vector<int64_t> out;
  for (const LogRecord& record : LoggedRecords(log, kind)) out.push_back(record.ms);
  return out;
}
inline std::vector<int64_t> LoggedTimes(const HeadlessHost& host, const std::string& kind) {
  return LoggedTimes(host.log(), kind);
}

// The records of a log the runner wrote with --log; a line that is not a record fails the test.
inline std::vector<LogRecord> ReadLogFile(const std::string& path) {
  std::vector<LogRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    LogRecord record;
    EXPECT_TRUE(ParseLogLine(line, record)) << path << ": " << line;
    out.push_back(record);
  }
  return out;
}

// Fills the screen so that every pixel differs from its neighbours, in every colour.
inline void PaintBusyScreen(Machine& m) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) PutPixel(m, x, y, (x * 7 + y * 3 + x * y) % 16);
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_HOST_LOG_H
