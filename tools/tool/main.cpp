// zigzaggo-tool: asset tools for the game's data and for people who make pictures.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace zz::tool {
namespace {

// Looks up the first word of the command line in this table and calls the matching function with
// the words that follow. The help list is printed from the same rows and in the same order, so a
// row added here makes a command both callable and listed. Whatever the function returns becomes
// the exit status of the program.
const Command kCommands[] = {
    {"pack", "pack IN OUT [--block N] [--stored]", "pack a file into the game's picture container",
     Pack},
    {"unpack", "unpack IN OUT", "unpack a picture container; prints its status last", Unpack},
    {"pcx-encode", "pcx-encode IN.png OUT.pcx", "turn a PNG in the game's 16 colours into a PCX",
     PcxEncode},
    {"pcx-show", "pcx-show IN.pcx OUT.png [--top ROW] [--left BYTECOLUMN]",
     "draw a PCX on a white screen as the game does and save the screen", PcxShow},
    {"picture", "picture SRC.txt OUTDIR",
     "build a picture's STEM.DOT, STEM.1 and STEM.2 from a text source", PictureBuild},
    {"check-picture", "check-picture STEM | DIR/STEM",
     "check a picture's three files as the game shows them; one line a fault", PictureCheck},
    {"picture-from-image",
     "picture-from-image DRAWING STEM [--dots N] [--subject X,Y] [--preview OUT.png] [OUTDIR]",
     "make a picture from a drawing, a photo of a colouring page or clip art", PictureFromImage},
    {"contact-sheet", "contact-sheet OUT.png [DIR]",
     "every picture of DIR, start screen and finished image, on one PNG", ContactSheet},
    {"image", "image SRC.txt OUT [--width W] [--height H]",
     "draw a source of shapes into a packed image such as TITLE.TNY", ImageBuild},
    {"tune-build", "tune-build IN.tune OUT.cmf",
     "turn a text score into a CMF tune for the FM music", TuneBuild},
    {"wave-synth", "wave-synth RECIPE OUT.wav", "synthesise an 8-bit mono WAV from a text recipe",
     WaveSynth},
    {"bank-build", "bank-build OUT.pow IN1.wav [IN2.wav ...] [--packing CODE]",
     "pack 8-bit mono WAVs into a sound bank like dots.pow", BankBuild},
    {"escp-render", "escp-render IN.prn OUT.pdf|png [--paper a4|letter]",
     "put a printer byte stream on paper as a 9-pin printer does", EscpRender},
    {"icon", "icon SIZE OUT.png", "draw the game's icon for desktop menus", Icon},
};

// Pads each usage to 58 columns so that the summaries line up. The width is a minimum: a longer
// usage, such as that of picture-from-image, is printed whole and pushes its summary to the right.
void Usage(std::FILE* out) {
  std::fprintf(out, "usage: zigzaggo-tool COMMAND [ARGS]   (COMMAND --help for more)\n\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %-58s %s\n", c.usage, c.summary);
}

}  // namespace

}  // namespace zz::tool

int main(int argc, char** argv) {
  using namespace zz::tool;
  // Must come first, since argv[1] and the range starting at argv + 2 below rely on at least one
  // word being there.
  if (argc < 2) return Refuse("no command given (see zigzaggo-tool --help)");
  const std::string name = argv[1];
  // Tested before the table, so these three words cannot serve as command names. Asking for help
  // counts as success and goes to standard output, unlike the refusals, which give 2.
  if (name == "--help" || name == "-h" || name == "help") {
    Usage(stdout);
    return 0;
  }
  // Leaves out the program and command names. With a command alone, argc is 2 and both ends of the
  // range meet, so the command gets an empty list.
  const Args args(argv + 2, argv + argc);
  for (const Command& c : kCommands) {
    // The whole name must match, capitals included; abbreviations fall through to the refusal.
    if (name == c.name) return c.run(args);
  }
  return Refuse("unknown command \"" + name + "\" (see zigzaggo-tool --help)");
}
