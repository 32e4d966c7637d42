// The rendered printout as a file's bytes: a PDF of every sheet, or a PNG of one sheet.
#ifndef ZZ_PLATFORM_PRINTING_PRINTOUT_WRITERS_H
#define ZZ_PLATFORM_PRINTING_PRINTOUT_WRITERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printing/escp_render.h"

namespace zz::printing {

// One page a sheet, each the sheet's bitmap as a compressed 1-bit image filling the page.
// False (and why in error) when it cannot be made.
bool WritePdf(const std::vector<PrintedPage>& pages, Paper paper, std::vector<uint8_t>& out,
              std::string& error);
// A 1-bit greyscale PNG of the sheet, black ink on white, marked as 360 dots per inch.
bool WritePng(const PrintedPage& page, std::vector<uint8_t>& out, std::string& error);

}  // namespace zz::printing

#endif  // ZZ_PLATFORM_PRINTING_PRINTOUT_WRITERS_H
