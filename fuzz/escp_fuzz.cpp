// Puts arbitrary printer bytes on paper as the 9-pin printer would, then writes the sheets as a
// PDF and the first as a PNG, as escp-render and the file printers do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/printout_png.h"
#include "platform/printing/escp_render.h"
#include "platform/printing/printout_pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const zz::printing::Paper paper =
      data[0] & 1 ? zz::printing::Paper::kLetter : zz::printing::Paper::kA4;
  const std::vector<uint8_t> stream(data + 1, data + size);
  const std::vector<zz::printing::PrintedPage> pages = zz::printing::RenderEscp(stream, paper);
  if (pages.size() > 16) __builtin_trap();
  std::vector<uint8_t> out;
  std::string error;
  if (!zz::printing::WritePdf(pages, paper, out, error)) return 0;
  if (!pages.empty() && (data[0] & 2)) zz::printing::WritePng(pages.front(), out, error);
  return 0;
}
