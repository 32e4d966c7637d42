// The game's files, opened by DOS-style names.
//
// Every file the game opens by a fixed or derived name ("TITLE.TNY", "dots.pow", a picture's
// stem.1) is looked up in its directory without regard to letter case, as on DOS. Errors are
// reported as the game's file layer numbers them (0 for success).
#ifndef ZZ_PLATFORM_FILES_H
#define ZZ_PLATFORM_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zz {

struct Machine;

// Error numbers of the file layer, as the game's language run time numbers them.
enum FileError : int {
  kFileOk = 0,
  kFileOutOfMemory = 7,
  kFileBadHandle = 52,
  kFileNotFound = 53,
  kFileDeviceError = 57,
  kFileDiskFull = 61,
  kFilePastEnd = 62,
  kFileTooManyFiles = 67,
  kFilePermissionDenied = 70,
  kFileAccessError = 75,
  kFilePathNotFound = 76,
};

// One open file; closed by its destructor.
class GameFile {
 public:
  GameFile() = default;
  ~GameFile();
  GameFile(GameFile&& other) noexcept;
  GameFile& operator=(GameFile&& other) noexcept;
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to size bytes; got < size only at the end of the file. Returns 0 or an error number.
  int Read(void* buffer, size_t size, size_t& got);
  int Write(const void* data, size_t size);  // all or an error number (kFileDiskFull when full)
  int Seek(int64_t offset);                  // absolute position
  int64_t Position() const;
  int64_t Length() const;
  void Close();

 private:
  friend int OpenGameFile(Machine&, const std::string&, int, GameFile&);
  friend class TempFile;
  int fd_ = -1;
};

enum OpenMode : int {
  kOpenRead = 1,       // reading only
  kOpenReadWrite = 2,  // reading and writing where allowed, reading only otherwise
};

// The file layer's error number for a failed system call's errno.
int FileErrorFromErrno(int error);

// The name as it stands in its directory, matched without regard to letter case; the name
// itself when no entry matches. A directory part before the last "/" is taken as it is.
std::string ResolveGameFileName(const std::string& name);
// Whether the player's own folder may hold a file of this name: pictures (NAME.DOT, NAME.1,
// NAME.2) and tunes (NAME.CMF) only, in any letter case. The game's other files (its effects,
// sound bank and title image) always come from the current directory.
bool PlayerMayProvide(const std::string& name);
// The same for the game's opens: a name without a directory part that the player's folder may
// provide is looked up there first (Host::PlayerDir), then in the current directory.
std::string ResolveGameFileName(Machine& m, const std::string& name);
// Opens an existing regular file (anything else, such as a directory or a pipe, is refused with
// kFileAccessError). Returns 0 or an error number (kFileNotFound when it does not exist).
int OpenGameFile(Machine& m, const std::string& name, int mode, GameFile& file);
int DeleteGameFile(Machine& m, const std::string& name);
bool GameFileExists(Machine& m, const std::string& name);

// The system's folder for temporary files ("/tmp/"), ending in "/".
std::string SystemTempDir();

// A temporary file of the game. Created exclusively (never through a symbolic link, never a file
// someone else made, readable only by the player) under a unique name that begins with the
// game's name for it ("PICTURE.$$$", "TEMP.$$$"); closed and deleted by its destructor, also when
// the program ends at once.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates dir + base_name + "." + a random suffix, open for reading and writing. dir is ""
  // (the current directory) or ends in "/"; the root directory is refused with
  // kFilePermissionDenied. Returns 0 or an error number; a file made earlier by this object is
  // removed first.
  int Create(Machine& m, const std::string& dir, const std::string& base_name);
  GameFile& file() { return file_; }
  const std::string& path() const { return path_; }
  void Remove();  // closes and deletes now

 private:
  GameFile file_;
  std::string path_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_FILES_H
