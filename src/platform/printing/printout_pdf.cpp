/*
 * Builds a complete PDF in memory: header, catalogue, page tree, three objects for each sheet,
 * then the cross-reference table and trailer. The table holds byte offsets from the start of
 * `out`, so begin_object has to run right before an object's text is appended, and nothing may be
 * inserted earlier in `out` afterwards. If compression fails, `out` is left holding a partial
 * file.
 */
#include "platform/printing/printout_pdf.h"

#include <zlib.h>

#include <cstdio>

namespace zz::printing {
namespace {

void Append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Fixed notation, because PDF numbers have no exponent form.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

bool WritePdf(const std::vector<PrintedPage>& pages, Paper paper, std::vector<uint8_t>& out,
              std::string& error) {
  if (pages.empty()) {
    error = "nothing was printed";
    return false;
  }
  double page_width = 0;
  double page_height = 0;
  PaperPoints(paper, page_width, page_height);
  out.clear();
  std::vector<size_t> offsets;  // of objects 1, 2, ...
  // Object n is kept in slot n - 1. Every number up to the highest must be begun once, since the
  // table lists them without gaps.
  auto begin_object = [&](size_t number) {
    if (offsets.size() < number) offsets.resize(number);
    offsets[number - 1] = out.size();
    Append(out, std::to_string(number) + " 0 obj\n");
  };
  // The four bytes above 127 in the comment tell transfer programs that the file is binary.
  Append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // Objects: 1 catalogue, 2 page tree, then three a sheet: page, content, image.
  begin_object(1);
  Append(out, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  begin_object(2);
  std::string kids;
  // Page objects are numbered 3, 6, 9 and so on, so they can be named before they are written.
  for (size_t k = 0; k < pages.size(); ++k) kids += std::to_string(3 + 3 * k) + " 0 R ";
  Append(out, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages.size()) +
                  " >>\nendobj\n");
  for (size_t k = 0; k < pages.size(); ++k) {
    const PrintedPage& sheet = pages[k];
    const size_t page_object = 3 + 3 * k;
    // The image keeps 360 pixels an inch and hangs from the top edge of the page.
    const double image_width = sheet.width * 72.0 / kPageDpi;
    const double image_height = sheet.height * 72.0 / kPageDpi;
    begin_object(page_object);
    Append(out, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page_width) + " " +
                    Number(page_height) + "] /Resources << /XObject << /Im0 " +
                    std::to_string(page_object + 2) + " 0 R >> >> /Contents " +
                    std::to_string(page_object + 1) + " 0 R >>\nendobj\n");
    // PDF measures upwards from the bottom, so the image is raised by the height left over. An A4
    // sheet of 4209 rows is 841.8 points high on a page of 841.8898, which lifts it by 0.0898.
    const std::string content = "q " + Number(image_width) + " 0 0 " + Number(image_height) +
                                " 0 " + Number(page_height - image_height) + " cm /Im0 Do Q\n";
    begin_object(page_object + 1);
    Append(out, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "endstream\nendobj\n");
    // Room for the worst case; compress2 replaces packed_size with the size really used, and the
    // buffer is cut to it so that /Length is exact.
    uLongf packed_size = compressBound(static_cast<uLong>(sheet.bits.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, sheet.bits.data(),
                  static_cast<uLong>(sheet.bits.size()), Z_BEST_COMPRESSION) != Z_OK) {
      error = "cannot compress the page image";
      return false;
    }
    packed.resize(packed_size);
    begin_object(page_object + 2);
    // Ink is a 1 bit: decoded as black.
    Append(out, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(sheet.width) +
                    " /Height " + std::to_string(sheet.height) +
                    " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]"
                    " /Filter /FlateDecode /Length " +
                    std::to_string(packed.size()) + " >>\nstream\n");
    out.insert(out.end(), packed.begin(), packed.end());
    // The newline before "endstream" is not part of the data and not counted in /Length.
    Append(out, "\nendstream\nendobj\n");
  }
  const size_t xref = out.size();
  // One more than the objects written, for the free entry of object 0.
  Append(out, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (size_t offset : offsets) {
    char line[24];
    // Each entry must be exactly 20 bytes, the space before the newline included, because readers
    // find an entry by multiplying.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    Append(out, line);
  }
  Append(out, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
                  " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return true;
}

}  // namespace zz::printing
