#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/machine.h"

namespace zz {
namespace {

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return i == b.size();
}

bool HasNul(const std::string& s) {
  return s.find('\0') != std::string::npos;
}

// Opens path and keeps it only when it is a regular file. O_NONBLOCK keeps a pipe or a device
// from blocking the open; it is cleared again for the file that is kept.
int OpenRegular(const std::string& path, int access, int& fd_out) {
  int fd;
  do {
    fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FileErrorFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kFileAccessError;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_out = fd;
  return kFileOk;
}

// Eight hex digits from the system's random source; the clock and the process id when that
// source is unavailable, so a name can still be tried.
std::string RandomSuffix(int attempt) {
  uint32_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    value = static_cast<uint32_t>(ts.tv_nsec) ^ (static_cast<uint32_t>(ts.tv_sec) << 7) ^
            (static_cast<uint32_t>(::getpid()) << 16) ^
            static_cast<uint32_t>(attempt * 2654435761u);
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// Whether dir ("" for the current directory) is the root of the file system, by whatever path.
bool IsRootDirectory(const std::string& dir) {
  struct stat here;
  struct stat root;
  if (::stat(dir.empty() ? "." : dir.c_str(), &here) != 0 || ::stat("/", &root) != 0) {
    return false;
  }
  return here.st_dev == root.st_dev && here.st_ino == root.st_ino;
}

}  // namespace

int FileErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kFileOk;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kFileDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kFilePermissionDenied;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kFilePathNotFound;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kFileDeviceError;
    case EMFILE:
    case ENFILE:
      return kFileTooManyFiles;
    case EBADF:
      return kFileBadHandle;
    case ENOMEM:
      return kFileOutOfMemory;
    default:
      return kFileAccessError;
  }
}

GameFile::~GameFile() {
  Close();
}

GameFile::GameFile(GameFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

GameFile& GameFile::operator=(GameFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int GameFile::Read(void* buffer, size_t size, size_t& got) {
  got = 0;
  if (fd_ < 0) return kFileBadHandle;
  auto* out = static_cast<char*>(buffer);
  while (got < size) {
    const ssize_t n = ::read(fd_, out + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileErrorFromErrno(errno);
    }
    if (n == 0) break;  // end of the file
    got += static_cast<size_t>(n);
  }
  return kFileOk;
}

int GameFile::Write(const void* data, size_t size) {
  if (fd_ < 0) return kFileBadHandle;
  const auto* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An open file that refuses writing was opened for reading only.
      if (errno == EBADF) return kFilePermissionDenied;
      return FileErrorFromErrno(errno);
    }
    // A write that takes nothing means there is no more room.
    if (n == 0) return kFileDiskFull;
    done += static_cast<size_t>(n);
  }
  return kFileOk;
}

int GameFile::Seek(int64_t offset) {
  if (fd_ < 0) return kFileBadHandle;
  if (offset < 0) return kFileAccessError;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return FileErrorFromErrno(errno);
  return kFileOk;
}

int64_t GameFile::Position() const {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, 0, SEEK_CUR);
}

int64_t GameFile::Length() const {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

void GameFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::string ResolveGameFileName(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty() || base == "." || base == ".." || HasNul(name)) return name;
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) return name;  // an exact match wins
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  while (const dirent* entry = ::readdir(d)) {
    if (SameIgnoringCase(entry->d_name, base)) {
      found = dir + entry->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

bool PlayerMayProvide(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.find('/') != std::string::npos) return false;
  std::string extension;
  for (size_t i = dot; i < name.size(); ++i) extension += AsciiUpper(name[i]);
  return extension == ".DOT" || extension == ".1" || extension == ".2" || extension == ".CMF";
}

std::string ResolveGameFileName(Machine& m, const std::string& name) {
  if (PlayerMayProvide(name)) {
    const std::string player_dir = m.host.PlayerDir();
    if (!player_dir.empty() && !HasNul(name)) {
      std::string own = ResolveGameFileName(player_dir + "/" + name);
      struct stat st;
      if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return own;
    }
  }
  return ResolveGameFileName(name);
}

int OpenGameFile(Machine& m, const std::string& name, int mode, GameFile& file) {
  file.Close();
  if (name.empty() || HasNul(name)) return kFileNotFound;
  if (mode != kOpenRead && mode != kOpenReadWrite) return kFileAccessError;
  const std::string path = ResolveGameFileName(m, name);
  int fd = -1;
  int error = kFileAccessError;
  if (mode == kOpenReadWrite) {
    error = OpenRegular(path, O_RDWR, fd);
    // Where writing is not allowed the file is read only, as on a write-protected disk.
    if (error == kFilePermissionDenied || error == kFileAccessError) {
      error = OpenRegular(path, O_RDONLY, fd);
    }
  } else {
    error = OpenRegular(path, O_RDONLY, fd);
  }
  if (error == kFileNotFound) {
    // A missing directory on the way is a missing path rather than a missing file.
    const size_t slash = path.rfind('/');
    struct stat st;
    if (slash != std::string::npos && ::stat(path.substr(0, slash + 1).c_str(), &st) != 0) {
      return kFilePathNotFound;
    }
  }
  if (error != kFileOk) return error;
  file.fd_ = fd;
  return kFileOk;
}

// The player's own folder is only read: a deletion looks in the current directory alone.
int DeleteGameFile(Machine&, const std::string& name) {
  if (name.empty() || HasNul(name)) return kFileNotFound;
  const std::string path = ResolveGameFileName(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return FileErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kFileAccessError;
  if (::unlink(path.c_str()) != 0) return FileErrorFromErrno(errno);
  return kFileOk;
}

bool GameFileExists(Machine& m, const std::string& name) {
  if (name.empty() || HasNul(name)) return false;
  struct stat st;
  return ::stat(ResolveGameFileName(m, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TempFile::~TempFile() {
  Remove();
}

std::string SystemTempDir() {
  std::string dir = P_tmpdir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

int TempFile::Create(Machine&, const std::string& dir, const std::string& base_name) {
  Remove();
  if (HasNul(dir) || HasNul(base_name)) return kFilePathNotFound;
  // The root of the file system is nobody's scratch space: a temporary file is never made
  // there, even by a player who may write there (the DOS game would use the drive's root).
  if (IsRootDirectory(dir)) return kFilePermissionDenied;
  constexpr int kAttempts = 8;
  int error = kFileAccessError;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = dir + base_name + "." + RandomSuffix(attempt);
    int fd;
    do {
      // Never follows a link and never takes a file that is already there, so nothing planted
      // under the name is truncated or reused.
      fd =
          ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      file_.fd_ = fd;
      path_ = path;
      return kFileOk;
    }
    if (errno != EEXIST) {
      // Creating in a directory that does not exist is a missing path, not a missing file.
      return errno == ENOENT ? kFilePathNotFound : FileErrorFromErrno(errno);
    }
    error = kFileAccessError;
  }
  return error;
}

void TempFile::Remove() {
  file_.Close();
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

}  // namespace zz
