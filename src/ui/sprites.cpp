/*
 * Turns pictures typed as text, and digits typed as rows of bits, into the four-plane images a
 * SpriteBank holds, and loads the screen's 16 colours. ArtFits checks each text picture while the
 * program is being built, so the run-time code converts it without further tests. FillSpriteBank
 * passes the pictures to ImageOfArt, which asks ColourOf for each pixel's colour and sets its bits
 * in a BlankImage; the digits go through DigitImage, which copies their bits straight into the
 * planes. The images hold palette entry numbers, not actual colours, and ApplyPalette gives those
 * numbers their look. The two steps share no state, so either may run first.
 */
#include "ui/sprites.h"

#include <cstddef>

namespace zz {

namespace {

// The pictures are kept as text, one character a pixel; a character's place in this key is its
// colour: k black, b blue, g green, c cyan, r red, m magenta, n brown, . light grey (the face of
// the buttons), d dark grey, B light blue, G light green, C light cyan, R light red, M light
// magenta, y yellow, w white.
constexpr char kColourKey[] = "kbgcrmn.dBGCRMyw";

// Searches the key from the left and returns the matching place, 0 to 15. It is constexpr because
// ArtFits needs it during the build; ImageOfArt calls it again at run time.
constexpr int ColourOf(char key) {
  // The bound is 16 although the array has 17 characters, so the closing zero of the string is
  // never taken for a colour. Case matters: 'b' stops at 1, blue, while 'B' goes on to 9, light
  // blue.
  for (int colour = 0; colour < 16; ++colour)
    if (kColourKey[colour] == key) return colour;
  // ArtFits relies on -1 to reject a mistyped character. ImageOfArt does not test for it: with
  // every bit set, -1 would be drawn in all four planes, as colour 15.
  return -1;
}

// True when the text picture has `height` rows of `width` known colour keys each.
template <size_t N>
constexpr bool ArtFits(const char* const (&rows)[N], int width, int height) {
  // N is deduced from the array, so this compares the rows really typed with the height claimed.
  // It also catches a forgotten comma: C++ joins the two neighbouring strings into one, which
  // leaves the array a row short.
  if (N != static_cast<size_t>(height)) return false;
  for (const char* row : rows) {
    // Declared outside the inner loop because the count is still needed after it, for the width
    // test.
    int n = 0;
    for (; row[n] != '\0'; ++n)
      if (ColourOf(row[n]) < 0) return false;
    // Both short and long rows fail. Equal rows matter because ImageOfArt measures only the first
    // one and reads the same number of characters from all the others.
    if (n != width) return false;
  }
  return true;
}

// clang-format off
// New picture: a filing cabinet, its top drawer open on yellow, light red and light blue
// files, two closed drawers below with label holders and handles.
constexpr const char* kNewPictureArt[] = {
    ".......................",
    ".......................",
    ".....kkk....kkk........",
    "....kyyyk..kRRRk.......",
    "....kyyyykkkRRRRk......",
    "....kyyyyyykRRRRkkkk...",
    "....kyyyyyykRRRRkBBBk..",
    "....kyyyyyykRRRRkBBBBk.",
    "...kkyyyyyykRRRRkBBBBk.",
    "..kdkyyyyyykRRRRkBBBBk.",
    ".kddkyyyyyykRRRRkBBBBk.",
    ".kkkkkkkkkkkkkkkkkkkkk.",
    ".k...................k.",
    ".k.......wwwwww......k.",
    ".k.......wddddw......k.",
    ".k.......wwwwww......k.",
    ".k.......kk..kk......k.",
    ".k........kkkk.......k.",
    ".kkkkkkkkkkkkkkkkkkkkk.",
    "..k.................k..",
    "..k.................k..",
    "..k......wwwwww.....k..",
    "..k......wddddw.....k..",
    "..k......wwwwww.....k..",
    "..k......kk..kk.....k..",
    "..k.......kkkk......k..",
    "..k.................k..",
    "..kkkkkkkkkkkkkkkkkkk..",
    "..k.k.............k.k..",
    "..kkk.............kkk..",
    ".......................",
};

// Hint: a bold yellow question mark lit at the top left, shaded brown, with a shadow.
constexpr const char* kHintArt[] = {
    ".....................",
    ".....................",
    "......kkkkkkkkk......",
    "....kkwwwwwwwwwkk....",
    "...kwwyyyyyyyyywwk...",
    "..kwyyyyynnnyyyyywk..",
    "..kwyyyynkkkwyyyynkd.",
    "..kwyyynk.ddkwyyynkd.",
    "..kwyyynkd..kwyyynkd.",
    "...kwnnk.d..kwyyynkd.",
    "....kkk.d...kwyyynkd.",
    ".....ddd...kwyyyynkd.",
    "..........kwyyyynk.d.",
    ".........kwyyyynk.d..",
    "........kwyyyynk.d...",
    ".......kwyyyynk.d....",
    ".......kwyyynk.d.....",
    ".......kwyyynkd......",
    ".......kwyyynkd......",
    ".......kwnnnnkd......",
    "........kkkkk.d......",
    ".........kkkdd.......",
    "........kwwwk........",
    ".......kwyyywk.......",
    ".......kwyyynkd......",
    ".......kwyyynkd......",
    "........kwnnk.d......",
    ".........kkk.d.......",
    "..........ddd........",
    ".....................",
    ".....................",
    ".....................",
};

// Print: a printer with a written sheet standing out of the top and a row of lights.
constexpr const char* kPrintArt[] = {
    "................................",
    "..........kkkkkkkkkkkk..........",
    "..........kwwwwwwwwwwk..........",
    "..........kwkkkkwkkkwk..........",
    "..........kwwwwwwwwwwk..........",
    "..........kwkkwkkkkwwk..........",
    "..........kwwwwwwwwwwk..........",
    "..........kwkkkwkkwkwk..........",
    "......kkkkkwwwwwwwwwwkkkkk......",
    ".....kCCCCkwkkkkkwwwwkCCCCk.....",
    "....kCcccckwwwwwwwwwwkccccck....",
    "...kCcccccckkkkkkkkkkccccccck...",
    "..kCccccccccccccccccccccccccck..",
    "..kkk.....................kkk...",
    ".kCCCCCCCCCCCCCCCCCCCCCCCCCCCCk.",
    ".kCccccccccccccccccccccccccccck.",
    ".kCcccccccccccccccRRcyycRRcyyck.",
    ".kCcccccccccccccccRRcyycRRcyyck.",
    ".kCccccccccccccccccccccccccccck.",
    ".kCcckkkkkkkkkkkkkkkkkkkkkkccck.",
    ".kCcckddddddddddddddddddddkccck.",
    ".kCcckkkkkkkkkkkkkkkkkkkkkkccck.",
    ".kCccccccccccccccccccccccccccck.",
    "..kkk.....................kkk...",
    "..kkk......................kkk..",
    "................................",
};

// Number labels: 2 above, 1 and 3 below, white outlined in light red, light blue and green.
constexpr const char* kNumbersArt[] = {
    "...........................",
    "..........RRRRRRR..........",
    ".........RwwwwwwwR.........",
    "........RwwwwwwwwwR........",
    "........RwwwRRRwwwR........",
    ".........RRR..RwwwR........",
    ".............RwwwwR........",
    "............RwwwwR.........",
    "...........RwwwwR..........",
    "..........RwwwwR...........",
    ".........RwwwwR............",
    "........RwwwwRRRRR.........",
    "........RwwwwwwwwwR........",
    "........RwwwwwwwwwR........",
    ".........RRRRRRRRR.........",
    "...........................",
    "...........................",
    "...........................",
    ".....BBB........gggggggg...",
    "....BwwwB......gwwwwwwwwg..",
    "...BwwwwB......gwwwwwwwwwg.",
    "..BwwwwwB.......ggggggwwwg.",
    ".BwwwwwwB............gwwwg.",
    "..BBBwwwB.........ggggwwwg.",
    "....BwwwB........gwwwwwwg..",
    "....BwwwB........gwwwwwwg..",
    "....BwwwB.........ggggwwwg.",
    "....BwwwB............gwwwg.",
    "..BBBwwwBBB.....ggggggwwwg.",
    ".BwwwwwwwwwB...gwwwwwwwwwg.",
    ".BwwwwwwwwwB...gwwwwwwwwg..",
    "..BBBBBBBBB.....gggggggg...",
    "...........................",
    "...........................",
};

// Letter labels: B above, A and C below, outlined as the digits of the number icon.
constexpr const char* kLettersArt[] = {
    "................................",
    "...........RRRRRRRR.............",
    "..........RwwwwwwwwR............",
    "..........RwwwwwwwwwR...........",
    "..........RwwwRRRwwwR...........",
    "..........RwwwR.RwwwR...........",
    "..........RwwwRRwwwR............",
    "..........RwwwwwwwwR............",
    "..........RwwwwwwwwwR...........",
    "..........RwwwRRRRwwwR..........",
    "..........RwwwR..RwwwR..........",
    "..........RwwwRRRRwwwR..........",
    "..........RwwwwwwwwwwR..........",
    "..........RwwwwwwwwwR...........",
    "...........RRRRRRRRR............",
    "................................",
    "................................",
    "................................",
    "......BBBB...........ggggggg....",
    ".....BwwwwB.........gwwwwwwwg...",
    "....BwwwwwwB.......gwwwwwwwwwg..",
    "....BwwBBwwB......gwwwwggggwwg..",
    "...BwwwBBwwwB.....gwwwg....gg...",
    "...BwwwBBwwwB.....gwwwg.........",
    "...BwwwBBwwwB.....gwwwg.........",
    "..BwwwBBBBwwwB....gwwwg.........",
    "..BwwwwwwwwwwB....gwwwg.........",
    "..BwwwwwwwwwwB....gwwwg....gg...",
    "..BwwwBBBBwwwB....gwwwwggggwwg..",
    "..BwwwB..BwwwB.....gwwwwwwwwwg..",
    "..BwwwB..BwwwB......gwwwwwwwg...",
    "...BBB....BBB........ggggggg....",
    "................................",
    "................................",
};

// Quit: a stop sign, a light red octagon with a white rim and the word STOP.
constexpr const char* kQuitArt[] = {
    "...................................",
    "...........kkkkkkkkkkkkk...........",
    "..........kkwwwwwwwwwwwkk..........",
    ".........kkwwwwwwwwwwwwwkk.........",
    "........kkwwwRRRRRRRRRwwwkk........",
    ".......kkwwwRRRRRRRRRRRwwwkk.......",
    "......kkwwwRRRRRRRRRRRRRwwwkk......",
    ".....kkwwwRRRRRRRRRRRRRRRwwwkk.....",
    "....kkwwwRRRRRRRRRRRRRRRRRwwwkk....",
    "...kkwwwRRRRRRRRRRRRRRRRRRRwwwkk...",
    "..kkwwwRRRRRRRRRRRRRRRRRRRRRwwwkk..",
    ".kkwwwRRRRRRRRRRRRRRRRRRRRRRRwwwkk.",
    ".kwwwRRRRRRRRRRRRRRRRRRRRRRRRRwwwk.",
    ".kwwRRRRRRRRRRRRRRRRRRRRRRRRRRRwwk.",
    ".kwwRRwwwwwRwwwwwRwwwwwRwwwwRRRwwk.",
    ".kwwRRwwRRRRwwwwwRwwRwwRwwRwwRRwwk.",
    ".kwwRRwwRRRRRwwwRRwwRwwRwwRwwRRwwk.",
    ".kwwRRwwwwwRRwwwRRwwRwwRwwwwRRRwwk.",
    ".kwwRRRRRwwRRwwwRRwwRwwRwwRRRRRwwk.",
    ".kwwRRRRRwwRRwwwRRwwRwwRwwRRRRRwwk.",
    ".kwwRRwwwwwRRwwwRRwwwwwRwwRRRRRwwk.",
    ".kwwRRRRRRRRRRRRRRRRRRRRRRRRRRRwwk.",
    ".kwwwRRRRRRRRRRRRRRRRRRRRRRRRRwwwk.",
    ".kkwwwRRRRRRRRRRRRRRRRRRRRRRRwwwkk.",
    "..kkwwwRRRRRRRRRRRRRRRRRRRRRwwwkk..",
    "...kkwwwRRRRRRRRRRRRRRRRRRRwwwkk...",
    "....kkwwwRRRRRRRRRRRRRRRRRwwwkk....",
    ".....kkwwwRRRRRRRRRRRRRRRwwwkk.....",
    "......kkwwwRRRRRRRRRRRRRwwwkk......",
    ".......kkwwwRRRRRRRRRRRwwwkk.......",
    "........kkwwwRRRRRRRRRwwwkk........",
    ".........kkwwwwwwwwwwwwwkk.........",
    "..........kkwwwwwwwwwwwkk..........",
    "...........kkkkkkkkkkkkk...........",
    "...................................",
};

// The alert box's exclamation mark.
constexpr const char* kAlertArt[] = {
    ".......",
    ".......",
    "..kkk..",
    ".kwwMk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    ".kwMmk.",
    "..kMk..",
    "..kmk..",
    "...k...",
    ".......",
    "..kkk..",
    ".kwMmk.",
    ".kwMmk.",
    ".kMmmk.",
    "..kkk..",
    ".......",
    ".......",
    ".......",
};

// The walking child of the wipe, four frames of one stride to the right, on white.
constexpr const char* kFigureArt1[] = {
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwkkkkkwwwwwwww",
    "wwwwwwwwwknnnnnkwwwwwww",
    "wwwwwwwwknnnnnnnkwwwwww",
    "wwwwwwwknnnnnnnnnkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRkRRkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRRkRkwwwww",
    "wwwwwwwwknRRRRRRkwwwwww",
    "wwwwwwwwkkRRRRRkwwwwwww",
    "wwwwwwwwkykkkkkwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkyykyykwwwwwwww",
    "wwwwwwwkyykkyykkwwwwwww",
    "wwwwwwwkyykyyykykkkwwww",
    "wwwwwwkyykyyyykyyykkkww",
    "wwwwwwkyykyyyykkykRRkww",
    "wwwwwkyykyyyyykwkkkRkww",
    "wwwwwkkkkkkkkkkwwwkkwww",
    "wwwwwkRRkkBBBkkwwwwwwww",
    "wwwwwkRkkBkkkBkwwwwwwww",
    "wwwwwwkkkkkBkkkwwwwwwww",
    "wwwwwwwwkkBBBkkwwwwwwww",
    "wwwwwwwwkkkBBkkwwwwwwww",
    "wwwwwwwwkkkBBBkwwwwwwww",
    "wwwwwwwwkBkBBBkwwwwwwww",
    "wwwwwwwkBBBkBBBkwwwwwww",
    "wwwwwwwkBBBkBBBkwwwwwww",
    "wwwwwwkBBBkwkBBBkwwwwww",
    "wwwwwkBBBBkwkBBBkwwwwww",
    "wwwwkkBBBkwwwkBBkwwwwww",
    "wwwkkBBBkwwwwkBBkwwwwww",
    "wwwkBBBkkwwwwkBBBkwwwww",
    "wwkBBBBkwwwwwkBBBkwwwww",
    "wkkkkkkwwwwwwkBBBkwwwww",
    "wk.....kwwwwwkBBBkwwwww",
    "wk...yykwwwwwkkkkkkkwww",
    "wkkkkkkwwwwwwk...yykwww",
    "wwwwwwwwwwwwwkk....kwww",
    "wwwwwwwwwwwwwwkkkkkwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
};
// Second frame: the legs pass each other, and the standing leg hides part of the raised foot. The
// head keeps the same rows and columns in all four frames, and the lowest shoe line is always row
// 41 counted from 0, so frames drawn at one height neither bob nor slide off the ground.
constexpr const char* kFigureArt2[] = {
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwkkkkkwwwwwwww",
    "wwwwwwwwwknnnnnkwwwwwww",
    "wwwwwwwwknnnnnnnkwwwwww",
    "wwwwwwwknnnnnnnnnkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRkRRkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRRkRkwwwww",
    "wwwwwwwwknRRRRRRkwwwwww",
    "wwwwwwwwkkRRRRRkwwwwwww",
    "wwwwwwwwkykkkkkwwwwwwww",
    "wwwwwwwwkykykykwwwwwwww",
    "wwwwwwwwkykykykwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkkyykykwwwwwwww",
    "wwwwwwwwkkyykkkwwwwwwww",
    "wwwwwwwwkykyykkkwwwwwww",
    "wwwwwwwwkkkyykkkkwwwwww",
    "wwwwwwwwkkBkkRkRkwwwwww",
    "wwwwwwwwkBkkkRRkkwwwwww",
    "wwwwwwwwkkkBkkkkwwwwwww",
    "wwwwwwwwkkBBBkkwwwwwwww",
    "wwwwwwwwkkBBBkkwwwwwwww",
    "wwwwwwwwwkBBBkkwwwwwwww",
    "wwwwwwwwwkBBBkkwwwwwwww",
    "wwwwwwwwwkBBBkBkwwwwwww",
    "wwwwwwwwwkBBBkBkwwwwwww",
    "wwwwwwwwwkBBBkBBkwwwwww",
    "wwwwwwwwwkBBBkBBkwwwwww",
    "wwwwwwwwwkBBBkBkkwwwwww",
    "wwwwwwwwkkBBBkkkwwwwwww",
    "wwwwwwwkkkBBBkwwwwwwwww",
    "wwwwwwwkkkBBkkwwwwwwwww",
    "wwwwwwk..kBBkwwwwwwwwww",
    "wwwwwwk..kBBkwwwwwwwwww",
    "wwwwwwwkkkBBkwwwwwwwwww",
    "wwwwwwwwkkkkkkkwwwwwwww",
    "wwwwwwwwk...yykwwwwwwww",
    "wwwwwwwwkkkkkkkwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
};
// Third frame: the legs are apart again. Rows 0 to 11 and rows 28 to 43 equal those of the first
// frame; only the arms, shirt and hips between them differ. A change to the head or the parted
// legs in one of the two frames therefore has to be made in the other as well.
constexpr const char* kFigureArt3[] = {
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwkkkkkwwwwwwww",
    "wwwwwwwwwknnnnnkwwwwwww",
    "wwwwwwwwknnnnnnnkwwwwww",
    "wwwwwwwknnnnnnnnnkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRkRRkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRRkRkwwwww",
    "wwwwwwwwknRRRRRRkwwwwww",
    "wwwwwwwwkkRRRRRkwwwwwww",
    "wwwwwwwwkykkkkkwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkyykyykwwwwwwww",
    "wwwwwwwkkyykkyykwwwwwww",
    "wwwwwwwkkyyykyyykkkwwww",
    "wwwwwwkykyyyykyyyykkkww",
    "wwwwwwkykyyyykkkykRRkww",
    "wwwwwkyykyyyyykwkkkRkww",
    "wwwwwkkkkkkkkkkwwwkkwww",
    "wwwwwkRRkkBBBkkwwwwwwww",
    "wwwwwkRkkBkkkBkwwwwwwww",
    "wwwwwwkkkkkBkkkwwwwwwww",
    "wwwwwwwwkkBBBkkwwwwwwww",
    "wwwwwwwwkkBBkkkwwwwwwww",
    "wwwwwwwwkBBBkkkwwwwwwww",
    "wwwwwwwwkBBBkBkwwwwwwww",
    "wwwwwwwkBBBkBBBkwwwwwww",
    "wwwwwwwkBBBkBBBkwwwwwww",
    "wwwwwwkBBBkwkBBBkwwwwww",
    "wwwwwkBBBBkwkBBBkwwwwww",
    "wwwwkkBBBkwwwkBBkwwwwww",
    "wwwkkBBBkwwwwkBBkwwwwww",
    "wwwkBBBkkwwwwkBBBkwwwww",
    "wwkBBBBkwwwwwkBBBkwwwww",
    "wkkkkkkwwwwwwkBBBkwwwww",
    "wk.....kwwwwwkBBBkwwwww",
    "wk...yykwwwwwkkkkkkkwww",
    "wkkkkkkwwwwwwk...yykwww",
    "wwwwwwwwwwwwwkk....kwww",
    "wwwwwwwwwwwwwwkkkkkwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
};
// Fourth frame: the legs pass again, but here the raised foot is drawn whole, yellow toe included,
// in front of the standing leg. That sets it apart from the second frame and makes the other leg
// appear to swing through.
constexpr const char* kFigureArt4[] = {
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwkkkkkwwwwwwww",
    "wwwwwwwwwknnnnnkwwwwwww",
    "wwwwwwwwknnnnnnnkwwwwww",
    "wwwwwwwknnnnnnnnnkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRkRRkwwwww",
    "wwwwwwwknnnnRRRRRkwwwww",
    "wwwwwwwknnnnRRRkRkwwwww",
    "wwwwwwwwknRRRRRRkwwwwww",
    "wwwwwwwwkkRRRRRkwwwwwww",
    "wwwwwwwwkykkkkkwwwwwwww",
    "wwwwwwwwkykykykwwwwwwww",
    "wwwwwwwwkykykykwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkykyykkwwwwwwww",
    "wwwwwwwwkykyyykwwwwwwww",
    "wwwwwwwwkyykyykkwwwwwww",
    "wwwwwwwwkkkkkykkkwwwwww",
    "wwwwwwwwkkBBkkRRkwwwwww",
    "wwwwwwwwkBkkkkRRkwwwwww",
    "wwwwwwwwkkkBkkkkwwwwwww",
    "wwwwwwwwkkBBBkkwwwwwwww",
    "wwwwwwwwkkkBBkkwwwwwwww",
    "wwwwwwwwwkkBBBkwwwwwwww",
    "wwwwwwwwwkkBBBkwwwwwwww",
    "wwwwwwwwwkBkBBBkwwwwwww",
    "wwwwwwwwwkBkBBBkwwwwwww",
    "wwwwwwwwwkBBkBBBkwwwwww",
    "wwwwwwwwwkBkBBBBkwwwwww",
    "wwwwwwwwwkkBBBBkkwwwwww",
    "wwwwwwwwkkBBBBkkwwwwwww",
    "wwwwwwwkkBBBBkwwwwwwwww",
    "wwwwwwwkkkkkkkwwwwwwwww",
    "wwwwwwk.....kwwwwwwwwww",
    "wwwwwwk...yykwwwwwwwwww",
    "wwwwwwwkkkkkkwwwwwwwwww",
    "wwwwwwwwkkkkkkkwwwwwwww",
    "wwwwwwwwk...yykwwwwwwww",
    "wwwwwwwwkkkkkkkwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwww",
};
// clang-format on

static_assert(ArtFits(kNewPictureArt, 23, 31));
// These checks cost nothing at run time; a wrong size or an unknown colour key stops the build.
// When a picture is resized, its numbers here must change with it, and so should the size noted
// beside its field in SpriteBank.
static_assert(ArtFits(kHintArt, 21, 32));
// A width of 32 fills exactly 4 bytes per plane row, so this picture has no spare bits at the
// right edge.
static_assert(ArtFits(kPrintArt, 32, 26));
// The numbers and letters icons share a height of 34 but not a width. Both still need 4 bytes per
// plane row, as 27 rounds up to 32, so both images take 4 + 4 x 4 x 34 = 548 bytes.
static_assert(ArtFits(kNumbersArt, 27, 34));
static_assert(ArtFits(kLettersArt, 32, 34));
static_assert(ArtFits(kQuitArt, 35, 35));
static_assert(ArtFits(kAlertArt, 7, 32));
// The four frames are checked against the shared constants, not plain numbers, so no frame can
// differ in size from its neighbours or from what users of kFigureWidth and kFigureHeight expect.
static_assert(ArtFits(kFigureArt1, kFigureWidth, kFigureHeight));
static_assert(ArtFits(kFigureArt2, kFigureWidth, kFigureHeight));
static_assert(ArtFits(kFigureArt3, kFigureWidth, kFigureHeight));
static_assert(ArtFits(kFigureArt4, kFigureWidth, kFigureHeight));

// Rows of the digits 0 to 9, top to bottom: a 1 bit is white, a 0 bit black, leftmost first.
constexpr uint8_t kDigitRows[10][kDigitHeight] = {
    {0xC3, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0xC3},
    {0xF3, 0xC3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3},
    {0xC3, 0x99, 0x99, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x9F, 0x81},
    {0xC3, 0x99, 0xF9, 0xF9, 0xE3, 0xF9, 0xF9, 0xF9, 0x99, 0xC3},
    {0xF9, 0xF1, 0xE1, 0xE1, 0xC9, 0xC9, 0x99, 0x81, 0xF9, 0xF9},
    {0x81, 0x9F, 0x9F, 0x9F, 0x83, 0x99, 0xF9, 0xF9, 0x99, 0xC3},
    {0xC3, 0x99, 0x9F, 0x9F, 0x83, 0x99, 0x99, 0x99, 0x99, 0xC3},
    {0x81, 0xF9, 0xF3, 0xF3, 0xE7, 0xE7, 0xE7, 0xCF, 0xCF, 0xCF},
    {0xC3, 0x99, 0x99, 0x99, 0xC3, 0x99, 0x99, 0x99, 0x99, 0xC3},
    {0xC3, 0x99, 0x99, 0x99, 0x99, 0xC1, 0xF9, 0xF9, 0x99, 0xC3},
};

// The width and height words (little-endian) of a stored image, its rows still blank.
StoredImage BlankImage(int width, int height) {
  // Bytes for one plane of one row, rounded up to whole bytes: width 8 gives 1, 23 gives 3 and 35
  // gives 5.
  const size_t bytes = static_cast<size_t>((width + 7) / 8);
  // Four header bytes, then four planes for each row. A 23 x 31 picture takes 4 + 4 x 3 x 31 = 376
  // bytes. The zero fill matters: it makes every pixel colour 0, so callers need only set bits,
  // and the spare bits at the end of a row stay 0.
  StoredImage image(4 + 4 * bytes * static_cast<size_t>(height), 0);
  // The header holds the width in pixels, not bytes, so the 23 of a 23-wide picture is kept
  // although its rows have room for 24. Low byte first: 23 is stored as 23, 0.
  image[0] = static_cast<uint8_t>(width & 0xFF);
  image[1] = static_cast<uint8_t>(width >> 8);
  image[2] = static_cast<uint8_t>(height & 0xFF);
  image[3] = static_cast<uint8_t>(height >> 8);
  return image;
}

// A text picture as a stored image: each row as the plane blocks 3, 2, 1, 0.
template <size_t N>
StoredImage ImageOfArt(const char* const (&rows)[N]) {
  // The width comes from the first row alone; ArtFits has already proved that the other rows match
  // it.
  int width = 0;
  while (rows[0][width] != '\0') ++width;
  const int height = static_cast<int>(N);
  // Must round exactly as BlankImage does, since the offsets below are steps through the buffer
  // that BlankImage sized.
  const size_t bytes = static_cast<size_t>((width + 7) / 8);
  StoredImage image = BlankImage(width, height);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // No test for -1 is needed here, because every picture passed to this function has been
      // through ArtFits.
      const int colour = ColourOf(rows[r][c]);
      // Block 0 takes the colour's highest bit, worth 8, and block 3 the lowest. Light red, 12 or
      // binary 1100, sets its bit in blocks 0 and 1 and leaves blocks 2 and 3 alone.
      for (int block = 0; block < 4; ++block) {
        // A clear bit needs no write because the image starts out all zero; black pixels are
        // skipped in all four blocks.
        if (((colour >> (3 - block)) & 1) == 0) continue;
        // Skips the header, the earlier rows and the earlier blocks, then finds the pixel's byte;
        // the leftmost pixel is the top bit. In a 23-wide picture, row 1, column 9, block 1 is
        // byte 4 + (1 x 4 + 1) x 3 + 1 = 20, with mask 0x80 >> 1 = 0x40. The or keeps the bits
        // already set for the other pixels in that byte.
        image[4 + (static_cast<size_t>(r) * 4 + static_cast<size_t>(block)) * bytes +
              static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
      }
    }
  }
  return image;
}

// Builds one digit from its row of kDigitRows, going round the text pictures and ColourOf. The
// digit must be 0 to 9, as it indexes the table unchecked.
StoredImage DigitImage(int digit) {
  StoredImage image = BlankImage(kDigitWidth, kDigitHeight);
  // The same byte goes into all four planes, so a pixel is either 15, white, or 0, black. Drawn in
  // and mode, 15 leaves what is beneath unchanged and 0 blackens it, so only the digit's strokes
  // show. The top row of 0, 0xC3 or 11000011, gives two white pixels, four black and two white.
  // The index has no factor for bytes per row because a digit is 8 pixels wide, one byte; a wider
  // digit would need one.
  for (int r = 0; r < kDigitHeight; ++r)
    for (int block = 0; block < 4; ++block)
      image[4 + static_cast<size_t>(r * 4 + block)] = kDigitRows[digit][r];
  return image;
}

}  // namespace

