// The keys the hosts pass to the game, each with its code as the BIOS gives it (the character, or
// NUL and the scan code of an extended key) and its names: the runner's (a script's `key` line),
// the page's (the browser's key name) and the window's (SDL's key name). A key a host does not
// pass has no name there: the window types characters and the space from its text input and keeps
// F11 for fullscreen; the page types characters and the space from the key's own character.
#ifndef ZZ_PLATFORM_HOST_KEYS_H
#define ZZ_PLATFORM_HOST_KEYS_H

#include <string>

namespace zz {

// Added to the scan code of an extended key in `GameKey::code`.
inline constexpr int kExtendedKey = 0x100;

struct GameKey {
  const char* script_name;  // the runner's name (case ignored); "" for none
  const char* page_name;    // the browser's key name; "" when the page does not pass it
  const char* window_name;  // SDL's key name; "" when the window does not pass it
  int code;                 // the character, or kExtendedKey plus the scan code
};

inline constexpr GameKey kGameKeys[] = {
    {"enter", "Enter", "Return", '\r'},
    {"", "", "Keypad Enter", '\r'},
    {"esc", "Escape", "Escape", 0x1b},
    {"escape", "", "", 0x1b},
    {"backspace", "Backspace", "Backspace", '\b'},
    {"tab", "Tab", "Tab", '\t'},
    {"space", "", "", ' '},
    {"f1", "F1", "F1", kExtendedKey + 0x3b},
    {"f2", "F2", "F2", kExtendedKey + 0x3c},
    {"f3", "F3", "F3", kExtendedKey + 0x3d},
    {"f4", "F4", "F4", kExtendedKey + 0x3e},
    {"f5", "F5", "F5", kExtendedKey + 0x3f},
    {"f6", "F6", "F6", kExtendedKey + 0x40},
    {"f7", "F7", "F7", kExtendedKey + 0x41},
    {"f8", "F8", "F8", kExtendedKey + 0x42},
    {"f9", "F9", "F9", kExtendedKey + 0x43},
    {"f10", "F10", "F10", kExtendedKey + 0x44},
    {"f11", "", "", kExtendedKey + 0x85},
    {"f12", "", "F12", kExtendedKey + 0x86},
    {"up", "ArrowUp", "Up", kExtendedKey + 0x48},
    {"down", "ArrowDown", "Down", kExtendedKey + 0x50},
    {"left", "ArrowLeft", "Left", kExtendedKey + 0x4b},
    {"right", "ArrowRight", "Right", kExtendedKey + 0x4d},
    {"home", "Home", "Home", kExtendedKey + 0x47},
    {"end", "End", "End", kExtendedKey + 0x4f},
    {"pgup", "PageUp", "PageUp", kExtendedKey + 0x49},
    {"pgdn", "PageDown", "PageDown", kExtendedKey + 0x51},
    {"insert", "Insert", "Insert", kExtendedKey + 0x52},
    {"delete", "Delete", "Delete", kExtendedKey + 0x53},
};

// What the game reads for a key's code: the character, or NUL and the scan code.
inline std::string GameKeyText(int code) {
  if (code < kExtendedKey) return std::string(1, static_cast<char>(code));
  return std::string(1, '\0') + static_cast<char>(code - kExtendedKey);
}

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_KEYS_H
