// Picture files (stem.DOT): the dots of a picture in joining order, four numbers a dot, and the
// start of a picture.
#ifndef ZZ_PLAY_PICTURE_FILE_H
#define ZZ_PLAY_PICTURE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/game.h"

namespace zz {

// The dots of a picture file's bytes, in file order: at most 99, and only whole dots.
std::vector<Dot> ReadPictureDots(const std::vector<uint8_t>& bytes);

// The name of a picture's image: the picture file's name without its last three characters,
// followed by suffix ("1" the start image, "2" the finished image).
std::string PictureImageName(const std::string& pictureName, const std::string& suffix);

// The alert of an image that cannot be unpacked: "Error" and the status, "opening picture!".
void ShowPictureError(Game& g, int status);

// Wipes the picture area, shows the start image, reads the picture file into the dot table,
// draws its dots and labels and puts the play at dot 1.
void StartPicture(Game& g, const std::string& pictureName);

}  // namespace zz

#endif  // ZZ_PLAY_PICTURE_FILE_H
