// Joining the dots: clicks on the picture area, the hint, and the completion of a picture.
#ifndef ZZ_PLAY_PLAY_SCREEN_H
#define ZZ_PLAY_PLAY_SCREEN_H

namespace zz {

struct Game;

// A press in the picture area at (x, y): colours in while colouring, otherwise joins the due dot
// when it is hit and sounds the miss when not. The last join completes the picture at once.
void PictureClick(Game& g, int x, int y);
// The hint button: flashes the due dot ten times with its sound. Nothing without a picture in
// play.
void ShowNextDot(Game& g);

}  // namespace zz

#endif  // ZZ_PLAY_PLAY_SCREEN_H
