// Reads arbitrary bytes as the print spooler's status answers: the default queue, and the state
// of a queue named by the first line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/printer_backends.h"
#include "platform/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string queue = zz::printing::DefaultQueueFromAnswer(text);
  if (queue.find('\n') != std::string::npos) __builtin_trap();
  const size_t end = text.find('\n');
  const std::string name = text.substr(0, end);
  const int status = zz::printing::QueueStatusFromAnswer(
      name, end == std::string::npos ? "" : text.substr(end + 1));
  if (status != zz::kPrinterReady && status != zz::kPrinterTimeOutBit) __builtin_trap();
  return 0;
}
