// The unpack-and-draw step shared by the title, the start of a picture and its completion.
#ifndef ZZ_FILES_PICTURE_IMAGE_H
#define ZZ_FILES_PICTURE_IMAGE_H

#include <string>

namespace zz {

struct Machine;

// Unpacks the container `container_name` into a temporary "PICTURE.$$$" in tempDir and, when
// that gives status 0, draws it with LoadPcx at screen row `top` and byte column `left`. The
// temporary file is gone when this returns, on every path. Returns the container status: 0, or
// the number the caller shows in its alert (1011 when the container is missing; nothing is
// created in its place).
int UnpackAndDrawImage(Machine& m, const std::string& tempDir, const std::string& container_name,
                       int top, int left);

}  // namespace zz

#endif  // ZZ_FILES_PICTURE_IMAGE_H
