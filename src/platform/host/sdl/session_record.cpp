#include "platform/host/sdl/session_record.h"

#include <cstdio>

#include "platform/host/keys.h"

namespace zz {
namespace {

// A key as a script's `key` line names it: its name, or the character itself.
std::string KeyName(const std::string& key) {
  for (const GameKey& k : kGameKeys) {
    if (k.script_name[0] != '\0' && GameKeyText(k.code) == key) return k.script_name;
  }
  return key;
}

}  // namespace

void SessionRecord::Condition(const std::string& line) {
  if (on()) conditions_.push_back(line);
}

void SessionRecord::Mouse(int64_t at_us, const MouseEvent& event) {
  if (!on()) return;
  std::string line;
  switch (event.kind) {
    case MouseEvent::kPress:
      line = "press " + std::to_string(event.x) + " " + std::to_string(event.y) +
             (event.clicks >= 2 ? " double" : "");
      break;
    case MouseEvent::kRelease:
      line = "release " + std::to_string(event.x) + " " + std::to_string(event.y);
      break;
    case MouseEvent::kWheel:
      line = "wheel " + std::to_string(event.wheel_lines);
      break;
  }
  inputs_.push_back({at_us, line});
}

void SessionRecord::Key(int64_t at_us, const std::string& key) {
  if (on()) inputs_.push_back({at_us, "key " + KeyName(key)});
}

std::string SessionRecord::Text(int64_t end_us) const {
  std::string text = "# A session of the game's window, recorded for zigzaggo-script.\n";
  for (const std::string& line : conditions_) text += line + "\n";
  // Waits are whole milliseconds, each counted from the moment the last one reached, so that
  // they never drift from the recorded moments.
  int64_t at_ms = 0;
  const auto wait_until = [&](int64_t us) {
    const int64_t ms = us / 1000;
    if (ms > at_ms) {
      text += "wait " + std::to_string(ms - at_ms) + "\n";
      at_ms = ms;
    }
  };
  for (const Input& input : inputs_) {
    wait_until(input.at_us);
    text += input.line + "\n";
  }
  wait_until(end_us);
  return text;
}

bool SessionRecord::Write(int64_t end_us, std::string& error) const {
  if (!on()) return true;
  const std::string text = Text(end_us);
  // Written beside the file and then put in its place, so that a file of that name is only
  // ever replaced by a whole record.
  const std::string part = path_ + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + part;
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || std::rename(part.c_str(), path_.c_str()) != 0) {
    std::remove(part.c_str());
    error = "cannot write " + path_;
    return false;
  }
  return true;
}

}  // namespace zz
