// Directory search over the current directory, with DOS wildcard matching and DOS result codes.
// A pattern without a directory part also finds the files of the player's own folder
// (Host::PlayerDir), listed first; a name in both places is listed once.
#ifndef ZZ_PLATFORM_FILESEARCH_H
#define ZZ_PLATFORM_FILESEARCH_H

#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct Machine;

// The caller's search record. `data` holds the find data in the DOS layout: attribute at 21,
// time at 22, date at 24, size at 26, the NUL-terminated name at 30. The entries still to come
// stand for the search state DOS keeps in the record's first 21 bytes: each is the find data from
// offset 21 on, the next one at the back.
struct SearchRecord {
  std::string data = std::string(64, ' ');
  std::vector<std::string> pending;
};

// Result codes: 0 found, 2 file not found (also an empty pattern), 3 path not found,
// 18 no more files, 19 + n after a disk error n.
void FindFirst(Machine& m, SearchRecord& record, const std::string& pattern, int attribute,
               int& result);
void FindNext(Machine& m, SearchRecord& record, int& result);
std::string FoundName(const SearchRecord& record);
int FoundAttribute(const SearchRecord& record);
std::string FoundDate(const SearchRecord& record);  // "MM-DD-YYYY"
std::string FoundTime(const SearchRecord& record);  // "HH:MM:SS"
int32_t FoundSize(const SearchRecord& record);

// DOS wildcard match of one name against a pattern: name and extension matched separately,
// "*" and "?" as DOS reads them, letter case ignored.
bool MatchesDosPattern(const std::string& name, const std::string& pattern);

// Whether a directory entry's name is one a DOS directory could hold (8.3 form, DOS characters).
bool IsDosFileName(const std::string& name);

// The search result for a failed directory call's errno (3 path not found, 21 drive not ready
// after an I/O error, ...).
int SearchResultFromErrno(int error);

// The names of the ordinary files matching pattern, in directory order, at most `limit` of them
// (further files are ignored).
std::vector<std::string> ListFiles(Machine& m, const std::string& pattern, int limit);

}  // namespace zz

#endif  // ZZ_PLATFORM_FILESEARCH_H
