#include "platform/filesearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_set>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zz {
namespace {

constexpr size_t kAttributeOffset = 21;
constexpr size_t kTimeOffset = 22;
constexpr size_t kDateOffset = 24;
constexpr size_t kSizeOffset = 26;
constexpr size_t kNameOffset = 30;
constexpr size_t kFindDataEnd = 43;                             // 13 bytes of name at 30
constexpr size_t kEntrySize = kFindDataEnd - kAttributeOffset;  // what one pending entry holds
constexpr size_t kPatternLimit = 79;

constexpr int kResultFileNotFound = 2;
constexpr int kResultNoMoreFiles = 18;

constexpr int kAttributeReadOnly = 0x01;
constexpr int kAttributeDirectory = 0x10;
constexpr int kAttributeArchive = 0x20;

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool IsDeviceName(const std::string& upper_base) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* device : kDevices) {
    if (upper_base == device) return true;
  }
  return false;
}

// The 11-character form DOS compares: name padded to 8, extension padded to 3, "*" turned into
// "?" up to the end of its part, letters in upper case.
using FcbName = std::array<char, 11>;

FcbName ToFcb(const std::string& text) {
  FcbName fcb;
  fcb.fill(' ');
  size_t i = 0;
  size_t pos = 0;
  while (i < text.size() && text[i] != '.') {
    const char c = text[i++];
    if (pos >= 8) continue;
    if (c == '*') {
      while (pos < 8) fcb[pos++] = '?';
    } else {
      fcb[pos++] = AsciiUpper(c);
    }
  }
  if (i < text.size()) {
    ++i;  // the dot
    pos = 8;
    while (i < text.size() && text[i] != '.') {
      const char c = text[i++];
      if (pos >= 11) continue;
      if (c == '*') {
        while (pos < 11) fcb[pos++] = '?';
      } else {
        fcb[pos++] = AsciiUpper(c);
      }
    }
  }
  return fcb;
}

// Base up to 8 characters and extension up to 3, at most one dot.
bool HasShortShape(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  if (name.find('.', dot + 1) != std::string::npos) return false;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3;
}

unsigned GetWord(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Date and time words of a modification time in local time, kept within what DOS can hold.
void DosDateTime(time_t when, unsigned& date, unsigned& time) {
  struct tm t {};
  if (::localtime_r(&when, &t) == nullptr || t.tm_year + 1900 < 1980) {
    date = (1 << 5) | 1;  // 01-01-1980 00:00:00
    time = 0;
    return;
  }
  if (t.tm_year + 1900 > 2107) {
    date = (127u << 9) | (12 << 5) | 31;  // 12-31-2107 23:59:58
    time = (23u << 11) | (59 << 5) | 29;
    return;
  }
  date = (static_cast<unsigned>(t.tm_year + 1900 - 1980) << 9) |
         (static_cast<unsigned>(t.tm_mon + 1) << 5) | static_cast<unsigned>(t.tm_mday);
  const int seconds = std::min(t.tm_sec, 59);  // a leap second is shown as 58
  time = (static_cast<unsigned>(t.tm_hour) << 11) | (static_cast<unsigned>(t.tm_min) << 5) |
         static_cast<unsigned>(seconds / 2);
}

// One pending entry: the find data from the attribute byte on.
std::string MakeEntry(const std::string& upper_name, const struct stat& st, int attribute) {
  std::string entry(kEntrySize, '\0');
  entry[0] = static_cast<char>(attribute);
  unsigned date = 0;
  unsigned time = 0;
  DosDateTime(st.st_mtime, date, time);
  WriteLe(entry, kTimeOffset - kAttributeOffset, time, 2);
  WriteLe(entry, kDateOffset - kAttributeOffset, date, 2);
  const uint64_t size =
      std::min<uint64_t>(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) {
    entry[kSizeOffset - kAttributeOffset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  std::copy(upper_name.begin(), upper_name.end(), entry.begin() + (kNameOffset - kAttributeOffset));
  return entry;
}

// A pending entry that stands for a read error met after the entries before it.
std::string MakeErrorEntry(int result) {
  return std::string(1, static_cast<char>(result));
}

// Takes the next pending entry into the record.
void TakeNext(SearchRecord& record, int& result) {
  if (record.pending.empty()) {
    result = kResultNoMoreFiles;
    return;
  }
  std::string entry = std::move(record.pending.back());
  record.pending.pop_back();
  if (entry.size() != kEntrySize) {
    result = static_cast<unsigned char>(entry[0]);
    record.pending.clear();
    return;
  }
  if (record.data.size() < kFindDataEnd) record.data.resize(kFindDataEnd, ' ');
  std::copy(entry.begin(), entry.end(), record.data.begin() + kAttributeOffset);
  result = 0;
}

}  // namespace

bool IsDosFileName(const std::string& name) {
  if (!HasShortShape(name)) return false;
  for (char c : name) {
    if (c != '.' && !IsDosNameChar(c)) return false;
  }
  const size_t dot = name.find('.');
  if (dot != std::string::npos && dot + 1 == name.size()) return false;  // a trailing dot
  return !IsDeviceName(AsciiUpper(name.substr(0, dot)));
}

bool MatchesDosPattern(const std::string& name, const std::string& pattern) {
  if (!HasShortShape(name) || pattern.empty()) return false;
  const FcbName want = ToFcb(pattern);
  const FcbName have = ToFcb(name);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

int SearchResultFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
      return 5;  // access denied
    case ENOMEM:
      return 8;  // insufficient memory
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 19 + 2;  // critical error: drive not ready
    default:
      return 19 + 12;  // critical error: general failure
  }
}

namespace {

// Adds the entries of dir that match name_pattern to found, skipping names already seen; for
// the player's own folder (`players`) only the files it may provide. Returns 0, or the errno of
// a failed open (nothing added) or read (the entries before it kept).
int ScanDirectory(const std::string& dir, const std::string& name_pattern, int attribute,
                  bool players, std::vector<std::string>& found,
                  std::unordered_set<std::string>& seen, bool& opened) {
  DIR* d = ::opendir(dir.c_str());
  opened = d != nullptr;
  if (d == nullptr) return errno;
  const int dir_fd = ::dirfd(d);
  int read_error = 0;
  if (!name_pattern.empty()) {
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(d);
      if (entry == nullptr) {
        read_error = errno;
        break;
      }
      const std::string name = entry->d_name;
      // Names a DOS directory could not hold cannot be shown or opened by the game.
      if (!IsDosFileName(name)) continue;
      std::string upper = AsciiUpper(name);
      if (!MatchesDosPattern(upper, name_pattern)) continue;
      if (players && !PlayerMayProvide(upper)) continue;
      // Two names that differ only in letter case would be one name on DOS: the first counts.
      if (!seen.insert(upper).second) continue;
      struct stat st;
      if (::fstatat(dir_fd, name.c_str(), &st, 0) != 0) continue;
      int attr;
      if (S_ISREG(st.st_mode)) {
        attr = kAttributeArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttributeReadOnly);
      } else if (S_ISDIR(st.st_mode) && (attribute & kAttributeDirectory)) {
        attr = kAttributeDirectory;
      } else {
        continue;  // directories unless asked for, pipes, devices, sockets
      }
      found.push_back(MakeEntry(upper, st, attr));
    }
  }
  ::closedir(d);
  return read_error;
}

}  // namespace

