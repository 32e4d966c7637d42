// The printout command: escp-render turns a printer byte stream into the page it prints.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "desktop/printer_backends.h"
#include "desktop/printout_png.h"
#include "platform/printing/escp_render.h"
#include "platform/printing/printout_pdf.h"

namespace zz::tool {
namespace {

// Shared by the whole command; the text is shown by WantsHelp before any other argument is looked
// at.
constexpr const char* kHelp =
    "usage: zigzaggo-tool escp-render IN.prn OUT.pdf|OUT.png [--paper a4|letter]\n"
    "\n"
    "Prints a printer byte stream (what the game sends to its printer) on paper as a 9-pin\n"
    "dot-matrix printer would, and saves the sheets as a PDF, or the first sheet as a PNG at\n"
    "360 dots per inch. The paper is the locale's unless --paper says otherwise.\n";

// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Turns the stream into a list of sheets with RenderEscp, then hands them to the PDF or the PNG
// writer. The paper is needed for both the rendering and the PDF, so it is settled before the
// stream is read.
int EscpRender(const Args& args) {
  if (WantsHelp(args, kHelp)) return 0;
  std::vector<std::string> positional;
  std::string paper_name;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--paper") {
      if (k + 1 >= args.size()) return Refuse("--paper needs a4 or letter");
      paper_name = args[++k];
    } else if (args[k].compare(0, 2, "--") == 0) {
      return Refuse("unknown option " + args[k]);
    } else {
      positional.push_back(args[k]);
    }
  }
  if (positional.size() != 2) return Refuse("escp-render needs IN.prn and OUT.pdf or OUT.png");
  // The locale's paper stands unless a name replaces it. An empty --paper value counts as not
  // given, and if the option is repeated the last one holds.
  printing::Paper paper = printing::LocalePaper();
  if (paper_name == "a4") {
    paper = printing::Paper::kA4;
  } else if (paper_name == "letter") {
    paper = printing::Paper::kLetter;
  } else if (!paper_name.empty()) {
    return Refuse("--paper is a4 or letter, not " + paper_name);
  }
  const std::string& out_path = positional[1];
  const bool pdf = EndsWith(out_path, ".pdf") || EndsWith(out_path, ".PDF");
  const bool png = EndsWith(out_path, ".png") || EndsWith(out_path, ".PNG");
  // The ending picks the format, so it is checked before any reading or rendering is done. Only
  // all-small or all-capital endings match: "page.Pdf" is turned away.
  if (!pdf && !png) return Fail("the output is a .pdf or a .png: " + out_path);

  std::vector<uint8_t> stream;
  if (!ReadFileBytes(positional[0], stream)) return Fail("cannot read " + positional[0]);
  const std::vector<printing::PrintedPage> pages = printing::RenderEscp(stream, paper);
  // This also guards pages.front() below, which needs at least one sheet.
  if (pages.empty()) return Fail("the stream prints no sheet: " + positional[0]);
  std::vector<uint8_t> file;
  std::string error;
  const bool made = pdf ? printing::WritePdf(pages, paper, file, error)
                        : printing::WritePng(pages.front(), file, error);
  if (!made) return Fail(error);
  if (!WriteFileBytes(out_path, file)) return Fail("cannot write " + out_path);
  // The further sheets are mentioned on the error stream, but the command still succeeds, since
  // the first sheet was written as asked.
  if (png && pages.size() > 1) {
    std::fprintf(stderr, "zigzaggo-tool: %zu sheets; the PNG holds the first\n", pages.size());
  }
  return 0;
}

}  // namespace zz::tool
