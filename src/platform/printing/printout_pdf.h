// The rendered printout as a file's bytes: a PDF of every sheet.
#ifndef ZZ_PLATFORM_PRINTING_PRINTOUT_PDF_H
#define ZZ_PLATFORM_PRINTING_PRINTOUT_PDF_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printing/escp_render.h"

namespace zz::printing {

// One page a sheet, each the sheet's bitmap as a compressed 1-bit image filling the page.
// False (and why in error) when it cannot be made.
bool WritePdf(const std::vector<PrintedPage>& pages, Paper paper, std::vector<uint8_t>& out,
              std::string& error);

}  // namespace zz::printing

#endif  // ZZ_PLATFORM_PRINTING_PRINTOUT_PDF_H
