// The colouring book: the palette of fourteen colours under the finished picture, and flood
// fills of the clicked regions.
#ifndef ZZ_PLAY_COLOURING_H
#define ZZ_PLAY_COLOURING_H

namespace zz {

struct Game;

// Draws the palette with colour 1 chosen and sets colouringMode.
void EnterColouring(Game& g);
// A click on the picture while colouring: above the palette it fills the region with the chosen
// colour; on a swatch it chooses that colour.
void ColouringClick(Game& g, int x, int y);

}  // namespace zz

#endif  // ZZ_PLAY_COLOURING_H
