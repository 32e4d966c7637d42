#include "desktop/printer_backends.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

#include "desktop/printout_png.h"
#include "platform/messages.h"
#include "platform/printing/printout_pdf.h"
#include "platform/text.h"

extern char** environ;

namespace zz::printing {
namespace {

constexpr int kOffLine = kPrinterTimeOutBit;
constexpr const char* kJobTitle = "Zig-Zaggo picture";
// TRANSLATORS: the name of the file of a picture saved as a PDF, without its ".pdf"; %s is the
// date and time it was saved, as 2026-05-17 14.03.27. A slash cannot be in a file name.
constexpr const char* kSavedPictureName = MessageId("file name", "Zig-Zaggo picture %s");

// What the player is told about printouts, each line at most 20 characters so that it clears
// the alert box's icon.
PrinterJobNote SavedInPicturesNote() {
  return JobNote(MessageId("alert", "I saved your picture\nin your Pictures!"));
}
PrinterJobNote SavedAtHomeNote() {
  return JobNote(MessageId("alert", "I saved your picture\nin your home folder!"));
}
PrinterJobNote NotSavedNote() {
  return JobNote(MessageId("alert", "I could not save\nyour picture!"));
}
PrinterJobNote NotSentNote() {
  return JobNote(MessageId("alert", "I could not send it\nto the printer!"));
}
PrinterJobNote FolderMissingNote() {
  return JobNote(MessageId("alert", "The printout folder\nis not there!"));
}
PrinterJobNote IsFolderNote() {
  return JobNote(MessageId("alert", "Your printout name\nis a folder!"));
}
PrinterJobNote BrokenLinkNote() {
  return JobNote(MessageId("alert", "Your printout file\nis a broken link!"));
}
PrinterJobNote LinkNote() {
  return JobNote(MessageId("alert", "Your printout file\nis only a link!"));
}
PrinterJobNote NotPlainNote() {
  return JobNote(MessageId("alert", "Your printout file\nis not a plain file!"));
}
PrinterJobNote ReadOnlyNote() {
  return JobNote(MessageId("alert", "Your printout file\ncan't be written!"));
}

// The notes by the names the runner gives them (host printer-note), in the order of the list.
struct NamedNote {
  const char* name;
  PrinterJobNote (*note)();
};
constexpr NamedNote kNamedNotes[] = {
    {"saved-in-pictures", SavedInPicturesNote},
    {"saved-at-home", SavedAtHomeNote},
    {"not-saved", NotSavedNote},
    {"not-sent", NotSentNote},
    {"folder-missing", FolderMissingNote},
    {"is-folder", IsFolderNote},
    {"broken-link", BrokenLinkNote},
    {"link", LinkNote},
    {"not-plain", NotPlainNote},
    {"read-only", ReadOnlyNote},
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An open file, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd = -1) : fd_(fd) {}
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Gives the file up without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Takes another file in its place.
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // Closes it now. Returns 0 or the error number.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A program that RunProgram started, in a process group of its own with the helpers it starts.
// It stays unreaped until its end has been waited for, so that its process id, and its group's,
// cannot pass to another program meanwhile. When it goes it is stopped and reaped if it was not.
class RunningProgram {
 public:
  explicit RunningProgram(pid_t pid) : pid_(pid) {}
  ~RunningProgram() {
    if (pid_ <= 0) return;
    Stop();
    Reap();
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Whether it has ended; it is left to be reaped.
  bool Ended() {
    if (pid_ <= 0) return true;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return errno != EINTR;  // not ours to wait for any more: gone
    }
    return info.si_pid == pid_;
  }
  // Stops it and every helper it started.
  void Stop() {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
  }
  // Waits for its end. Returns its exit status, or -1 when it did not exit by itself.
  int Reap() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t done = -1;
    do {
      done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    pid_ = -1;
    if (done < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

// Writes all the bytes to an open file and waits until they are on the disk. Returns 0 or the
// error number.
int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  int error = 0;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      error = ENOSPC;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  return error;
}

// Writes all the bytes to an open file and closes it. Returns 0 or the error number.
int WriteAndClose(OpenFile& file, const std::vector<uint8_t>& bytes) {
  const int error = WriteAll(file.fd(), bytes);
  const int closed = file.Close();
  return error != 0 ? error : closed;
}

// Whether the game that wrote a part of a printout has gone: the process id in the part's name
// is no running process, or it is this game's own, which writes one part at a time and is not
// writing one now.
bool PartWriterGone(const std::string& process) {
  if (process.empty() || process.size() > 9 ||
      !std::all_of(process.begin(), process.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(process));
  if (pid <= 0) return false;
  return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// Removes what earlier jobs left of the printout `name` in `folder` when they were stopped before
// their part took the printout's name (".NAME.part-PID-N"): a part whose game has gone and that
// no game holds under its lock, which a game keeps on its part until the part has its name (a
// game in a sandbox of its own has process ids this one cannot see). A part another game is
// still writing is left alone, and so is anything of that name that is not a plain file.
void RemoveStaleParts(const std::string& folder, const std::string& name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                &::closedir);
  if (!dir) return;
  const std::string start = "." + name + ".part-";
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string entry_name = entry->d_name;
    if (!StartsWith(entry_name, start)) continue;
    const std::string numbers = entry_name.substr(start.size());
    const size_t dash = numbers.find('-');
    if (dash == std::string::npos || !PartWriterGone(numbers.substr(0, dash))) continue;
    OpenFile part(::openat(::dirfd(dir.get()), entry_name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!part.is_open() || ::fstat(part.fd(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(part.fd(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(::dirfd(dir.get()), entry_name.c_str(), 0);
  }
}

// Writes the bytes as the whole of a regular file, never through a symbolic link and never into
// anything that is not a plain file. With `fresh` the file must not exist yet, and is removed
// again when the job fails. Otherwise the job is first written under a name of its own beside
// the file and takes the file's name only once all of it is there, so a job that fails (a full
// disk) leaves the earlier file as it was and no part of itself behind; parts that earlier jobs
// left when the game was stopped meanwhile are removed first. Returns 0 or the error number.
int WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, bool fresh) {
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  if (fresh) {
    OpenFile file(::open(path.c_str(), kCreate, 0644));
    if (!file.is_open()) return errno;
    const int error = WriteAndClose(file, bytes);
    if (error != 0) ::unlink(path.c_str());
    return error;
  }
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return S_ISLNK(old.st_mode) ? ELOOP : EINVAL;
  // A replaced file keeps who may read and write it, and never more: a printout is no program,
  // so it never runs as its owner or group.
  const mode_t mode = replacing ? (old.st_mode & 0777) : 0644;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  RemoveStaleParts(folder, name);
  std::string part;
  OpenFile file;
  for (int attempt = 0; !file.is_open() && attempt < 100; ++attempt) {
    part =
        folder + "." + name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    file.Reset(::open(part.c_str(), kCreate, mode));
    if (!file.is_open() && errno != EEXIST) return errno;
  }
  if (!file.is_open()) return EEXIST;
  // The part is locked as this game's until it has the printout's name.
  ::flock(file.fd(), LOCK_EX | LOCK_NB);
  if (replacing) ::fchmod(file.fd(), mode);
  int error = WriteAll(file.fd(), bytes);
  if (error == 0 && ::rename(part.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(part.c_str());
  const int closed = file.Close();
  return error != 0 ? error : closed;
}

// Whether a path under /dev that is not there names a device: a printer that is off has no name
// there yet. The nearest folder of it that is there tells: one in a file system of its own
// mounted under /dev, such as /dev/shm, keeps files, and there the path is a file yet to be made.
bool AmongDevices(const std::string& path) {
  struct stat devices {};
  if (::stat("/dev", &devices) != 0) return true;
  std::string folder = path;
  struct stat st {};
  do {
    folder.erase(folder.rfind('/'));
  } while (folder.size() > 4 && ::stat(folder.c_str(), &st) != 0);
  if (folder.size() <= 4 || !S_ISDIR(st.st_mode)) return true;
  return st.st_dev == devices.st_dev;
}

// Whether a job could be written to the file: it is a plain file or missing, in a folder we may
// write to (a job is written beside the file and then takes its place).
bool FileWritable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The spooler's default queue; "" when there is none or the spooler does not answer.
std::string DefaultQueue(const ProgramWait& wait) {
  std::string output;
  if (RunProgram({"lpstat", "-d"}, true, output, wait) != 0) return "";
  return DefaultQueueFromAnswer(output);
}

// Ready when the spooler knows the queue, it is enabled and it takes jobs; off-line otherwise,
// also when no spooler runs. `answered` is false when the spooler did not answer in time.
int QueueStatus(const std::string& queue, const ProgramWait& wait, bool& answered) {
  answered = true;
  // An instance ("queue/instance") has the state of its queue.
  const std::string name = queue.substr(0, queue.find('/'));
  std::string output;
  if (name.empty()) return kOffLine;
  const int result = RunProgram({"lpstat", "-p", name, "-a", name}, true, output, wait);
  if (result == kProgramNoAnswer) answered = false;
  if (result != 0) return kOffLine;
  return QueueStatusFromAnswer(name, output);
}

// Hands the document to the spooler; true when it took it in time.
bool SubmitToSpooler(const std::string& queue, bool raw, const std::vector<uint8_t>& document,
                     const ProgramWait& wait) {
  std::string folder = Env("TMPDIR");
  if (folder.empty() || !IsDirectory(folder)) folder = "/tmp";
  std::string path = folder + "/zigzaggo-print-XXXXXX";
  OpenFile file(::mkstemp(path.data()));
  if (!file.is_open()) return false;
  bool taken = WriteAndClose(file, document) == 0;
  if (taken) {
    std::string output;
    taken = RunProgram(LpArguments(queue, raw, path), true, output, wait) == 0;
  }
  ::unlink(path.c_str());
  return taken;
}

bool RenderPdf(const std::vector<uint8_t>& stream, std::vector<uint8_t>& pdf,
               const ProgramWait& wait) {
  const Paper paper = LocalePaper(wait);
  std::string error;
  return WritePdf(RenderEscp(stream, paper), paper, pdf, error);
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_dir;
  }
  return ".";
}

// The saved picture's file name in the player's language, the English when the translation
// gives none.
std::string SavedPictureName(const std::string& stamp) {
  const std::string name = SavedPictureNameOf(MessageUtf8("file name", kSavedPictureName), stamp);
  return name.empty() ? SavedPictureNameOf(kSavedPictureName, stamp) : name;
}

// Saves the PDF under a new name in the user's pictures and says where.
PrinterJobNote SaveInPictures(const std::vector<uint8_t>& pdf) {
  bool in_pictures = false;
  const std::string folder = PicturesFolder(HomeFolder(), Env("XDG_CONFIG_HOME"), in_pictures);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  for (int copy = 1; copy <= 100; ++copy) {
    std::string name = folder + "/" + SavedPictureName(stamp);
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    const int error = WriteFileSafely(name + ".pdf", pdf, true);
    if (error == 0) return in_pictures ? SavedInPicturesNote() : SavedAtHomeNote();
    if (error != EEXIST) break;
  }
  return NotSavedNote();
}

// Keeps the job in memory and delivers it whole when it ends.
class SpoolingBackend : public PrinterBackend {
 public:
  PrinterReply Write(uint8_t byte) override {
    spool_.push_back(byte);
    return {};
  }
  PrinterJobNote EndJob(bool) override {
    std::vector<uint8_t> job;
    job.swap(spool_);
    if (job.empty()) return {};
    return Deliver(job);
  }

 protected:
  virtual PrinterJobNote Deliver(const std::vector<uint8_t>& job) = 0;

 private:
  std::vector<uint8_t> spool_;
};

// A named queue. A spooler that does not answer in time counts as no printer: the picture is
// saved among the user's pictures instead.
class SpoolerBackend : public SpoolingBackend {
 public:
  SpoolerBackend(std::string queue, bool raw, ProgramWait wait)
      : queue_(std::move(queue)), raw_(raw), wait_(std::move(wait)) {}
  int Status() override {
    const std::string queue = queue_.empty() ? DefaultQueue(wait_) : queue_;
    const int status = QueueStatus(queue, wait_, answered_);
    return answered_ ? status : kPrinterReady;
  }

 protected:
  PrinterJobNote Deliver(const std::vector<uint8_t>& job) override {
    std::vector<uint8_t> pdf;
    if ((!raw_ || !answered_) && !RenderPdf(job, pdf, wait_)) return NotSentNote();
    if (!answered_) return SaveInPictures(pdf);
    if (!SubmitToSpooler(queue_, raw_, raw_ ? job : pdf, wait_)) return NotSentNote();
    return {};
  }

 private:
  std::string queue_;
  bool raw_;
  ProgramWait wait_;
  bool answered_ = true;  // the spooler answered the last status request in time
};

// The spooler's default printer when there is one, else a PDF among the user's pictures.
class DefaultBackend : public SpoolingBackend {
 public:
  explicit DefaultBackend(ProgramWait wait) : wait_(std::move(wait)) {}
  int Status() override {
    queue_ = DefaultQueue(wait_);
    if (queue_.empty()) return kPrinterReady;
    bool answered = true;
    const int status = QueueStatus(queue_, wait_, answered);
    if (answered) return status;
    queue_.clear();  // a spooler that does not answer is no printer
    return kPrinterReady;
  }

 protected:
  PrinterJobNote Deliver(const std::vector<uint8_t>& job) override {
    std::vector<uint8_t> pdf;
    if (!RenderPdf(job, pdf, wait_)) return NotSavedNote();
    if (!queue_.empty() && SubmitToSpooler(queue_, false, pdf, wait_)) return {};
    // No printer, or it would not take the job: the picture is kept all the same.
    return SaveInPictures(pdf);
  }

 private:
  ProgramWait wait_;
  std::string queue_;  // found by the last status request
};

class FileBackend : public SpoolingBackend {
 public:
  FileBackend(std::string path, PrinterDestination::Kind kind, ProgramWait wait)
      : path_(std::move(path)), kind_(kind), wait_(std::move(wait)) {}
  int Status() override { return FileWritable(path_) ? kPrinterReady : kPrinterIoErrorBit; }
  PrinterJobNote Problem() override { return PrintoutFileProblem(path_); }

 protected:
  PrinterJobNote Deliver(const std::vector<uint8_t>& job) override {
    std::vector<uint8_t> file;
    std::string error;
    bool made = true;
    if (kind_ == PrinterDestination::kRawFile) {
      file = job;
    } else {
      const Paper paper = LocalePaper(wait_);
      const std::vector<PrintedPage> pages = RenderEscp(job, paper);
      if (kind_ == PrinterDestination::kPdfFile) {
        made = WritePdf(pages, paper, file, error);
      } else {
        made = !pages.empty() && WritePng(pages.front(), file, error);
      }
    }
    if (!made || WriteFileSafely(path_, file, false) != 0) return NotSavedNote();
    return {};
  }

 private:
  std::string path_;
  PrinterDestination::Kind kind_;
  ProgramWait wait_;
};

// Opens a printer device for writing; -1 with errno set when it is not there or is no character
// device (a plain file that has taken its name is never written into as a printer).
int OpenDevice(const std::string& path) {
  OpenFile device(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!device.is_open() || ::fstat(device.fd(), &st) != 0) return -1;
  if (!S_ISCHR(st.st_mode)) {
    errno = ENODEV;
    return -1;
  }
  return device.Release();
}

// A printer device: each byte goes out as the game sends it.
class DeviceBackend : public PrinterBackend {
 public:
  explicit DeviceBackend(std::string path) : path_(std::move(path)) {}
  ~DeviceBackend() override { Close(); }
  DeviceBackend(const DeviceBackend&) = delete;
  DeviceBackend& operator=(const DeviceBackend&) = delete;

  int Status() override {
    if (fd_ < 0) fd_ = OpenDevice(path_);
    if (fd_ < 0) return kPrinterIoErrorBit;
    int lines = 0;
    // A device that is no printer port has no status lines: it is ready.
    if (::ioctl(fd_, LPGETSTATUS, &lines) != 0) return kPrinterReady;
    return DeviceStatusByte(lines);
  }

  PrinterReply Write(uint8_t byte) override {
    if (fd_ < 0) {
      fd_ = OpenDevice(path_);
      if (fd_ < 0) return {PrinterOutcome::kOtherError, errno};
    }
    bool waited = false;
    for (;;) {
      if (::write(fd_, &byte, 1) == 1) return {};
      const int error = errno;
      if (error == EINTR) continue;
      if ((error == EAGAIN || error == EWOULDBLOCK) && !waited) {
        // A busy printer gets a moment before the byte counts as timed out.
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, 250);
        waited = true;
        continue;
      }
      return WriteErrorReply(error);
    }
  }

  PrinterJobNote EndJob(bool) override {
    Close();
    return {};
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string path_;
  int fd_ = -1;
};

}  // namespace

bool PrinterNoteNamed(const std::string& name, PrinterJobNote& note) {
  for (const NamedNote& named : kNamedNotes) {
    if (name == named.name) {
      note = named.note();
      return true;
    }
  }
  return false;
}

std::string PrinterNoteNames() {
  std::string names;
  for (const NamedNote& named : kNamedNotes) {
    if (!names.empty()) names += ", ";
    names += named.name;
  }
  return names;
}

PrinterDestination ParseDestination(const std::string& text) {
  if (text.empty()) return {PrinterDestination::kDefault, ""};
  if (StartsWith(text, "cups-raw:")) return {PrinterDestination::kCupsRaw, text.substr(9)};
  if (StartsWith(text, "cups:")) return {PrinterDestination::kCupsPdf, text.substr(5)};
  // What the path is decides, not where it is: a plain file under /dev is a file like any other.
  struct stat st {};
  if (::stat(text.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode)) return {PrinterDestination::kDevice, text};
  } else if (StartsWith(text, "/dev/") && AmongDevices(text)) {
    return {PrinterDestination::kDevice, text};
  }
  const size_t dot = text.rfind('.');
  const size_t slash = text.rfind('/');
  std::string extension;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = text.substr(dot);
    extension = AsciiLower(extension);
  }
  if (extension == ".pdf") return {PrinterDestination::kPdfFile, text};
  if (extension == ".png") return {PrinterDestination::kPngFile, text};
  return {PrinterDestination::kRawFile, text};
}

std::unique_ptr<PrinterBackend> MakePrinterBackend(const std::string& destination,
                                                   const ProgramWait& wait) {
  const PrinterDestination d = ParseDestination(destination);
  switch (d.kind) {
    case PrinterDestination::kDefault:
      return std::make_unique<DefaultBackend>(wait);
    case PrinterDestination::kCupsPdf:
      return std::make_unique<SpoolerBackend>(d.target, false, wait);
    case PrinterDestination::kCupsRaw:
      return std::make_unique<SpoolerBackend>(d.target, true, wait);
    case PrinterDestination::kDevice:
      return std::make_unique<DeviceBackend>(d.target);
    case PrinterDestination::kRawFile:
    case PrinterDestination::kPdfFile:
    case PrinterDestination::kPngFile:
      break;
  }
  return std::make_unique<FileBackend>(d.target, d.kind, wait);
}

std::string DefaultQueueFromAnswer(const std::string& output) {
  const std::string mark = "system default destination: ";
  for (const std::string& line : Lines(output)) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) return Trim(line.substr(at + mark.size()));
  }
  return "";
}

int QueueStatusFromAnswer(const std::string& name, const std::string& output) {
  bool known = false;
  for (const std::string& line : Lines(output)) {
    if (StartsWith(line, "printer " + name + " ")) {
      known = true;
      if (line.find(" disabled") != std::string::npos) return kOffLine;
    }
    if (StartsWith(line, name + " not accepting")) return kOffLine;
  }
  return known ? kPrinterReady : kOffLine;
}

std::vector<std::string> LpArguments(const std::string& queue, bool raw, const std::string& file) {
  std::vector<std::string> args = {"lp"};
  if (!queue.empty()) {
    args.push_back("-d");
    args.push_back(queue);
  }
  args.push_back("-t");
  args.push_back(kJobTitle);
  if (raw) {
    args.push_back("-o");
    args.push_back("raw");
  }
  args.push_back("--");
  args.push_back(file);
  return args;
}

int RunProgram(const std::vector<std::string>& args, bool plain_messages, std::string& output,
               const ProgramWait& wait) {
  output.clear();
  if (args.empty()) return -1;
  std::vector<std::string> env_text;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    if (plain_messages && (StartsWith(entry, "LC_ALL=") || StartsWith(entry, "LANGUAGE="))) {
      continue;
    }
    env_text.push_back(entry);
  }
  if (plain_messages) env_text.push_back("LC_ALL=C");
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  OpenFile answer(pipe_fds[0]);
  OpenFile answer_end(pipe_fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, answer_end.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, answer_end.fd(), 2);
  // A group of its own, so that the helpers it starts are stopped with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  answer_end.Close();
  if (spawned != 0) return -1;
  RunningProgram program(pid);

  // The program gets its time in short slices, between which the caller's window draws. The
  // limit counts from its start, whatever it writes meanwhile, and an answer longer than any
  // spooler's counts as none.
  constexpr int kSliceMillis = 10;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait.limit_ms);
  Clock::time_point next_ask = Clock::now() + std::chrono::milliseconds(kSliceMillis);
  bool answered = true;
  bool too_long = false;
  char buffer[4096];
  while (answer.is_open() || !program.Ended()) {
    int slice = kSliceMillis;
    if (wait.limit_ms > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      slice = static_cast<int>(std::clamp<long long>(left.count(), 0, kSliceMillis));
    }
    if (answer.is_open()) {
      pollfd readable{answer.fd(), POLLIN, 0};
      if (::poll(&readable, 1, slice) > 0) {
        // One byte past the limit is read to tell an answer of the limit's size from a longer one.
        const size_t room = kProgramOutputLimit - output.size();
        const ssize_t n = ::read(answer.fd(), buffer, std::min(sizeof buffer, room + 1));
        if (n > 0) {
          output.append(buffer, std::min(static_cast<size_t>(n), room));
          too_long = static_cast<size_t>(n) > room;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          answer.Close();  // all of it has come
        }
      }
    } else {
      ::poll(nullptr, 0, slice);
    }
    const Clock::time_point now = Clock::now();
    if (too_long || (wait.limit_ms > 0 && now >= deadline)) {
      answered = false;
      break;
    }
    if (now >= next_ask) {
      next_ask = now + std::chrono::milliseconds(kSliceMillis);
      if (wait.still_wanted && !wait.still_wanted()) {
        answered = false;
        break;
      }
    }
  }
  if (!answered) program.Stop();
  const int status = program.Reap();
  if (!answered) return kProgramNoAnswer;
  return status;
}

PrinterJobNote PrintoutFileProblem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A printout is never written through a link.
      return ::stat(path.c_str(), &st) == 0 ? LinkNote() : BrokenLinkNote();
    }
    if (S_ISDIR(st.st_mode)) return IsFolderNote();
    if (!S_ISREG(st.st_mode)) return NotPlainNote();
    if (::access(path.c_str(), W_OK) != 0) return ReadOnlyNote();
    return {};
  }
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FolderMissingNote();
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return ReadOnlyNote();
  return {};
}

