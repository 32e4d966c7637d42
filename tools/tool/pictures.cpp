// The picture commands: pack, unpack, pcx-encode, pcx-show.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "desktop/png.h"
#include "files/container.h"
#include "files/pack.h"
#include "files/pcx.h"
#include "platform/files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// The game's palette: index i shows EGA colour kGameColours[i].
constexpr int kGameColours[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Builds the 16 RGB values afresh on each call by sending every entry of kGameColours through
// EgaColourRgb. Index and EGA colour are not the same number everywhere: index 6 takes colour 20
// and index 8 takes colour 56.
std::array<uint32_t, 16> GamePaletteRgb() {
  std::array<uint32_t, 16> rgb{};
  for (int i = 0; i < 16; ++i) rgb[static_cast<size_t>(i)] = EgaColourRgb(kGameColours[i]);
  return rgb;
}

// Returns the index of the game colour closest to rgb by squared RGB distance. same_index must be
// 0 to 15, as it indexes game directly.
int NearestGameColour(uint32_t rgb, const std::array<uint32_t, 16>& game, int same_index) {
  // An exact match at the pixel's own index wins before any search, so a picture already in the
  // game's palette keeps its indices even if two entries had the same RGB.
  if (game[static_cast<size_t>(same_index)] == rgb) return same_index;
  int best = 0;
  // -1 marks that nothing has been measured yet; real distances are never negative.
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = static_cast<long>((rgb >> 16) & 0xFF) -
                    static_cast<long>((game[static_cast<size_t>(i)] >> 16) & 0xFF);
    const long dg = static_cast<long>((rgb >> 8) & 0xFF) -
                    static_cast<long>((game[static_cast<size_t>(i)] >> 8) & 0xFF);
    const long db =
        static_cast<long>(rgb & 0xFF) - static_cast<long>(game[static_cast<size_t>(i)] & 0xFF);
    // For 0x102030 against black this gives 16*16 + 32*32 + 48*48 = 3584. The largest possible
    // value, 3 * 255 * 255 = 195075, fits a long.
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison leaves a tie with the lower index.
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

// Splits the words into positional ones and "--name value" options.
bool SplitArgs(const Args& args, const std::vector<std::string>& with_value,
               const std::vector<std::string>& flags, Args& positional,
               std::vector<std::pair<std::string, std::string>>& options, std::string& error) {
  // Results are appended in the order given, and a repeated option is kept each time, so callers
  // that loop over the options let the last one win. On failure the outputs may be partly filled.
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    // A bare "--" or a word with a single dash, such as "-5", counts as positional.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool known = false;
      for (const std::string& w : with_value) {
        if (a == w) {
          if (k + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
          }
          // Stepping k here consumes the value, so the outer loop does not see it as a word of its
          // own. It is taken as it stands, even if it begins with "--".
          options.emplace_back(a, args[++k]);
          known = true;
        }
      }
      for (const std::string& f : flags) {
        if (a == f) {
          options.emplace_back(a, "");
          known = true;
        }
      }
      if (!known) {
        error = "unknown option " + a;
        return false;
      }
    } else {
      positional.push_back(a);
    }
  }
  return true;
}

// Accepts a whole decimal number within low to high, both included. On failure value is left
// untouched, so a caller's default survives.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, since strtol would stop at the terminator and yield 0. "12x"
  // fails because end points at the x, and an overflowing number comes back as the limit of long,
  // which the range test refuses for the bounds used here.
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

int Pack(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool pack IN OUT [--block N] [--stored]\n"
      "Packs the file IN into the game's compressed picture container OUT (magic PBCMP1).\n"
      "  --block N   bytes per block, 1 to 32767 (default 32767)\n"
      "  --stored    store every block as it is, without compression\n"
      "Prints the sizes and the ratio of OUT to IN.\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args files;
  std::vector<std::pair<std::string, std::string>> options;
  std::string error;
  if (!SplitArgs(args, {"--block"}, {"--stored"}, files, options, error)) return Refuse(error);
  if (files.size() != 2) return Refuse("pack needs IN and OUT (see --help)");
  PackOptions pack;
  for (const auto& [name, value] : options) {
    // The name is compared first, so the empty value stored for --stored never reaches ParseInt.
    if (name == "--block" && !ParseInt(value, 1, kContainerMaxBlock, pack.block_size)) {
      return Refuse("--block takes a number from 1 to 32767");
    }
    if (name == "--stored") pack.store_only = true;
  }
  Bytes data;
  if (!ReadFileBytes(files[0], data)) return Fail("cannot read " + files[0]);
  // Empty input only draws a warning: the container is still written and the command can still
  // return 0.
  if (data.empty())
    std::fprintf(stderr, "zigzaggo-tool: %s is empty; the game refuses an empty container\n",
                 files[0].c_str());
  const Bytes packed = PackContainer(data, pack);
  if (!WriteFileBytes(files[1], packed)) return Fail("cannot write " + files[1]);
  std::printf("%zu -> %zu bytes (%.1f%%)\n", data.size(), packed.size(),
              data.empty()
                  ? 0.0
                  : 100.0 * static_cast<double>(packed.size()) / static_cast<double>(data.size()));
  return 0;
}