// Each field is assigned a newly built image, so a second call replaces the pictures with equal
// ones instead of adding to them.
void FillSpriteBank(SpriteBank& bank) {
  bank.iconNewPicture = ImageOfArt(kNewPictureArt);
  bank.iconHint = ImageOfArt(kHintArt);
  bank.iconPrint = ImageOfArt(kPrintArt);
  bank.iconNumbers = ImageOfArt(kNumbersArt);
  bank.iconLetters = ImageOfArt(kLettersArt);
  bank.iconQuit = ImageOfArt(kQuitArt);
  bank.iconAlert = ImageOfArt(kAlertArt);
  // The slot number is the digit's value, so a number can be drawn by using each of its decimal
  // digits directly as an index.
  for (int digit = 0; digit < 10; ++digit) bank.digitImages[digit] = DigitImage(digit);
  // Slots 0 to 3 take the frames in walking order: legs apart, passing, apart, passing. Swapping
  // neighbouring slots would put the two parted or the two passing poses side by side and break
  // the stride.
  bank.walkingFigure[0] = ImageOfArt(kFigureArt1);
  bank.walkingFigure[1] = ImageOfArt(kFigureArt2);
  bank.walkingFigure[2] = ImageOfArt(kFigureArt3);
  bank.walkingFigure[3] = ImageOfArt(kFigureArt4);
}

// Gives the colour numbers in the images their intended look. Since the images hold only entry
// numbers, changing kPaletteValues needs no rebuilding of the bank.
void ApplyPalette(Machine& m) {
  // The entry number and the EGA value part company at 6, which gets 20, and from 8 up, where
  // entry 8 gets 56 and entry 15 gets 63. A key such as 'n' therefore stands for entry 6 and
  // reaches brown only through this table.
  for (int entry = 0; entry < 16; ++entry) SetPaletteEntry(m, entry, kPaletteValues[entry]);
}

}  // namespace zz