void FindFirst(Machine& m, SearchRecord& record, const std::string& pattern, int attribute,
               int& result) {
  record.pending.clear();
  std::string cut = pattern.substr(0, pattern.find('\0'));
  if (cut.size() > kPatternLimit) cut.resize(kPatternLimit);
  if (cut.empty()) {
    result = kResultFileNotFound;
    return;
  }
  const size_t slash = cut.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : cut.substr(0, slash + 1);
  const std::string name_pattern = slash == std::string::npos ? cut : cut.substr(slash + 1);

  std::vector<std::string> found;
  std::unordered_set<std::string> seen;
  // A search of the current directory takes in the player's own folder first: its pictures and
  // tunes join the shipped ones, and a name in both is listed once, as the player's.
  const std::string player_dir = slash == std::string::npos ? m.host.PlayerDir() : "";
  if (!player_dir.empty()) {
    bool opened = false;
    // A missing or unreadable folder of the player's adds nothing and is no error.
    ScanDirectory(player_dir, name_pattern, attribute, true, found, seen, opened);
    // The player's own come in the order of their names, whatever order their folder keeps;
    // the shipped ones after them keep the directory's order.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return a.compare(kNameOffset - kAttributeOffset, std::string::npos, b,
                       kNameOffset - kAttributeOffset, std::string::npos) < 0;
    });
  }
  bool opened = false;
  const int read_error = ScanDirectory(dir, name_pattern, attribute, false, found, seen, opened);
  if (!opened && found.empty()) {
    result = SearchResultFromErrno(read_error);
    return;
  }
  if (opened && read_error != 0) found.push_back(MakeErrorEntry(SearchResultFromErrno(read_error)));
  if (found.empty()) {
    result = kResultFileNotFound;
    return;
  }
  std::reverse(found.begin(), found.end());
  record.pending = std::move(found);
  TakeNext(record, result);
}

void FindNext(Machine&, SearchRecord& record, int& result) {
  TakeNext(record, result);
}

std::string FoundName(const SearchRecord& record) {
  if (record.data.size() <= kNameOffset) return "";
  const size_t end = record.data.find('\0', kNameOffset);
  return record.data.substr(kNameOffset,
                            end == std::string::npos ? std::string::npos : end - kNameOffset);
}

int FoundAttribute(const SearchRecord& record) {
  if (record.data.size() <= kAttributeOffset) return 0;
  return static_cast<signed char>(record.data[kAttributeOffset]);
}

std::string FoundDate(const SearchRecord& record) {
  if (record.data.size() < kDateOffset + 2) return "";
  const unsigned date = GetWord(record.data, kDateOffset);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04u", (date >> 5) & 0x0F, date & 0x1F,
                1980 + (date >> 9));
  return text;
}

std::string FoundTime(const SearchRecord& record) {
  if (record.data.size() < kTimeOffset + 2) return "";
  const unsigned time = GetWord(record.data, kTimeOffset);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 0x3F,
                2 * (time & 0x1F));
  return text;
}

int32_t FoundSize(const SearchRecord& record) {
  if (record.data.size() < kSizeOffset + 4) return 0;
  uint32_t size = 0;
  for (int i = 3; i >= 0; --i) {
    size = (size << 8) | static_cast<unsigned char>(record.data[kSizeOffset + i]);
  }
  return static_cast<int32_t>(size);
}

std::vector<std::string> ListFiles(Machine& m, const std::string& pattern, int limit) {
  std::vector<std::string> names;
  if (limit <= 0) return names;
  SearchRecord record;
  int result = 0;
  FindFirst(m, record, pattern, 0, result);
  while (result == 0) {
    // The caller's list holds `limit` names; further files are ignored.
    if (static_cast<int>(names.size()) >= limit) break;
    names.push_back(FoundName(record));
    FindNext(m, record, result);
  }
  return names;
}

}  // namespace zz