PrinterReply WriteErrorReply(int error_number) {
  if (error_number == EAGAIN || error_number == EWOULDBLOCK) return {PrinterOutcome::kTimeOut, 0};
  if (error_number == ENOSPC) return {PrinterOutcome::kOutOfPaper, 0};
  if (error_number == EIO) return {PrinterOutcome::kIoError, 0};
  return {PrinterOutcome::kOtherError, error_number};
}

int DeviceStatusByte(int lp_status) {
  int status = 0;
  if (lp_status & LP_PBUSY) status |= kPrinterNotBusyBit;  // the port reads busy inverted
  if (lp_status & LP_POUTPA) status |= kPrinterOutOfPaperBit;
  if (lp_status & LP_PSELECD) {
    status |= kPrinterSelectedBit;
  } else {
    status |= kPrinterTimeOutBit;  // not selected: off-line
  }
  if (!(lp_status & LP_PERRORP)) status |= kPrinterIoErrorBit;  // the error line is active low
  return status;
}

std::string SavedPictureNameOf(const std::string& format, const std::string& stamp) {
  const size_t at = format.find("%s");
  if (at == std::string::npos || format.find("%s", at + 2) != std::string::npos) return "";
  std::string name;
  for (const char c : format.substr(0, at) + stamp + format.substr(at + 2)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) continue;
    name += c == '/' ? '-' : c;
  }
  name = Trim(name, " ");
  while (!name.empty() && name[0] == '.') name.erase(0, 1);
  // The copy's number and ".pdf" still fit in a file name of 255 bytes.
  if (name.size() > 200 || name.find(stamp) == std::string::npos) return "";
  return name;
}

std::string PicturesFolder(const std::string& home, const std::string& config_home,
                           bool& in_pictures) {
  in_pictures = true;
  const std::string config = config_home.empty() ? home + "/.config" : config_home;
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    line = Trim(line);
    const std::string key = "XDG_PICTURES_DIR=";
    if (!StartsWith(line, key)) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (StartsWith(value, "$HOME")) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A pictures folder set to the home folder itself means there is none.
    if (!value.empty() && value[0] == '/' && value != home && IsDirectory(value)) {
      return value;
    }
  }
  if (IsDirectory(home + "/Pictures")) return home + "/Pictures";
  in_pictures = false;
  return home;
}

Paper LocalePaper(const ProgramWait& wait) {
  std::string width;
  if (RunProgram({"locale", "width"}, false, width, wait) == 0) {
    width = Trim(width);
    bool digits = !width.empty();
    for (char c : width) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return PaperForLocale(width, "");
  }
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const std::string value = Env(name);
    if (!value.empty()) return PaperForLocale("", value);
  }
  return Paper::kA4;
}

}  // namespace zz::printing
