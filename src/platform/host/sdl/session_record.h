// The window's session as a script for the headless runner (zigzaggo --record FILE): the seed
// the game took, the machine's conditions the runner has to be told, and every click, wheel turn
// and key at the moment the game took it. Played back by zigzaggo-script in the game's data
// folder, the session shows the same screens, so a fault seen in the window becomes a test.
#ifndef ZZ_PLATFORM_HOST_SDL_SESSION_RECORD_H
#define ZZ_PLATFORM_HOST_SDL_SESSION_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_interface.h"

namespace zz {

class SessionRecord {
 public:
  // A record for the file at `path`; an empty path records nothing.
  explicit SessionRecord(std::string path) : path_(std::move(path)) {}
  bool on() const { return !path_.empty(); }

  // A line before the first input ("seed 4711", "host env BLASTER A220 I7 D1").
  void Condition(const std::string& line);
  void Mouse(int64_t at_us, const MouseEvent& event);
  void Key(int64_t at_us, const std::string& key);

  // Writes the script, its last wait reaching `end_us`: false, with why, when it cannot be
  // written.
  bool Write(int64_t end_us, std::string& error) const;

  // The script's text for the moment `end_us`.
  std::string Text(int64_t end_us) const;

 private:
  struct Input {
    int64_t at_us;
    std::string line;
  };
  std::string path_;
  std::vector<std::string> conditions_;
  std::vector<Input> inputs_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SESSION_RECORD_H
