// What every command of zigzaggo-tool shares: reading and writing whole files, messages, help.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands.h"

namespace zz::tool {

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
  // A folder opens as a stream too, and its first read fails: only a plain file is read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !f.bad();
}

namespace {

// A file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A device or a pipe (standard output among them) takes the bytes as they come.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f.flush());
  }
  // A file is written whole beside its place first and then put there, so that a write that
  // fails leaves no part of a file, and the file that was there stays as it was. Through a link,
  // the file it names is replaced.
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
  }
  for (unsigned attempt = 0; attempt < 8; ++attempt) {
    const std::string part =
        target.string() + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    Descriptor fd(::open(part.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // A file written again keeps the permissions it had.
    const bool kept = !std::filesystem::exists(status) ||
                      ::fchmod(fd.get(), static_cast<mode_t>(status.permissions()) & 07777) == 0;
    const bool written = kept && WriteAll(fd.get(), bytes) && fd.Close() &&
                         ::rename(part.c_str(), target.c_str()) == 0;
    if (!written) ::unlink(part.c_str());
    return written;
  }
  return false;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zigzaggo-tool: %s\n", message.c_str());
  return 1;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zigzaggo-tool: %s\n", message.c_str());
  return 2;
}

bool WantsHelp(const Args& args, const char* help) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(help, stdout);
      return true;
    }
  }
  return false;
}

}  // namespace zz::tool
