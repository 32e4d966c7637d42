// Small helpers for text read from files and command lines: blanks trimmed off the ends, and
// ASCII letters in one case (other bytes stay as they are, as the C locale has them).
#ifndef ZZ_PLATFORM_TEXT_H
#define ZZ_PLATFORM_TEXT_H

#include <string>
#include <string_view>

namespace zz {

// s without the blanks at its ends; the blanks are white space unless named.
inline std::string Trim(const std::string& s, std::string_view blanks = " \t\n\v\f\r") {
  const size_t begin = s.find_first_not_of(blanks);
  if (begin == std::string::npos) return "";
  const size_t end = s.find_last_not_of(blanks);
  return s.substr(begin, end - begin + 1);
}

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpper(std::string s) {
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

inline std::string AsciiLower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

}  // namespace zz

#endif  // ZZ_PLATFORM_TEXT_H
