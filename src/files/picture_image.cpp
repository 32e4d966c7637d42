#include "files/picture_image.h"

#include "files/container.h"
#include "files/pcx.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace zz {

int UnpackAndDrawImage(Machine& m, const std::string& tempDir, const std::string& container_name,
                       int top, int left) {
  GameFile input;
  // Only read: the player's pictures and the shipped ones are never opened for writing.
  const int open_error = OpenGameFile(m, container_name, kOpenRead, input);
  // A missing container reads as an empty input, too short for a header; no file is made for it.
  if (open_error == kFileNotFound || open_error == kFilePathNotFound) return kContainerNotContainer;
  if (open_error != kFileOk) return open_error;

  // Deleted by its destructor on every way out, also when the program ends inside LoadPcx.
  TempFile temp;
  const int create_error = temp.Create(m, tempDir, "PICTURE.$$$");
  if (create_error != kFileOk) return create_error;

  const int status = DecompressContainer(m, input, temp.file());
  input.Close();
  temp.file().Close();
  if (status == kContainerOk) LoadPcx(m, temp.path(), top, left);
  temp.Remove();
  return status;
}

}  // namespace zz