int Unpack(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool unpack IN OUT\n"
      "Unpacks the picture container IN into OUT exactly as the game does and prints the\n"
      "status as the last line: 0 unpacked, 1011 not a container, 1022 empty, 1031 block too\n"
      "big, 1041-1044 damaged data, 1045 larger than any picture, 1051 check value differs\n"
      "(OUT complete all the same), or a file error number. Only 0 and 1051 write OUT; exits\n"
      "0 only for status 0.\n";
  if (WantsHelp(args, kHelp)) return 0;
  if (args.size() != 2) return Refuse("unpack needs IN and OUT (see --help)");
  Bytes data;
  if (!ReadFileBytes(args[0], data)) return Fail("cannot read " + args[0]);
  HeadlessHost host;
  MemoryInput in(data);
  MemoryOutput out;
  // The host serves only to supply the free memory figure passed to the unpacker; no machine is
  // started.
  const int status = DecompressContainer(in, out, host.LargestFreeBlock());
  // Only a container unpacked to its end gives OUT (one whose check value differs is complete
  // all the same); any other status leaves no OUT, not even an empty one.
  if ((status == kContainerOk || status == kContainerBadCheck) &&
      !WriteFileBytes(args[1], out.bytes))
    return Fail("cannot write " + args[1]);
  // A failed write has already returned, so no status is printed in that case.
  std::printf("%d\n", status);
  return status == kContainerOk ? 0 : 1;
}

int PcxEncode(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool pcx-encode IN.png OUT.pcx\n"
      "Writes the PNG as a 16-colour, four-plane, run-length coded PCX of the kind the game\n"
      "draws. A palette PNG keeps its colour indices (0 to 15, the game's colours); any other\n"
      "PNG is matched pixel by pixel to the nearest of the game's 16 colours. Pictures shown in\n"
      "the picture area are 536 x 480 at most; widths are best a multiple of 8 (the bits past\n"
      "the width are drawn white).\n";
  if (WantsHelp(args, kHelp)) return 0;
  if (args.size() != 2) return Refuse("pcx-encode needs IN.png and OUT.pcx (see --help)");
  IndexedImage image;
  std::string error;
  if (!ReadIndexedPng(args[0], GamePaletteRgb(), image, error)) {
    return Fail("cannot read " + args[0] + ": " + error);
  }
  if (image.width < 1 || image.height < 1 || image.width > 32767 || image.height > 32767) {
    return Fail("the image must be 1 to 32767 pixels each way");
  }
  // A palette PNG's indices follow its own palette: each is taken to the game's colour nearest
  // to the colour it shows (the same index when the palettes agree).
  const std::array<uint32_t, 16> game = GamePaletteRgb();
  // Maps each index of the PNG's palette to a game index once, so the pixel loop needs only a
  // lookup. If PNG entry 3 is pure black, for example, it goes to whichever game index lies
  // nearest black.
  uint8_t to_game[16];
  for (int i = 0; i < 16; ++i)
    to_game[i] =
        static_cast<uint8_t>(NearestGameColour(image.palette[static_cast<size_t>(i)], game, i));
  for (uint8_t& p : image.pixels) {
    // Must come before the lookup, because to_game has just 16 entries. Nothing has been written
    // at this point, so a refusal leaves no output behind.
    if (p > 15) return Fail("the image uses a colour index above 15");
    p = to_game[p];
  }
  // The pixels now hold game indices, so the game's palette goes with them rather than the PNG's
  // own.
  const Bytes pcx = EncodePcx(image.width, image.height, image.pixels, GamePaletteRgb());
  if (!WriteFileBytes(args[1], pcx)) return Fail("cannot write " + args[1]);
  return 0;
}

int PcxShow(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool pcx-show IN.pcx OUT.png [--top ROW] [--left BYTECOLUMN]\n"
      "Draws the PCX on a white 640 x 480 screen exactly as the game's loader does (the\n"
      "placement rules included) and saves the screen as a palette PNG. The game draws\n"
      "pictures at top 0, left 13 (the defaults) and the title at top 130, left 18.\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args files;
  std::vector<std::pair<std::string, std::string>> options;
  std::string error;
  if (!SplitArgs(args, {"--top", "--left"}, {}, files, options, error)) return Refuse(error);
  if (files.size() != 2) return Refuse("pcx-show needs IN.pcx and OUT.png (see --help)");
  int top = 0;
  int left = 13;
  for (const auto& [name, value] : options) {
    // SplitArgs lets only --top and --left through, so any name other than --top is --left.
    int* target = name == "--top" ? &top : &left;
    if (!ParseInt(value, -32768, 32767, *target)) return Refuse(name + " takes a number");
  }
  // The host is declared before the machine that refers to it, so it is destroyed after it.
  HeadlessHost host;
  Machine m(host);
  host.Attach(m);
  // Has to be set before LoadPcx, which could otherwise wait without end.
  host.ScheduleEnd(10'000'000);  // a read error waits for a key that never comes
  SetGraphicsMode(m);
  // Colour 15 is the white background; columns 0 to 639 and rows 0 to 479 cover the screen, so
  // whatever the picture leaves undrawn stays white.
  FillBox(m, 0, 0, 639, 479, 15);
  bool ended = false;
  try {
    LoadPcx(m, files[0], top, left);
  } catch (const ProgramEnd&) {
    ended = true;
  }
  IndexedImage shot;
  shot.width = kScreenWidth;
  shot.height = kScreenHeight;
  shot.pixels.assign(m.screen.pixels.begin(), m.screen.pixels.end());
  shot.palette = GamePaletteRgb();
  // Saved before the failure checks that follow, so OUT can exist and show the game's message even
  // when the command fails.
  if (!WriteIndexedPng(files[1], shot, error))
    return Fail("cannot write " + files[1] + ": " + error);
  if (ended) return Fail("reading " + files[0] + " failed; the game would stop here");
  Bytes head;
  ReadFileBytes(files[0], head);
  // The size is tested first, so a file shorter than two bytes is refused without indexing head.
  if (head.size() < 2 || (head[0] != 10 && head[1] != 5)) {
    return Fail(files[0] +
                " is not a PCX of the kind the game draws (its message is on the screen)");
  }
  return 0;
}

}  // namespace zz::tool
