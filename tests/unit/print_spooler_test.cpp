// Printing through a real print spooler: a scheduler of its own on the loopback, with queues
// whose device is a socket this test listens on, so every job it passes on is caught whole.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/printer_backends.h"
#include "platform/printer.h"
#include "unit/files_scratch_dir.h"
#include "unit/printout_fixtures.h"

// Handed to posix_spawnp, so the scheduler inherits the variables SetUp has changed. POSIX leaves
// its declaration to the program.
extern char** environ;

namespace zz {
namespace {

using testing::Bytes;
using Clock = std::chrono::steady_clock;

// The steady clock is used so that a change of the system time cannot distort a wait or a
// measurement.
double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The full name of an installed program: the first in PATH, else in /usr/sbin or /sbin, where the
// print scheduler and its administration commands live though a user's PATH may lack them; ""
// when it is in none of them.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  for (size_t colon = rest.find(':'); !rest.empty(); colon = rest.find(':')) {
    if (colon == std::string::npos) colon = rest.size();
    if (colon > 0) dirs.push_back(rest.substr(0, colon));
    rest.erase(0, colon + 1);
  }
  dirs.push_back("/usr/sbin");
  dirs.push_back("/sbin");
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

// A listening socket on a free loopback port; -1 when none can be had.
int ListenOnLoopback(int& port) {
  // Close-on-exec keeps the socket out of the programs the tests start; a child holding a copy
  // would keep the port in use after the close here.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The zero left in sin_port makes bind choose a free port, which getsockname then reports.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    // port is not written on failure, so a JobCatcher without a socket keeps port 0, which
    // AddQueue checks for.
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The printer at the end of a queue: takes each connection's bytes as one job.
class JobCatcher {
 public:
  // The thread starts in the body, when the mutex, the condition variable and the vectors declared
  // after thread_ already exist.
  JobCatcher() {
    fd_ = ListenOnLoopback(port_);
    if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the socket is closed only after the join, so Serve cannot poll a closed or
  // reused descriptor. An idle thread sees the flag within about 50 ms; one reading a connection
  // ends only after the sender closes it.
  ~JobCatcher() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // The thread holds this, so the object must stay where it was built.
  JobCatcher(const JobCatcher&) = delete;
  JobCatcher& operator=(const JobCatcher&) = delete;

  int port() const { return port_; }
  // Waits for job number `n` (from 0); false when it has not come within the time.
  bool Job(size_t n, Bytes& job, Clock::time_point& caught, int seconds = 30) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before waiting, so a job caught before this call returns at once.
    // Job 1 needs two entries in jobs_.
    if (!arrived_.wait_for(lock, std::chrono::seconds(seconds), [&] { return jobs_.size() > n; })) {
      return false;
    }
    // Copied under the lock and left in place, so the same number can be asked for again.
    job = jobs_[n];
    caught = times_[n];
    return true;
  }

 private:
  // Connections are read one after another on this thread; a further one waits in the listen
  // backlog until the current job is complete.
  void Serve() {
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      // The 50 ms limit is what lets the loop look at stop_ when nobody connects.
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      Bytes job;
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        // Zero means the sender has closed, which marks the end of the job. A read error ends it
        // too, keeping the bytes received so far.
        if (n <= 0) break;
        job.insert(job.end(), buffer, buffer + n);
      }
      ::close(connection);
      // Locked only once the whole job is in, so a slow sender does not block Job. Both vectors
      // grow under the one lock, which keeps jobs_[n] and times_[n] a pair.
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      times_.push_back(Clock::now());
      arrived_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  // Written by the destructor and read by the serving thread without the mutex, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards jobs_ and times_, which the serving thread fills while the test reads them.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Bytes> jobs_;
  std::vector<Clock::time_point> times_;
};

// A scheduler with its own configuration, spool and logs in a fresh directory, listening on a
// free loopback port; CUPS_SERVER points the spooler's commands at it, HOME keeps the user's own
// printer settings out. A test is skipped when a program of the spooler it runs is not installed.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = FindPrograms({"cupsd", "lpstat", "lpadmin"});
    if (!missing.empty()) {
      GTEST_SKIP() << "the print spooler's " << missing
                   << " is not installed (install CUPS with scripts/setup.sh --test)";
    }
    char pattern[] = "/tmp/zz-spooler-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The scheduler's helpers may run as another user: they must reach the spool.
    for (const char* sub : {"", "/conf", "/spool", "/spool/tmp", "/cache", "/state", "/log"}) {
      std::filesystem::create_directories(dir_ + sub);
      ::chmod((dir_ + sub).c_str(), 0755);
    }
    int port = 0;
    const int probe = ListenOnLoopback(port);
    ASSERT_GE(probe, 0) << "no free loopback port";
    ::close(probe);
    server_ = "127.0.0.1:" + std::to_string(port);
    testing::WriteTextFile(dir_ + "/conf/cupsd.conf",
                           "Listen " + server_ +
                               "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                               "DefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                               "  </Limit>\n</Policy>\n");
    testing::WriteTextFile(
        dir_ + "/conf/cups-files.conf",
        "ServerRoot " + dir_ + "/conf\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
            "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nPrintcap " +
            dir_ + "/state/printcap\nAccessLog " + dir_ + "/log/access_log\nErrorLog " + dir_ +
            "/log/error_log\nPageLog " + dir_ + "/log/page_log\nFileDevice No\n");
    server_env_ = std::make_unique<testing::EnvSetting>("CUPS_SERVER", server_);
    home_env_ = std::make_unique<testing::EnvSetting>("HOME", dir_);

    const std::string conf = dir_ + "/conf/cupsd.conf";
    const std::string files = dir_ + "/conf/cups-files.conf";
    const std::string out = dir_ + "/log/cupsd.out";
    std::vector<std::string> words = {programs_.at("cupsd"), "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = ::posix_spawn(&cupsd_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "the print scheduler cupsd cannot be started (" << spawned
                          << "): install CUPS with scripts/setup.sh --test";
    const Clock::time_point start = Clock::now();
    std::string output;
    while (MillisSince(start) < 20000) {
      if (printing::RunProgram({programs_.at("lpstat"), "-r"}, true, output) == 0 &&
          output.find("scheduler is running") != std::string::npos) {
        std::printf("scheduler up after %.0f ms\n", MillisSince(start));
        return;
      }
      int status = 0;
      if (::waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
        cupsd_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the print scheduler did not come up on " << server_ << ":\n"
           << testing::ReadTextFile(out) << testing::ReadTextFile(dir_ + "/log/error_log");
  }

  void TearDown() override {
    // The scheduler is waited for before its directory is removed, so it is not still writing
    // there. A pid of -1 means there is nothing to stop.
    if (cupsd_ > 0) {
      ::kill(cupsd_, SIGTERM);
      int status = 0;
      ::waitpid(cupsd_, &status, 0);
    }
    server_env_.reset();
    home_env_.reset();
    std::error_code ec;
    // dir_ is empty when mkdtemp failed. The error_code form keeps a failed removal from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Finds each program by its full name (FindProgram) for Run; the first that is not installed,
  // or "" when all are.
  std::string FindPrograms(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const std::string found = FindProgram(name);
      if (found.empty()) return name;
      programs_[name] = found;
    }
    return "";
  }

  // Adds an enabled raw queue that passes every job unchanged to the catcher.
  void AddQueue(const std::string& name, const JobCatcher& catcher) {
    ASSERT_GT(catcher.port(), 0);
    std::string output;
    ASSERT_EQ(
        printing::RunProgram({programs_.at("lpadmin"), "-p", name, "-E", "-v",
                              "socket://127.0.0.1:" + std::to_string(catcher.port()), "-m", "raw"},
                             true, output),
        0)
        << output;
  }

  // Runs a program found by FindPrograms, named by its short name.
  void Run(std::vector<std::string> args) {
    args[0] = programs_.at(args[0]);
    std::string output;
    ASSERT_EQ(printing::RunProgram(args, true, output), 0) << args[0] << ": " << output;
  }

  // Prints the stream and returns the job as the printer got it.
  Bytes Print(printing::PrinterBackend& printer, const Bytes& stream, JobCatcher& catcher,
              size_t job_number, const char* what) {
    // EXPECT is used throughout because ASSERT needs a function returning void. If no job comes,
    // the result is an empty one.
    EXPECT_EQ(printer.Status(), kPrinterReady);
    for (uint8_t b : stream) EXPECT_EQ(printer.Write(b).outcome, PrinterOutcome::kAccepted);
    // Both printed times count from here, before EndJob; the second ends when the catcher has read
    // the job's last byte.
    const Clock::time_point start = Clock::now();
    const PrinterJobNote note = printer.EndJob(true);
    const double queued_ms = MillisSince(start);
    EXPECT_EQ(note.line1, "") << note.line2;
    Bytes job;
    Clock::time_point caught;
    // job_number counts this catcher's jobs from 0, so a second print in the same test must pass
    // 1.
    EXPECT_TRUE(catcher.Job(job_number, job, caught))
        << "no job reached the printer: " << testing::ReadTextFile(dir_ + "/log/error_log");
    std::printf("%s: end of job to queued %.1f ms, to the printer %.1f ms\n", what, queued_ms,
                std::chrono::duration<double, std::milli>(caught - start).count());
    return job;
  }

  std::string dir_;
  std::string server_;
  pid_t cupsd_ = -1;
  std::map<std::string, std::string> programs_;
  std::unique_ptr<testing::EnvSetting> server_env_;
  std::unique_ptr<testing::EnvSetting> home_env_;
};

TEST_F(SpoolerTest, RawQueueHandsThePrinterTheExactStream) {
  JobCatcher catcher;
  AddQueue("zz-dots", catcher);
  auto printer = printing::MakePrinterBackend("cups-raw:zz-dots");
  const Bytes stream = testing::PictureStream();
  EXPECT_EQ(Print(*printer, stream, catcher, 0, "raw queue"), stream);
  // A second job is a job of its own.
  const Bytes short_one = testing::GameStream({testing::Band({{100, 0x01}})});
  // The same backend object is used again, so bytes left over from the first job would show up
  // here.
  EXPECT_EQ(Print(*printer, short_one, catcher, 1, "raw queue, again"), short_one);
}

TEST_F(SpoolerTest, PdfQueueHandsThePrinterThePrintout) {
  JobCatcher catcher;
  AddQueue("zz-pages", catcher);
  auto printer = printing::MakePrinterBackend("cups:zz-pages");
  const Bytes stream = testing::PictureStream();
  const Bytes job = Print(*printer, stream, catcher, 0, "PDF queue");
  // Stops the test before the slice below, which needs at least 5 bytes.
  ASSERT_GT(job.size(), 5u);
  EXPECT_EQ(std::string(job.begin(), job.begin() + 5), "%PDF-");
  testing::WriteBytes(dir_ + "/caught.pdf", job);
  std::vector<printing::PrintedPage> shown;
  std::string error;
  ASSERT_TRUE(testing::RasterisePdf(dir_ + "/caught.pdf", dir_ + "/shown", shown, error)) << error;
  ASSERT_EQ(shown.size(), 1u);
  // PDF bytes say little about the picture, so the caught file is rasterised and compared with the
  // page rendered directly from the same stream.
  const printing::PrintedPage expected =
      printing::RenderEscp(stream, printing::LocalePaper()).front();
  // Without this, two blank pages would count as a match.
  EXPECT_GT(testing::InkCount(expected), 0);
  EXPECT_EQ(testing::InkDifferences(shown[0], expected), 0);
}

TEST_F(SpoolerTest, TheDefaultPrinterGetsThePictureAsAPdf) {
  JobCatcher catcher;
  AddQueue("zz-default", catcher);
  // Makes the queue the server's default, which the empty backend name below is expected to find.
  Run({"lpadmin", "-d", "zz-default"});
  auto printer = printing::MakePrinterBackend("");
  const Bytes job = Print(*printer, testing::PictureStream(), catcher, 0, "default printer");
  ASSERT_GT(job.size(), 5u);
  EXPECT_EQ(std::string(job.begin(), job.begin() + 5), "%PDF-");
  // HOME is dir_ during the test, so a Pictures folder created in the home directory would appear
  // here.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Pictures"));
}

TEST_F(SpoolerTest, AStoppedRefusingOrMissingQueueIsOffLine) {
  const std::string missing =
      FindPrograms({"cupsdisable", "cupsenable", "cupsreject", "cupsaccept"});
  if (!missing.empty()) GTEST_SKIP() << "the print spooler's " << missing << " is not installed";
  JobCatcher catcher;
  AddQueue("zz-state", catcher);
  auto printer = printing::MakePrinterBackend("cups:zz-state");
  EXPECT_EQ(printer->Status(), kPrinterReady);
  Run({"cupsdisable", "zz-state"});
  EXPECT_EQ(printer->Status(), kPrinterTimeOutBit) << "stopped";
  Run({"cupsenable", "zz-state"});
  EXPECT_EQ(printer->Status(), kPrinterReady);
  Run({"cupsreject", "zz-state"});
  EXPECT_EQ(printer->Status(), kPrinterTimeOutBit) << "refusing jobs";
  Run({"cupsaccept", "zz-state"});
  EXPECT_EQ(printer->Status(), kPrinterReady);
  EXPECT_EQ(printing::MakePrinterBackend("cups:zz-missing")->Status(), kPrinterTimeOutBit);
  EXPECT_EQ(printing::MakePrinterBackend("cups-raw:zz state; x")->Status(), kPrinterTimeOutBit);
}

}  // namespace
}  // namespace zz
