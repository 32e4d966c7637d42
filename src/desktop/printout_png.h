// The rendered printout as a PNG of one sheet, for the desktop's printouts to a file.
#ifndef ZZ_DESKTOP_PRINTOUT_PNG_H
#define ZZ_DESKTOP_PRINTOUT_PNG_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printing/escp_render.h"

namespace zz::printing {

// A 1-bit greyscale PNG of the sheet, black ink on white, marked as 360 dots per inch.
bool WritePng(const PrintedPage& page, std::vector<uint8_t>& out, std::string& error);

}  // namespace zz::printing

#endif  // ZZ_DESKTOP_PRINTOUT_PNG_H
