// What the player downloads for a printed picture: the printer byte stream of one job turned
// into a file.
#ifndef ZZ_PLATFORM_HOST_WEB_PRINTOUT_H
#define ZZ_PLATFORM_HOST_WEB_PRINTOUT_H

#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct Printout {
  std::vector<uint8_t> bytes;
  std::string file_name;  // offered to the browser's download
  std::string mime_type;
};

// The download for the ESC/P bytes of one completed print job.
Printout PrintoutOfJob(const std::vector<uint8_t>& escp);

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_WEB_PRINTOUT_H
