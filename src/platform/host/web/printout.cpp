#include "platform/host/web/printout.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/printing/escp_render.h"
#include "platform/printing/printout_pdf.h"

namespace zz {

namespace {

// The browser's language, as "en-US"; the caller frees it.
EM_JS(char*, BrowserLanguage, (), {
  const language = (navigator.language || "");
  const size = lengthBytesUTF8(language) + 1;
  const text = _malloc(size);
  stringToUTF8(language, text, size);
  return text;
});

// The page's paper: Letter where the browser's language says the Americas that use it, else A4.
printing::Paper BrowserPaper() {
  char* language = BrowserLanguage();
  std::string name = language != nullptr ? language : "";
  std::free(language);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return printing::PaperForLocale("", name);
}

}  // namespace

Printout PrintoutOfJob(const std::vector<uint8_t>& escp) {
  const printing::Paper paper = BrowserPaper();
  Printout printout;
  std::string error;
  if (printing::WritePdf(printing::RenderEscp(escp, paper), paper, printout.bytes, error)) {
    printout.file_name = "zigzaggo-picture.pdf";
    printout.mime_type = "application/pdf";
    return printout;
  }
  // A job that put nothing on paper still gives the player the printer's own bytes.
  return {escp, "zigzaggo-picture.prn", "application/octet-stream"};
}

}  // namespace zz
