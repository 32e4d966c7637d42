// The printer back ends: destinations, the print command's words, the spooler's answers read
// back, files replaced per job, pictures saved when there is no printer, a device's errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/printer_backends.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "unit/files_scratch_dir.h"
#include "unit/printout_fixtures.h"

namespace zz {
namespace {

using printing::PrinterDestination;
using testing::Bytes;
using testing::EnvSetting;

// Stand-ins for the spooler's commands, first on PATH: lpstat prints the files "default" (for
// -d) and "state" (else; missing means an unknown queue), lp keeps its words one a line in
// "lp-args", its document in "lp-doc", CUPS_SERVER in "lp-env", and exits with "lp-rc". With
// the file "silent" both wait for a server that never answers.
class FakeSpooler {
 public:
  // The members are built in the order they are declared, so scratch_ gives dir_ its path before
  // the environment settings use it. The earlier PATH stays behind the fake bin folder because the
  // scripts themselves need sh, cat, sleep and basename. HOME and XDG_CONFIG_HOME both point below
  // the scratch folder, so the user's own folder settings do not decide a test.
  FakeSpooler()
      : dir_(scratch_.path()),
        path_("PATH", dir_ + "/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")),
        home_("HOME", dir_ + "/home"),
        config_("XDG_CONFIG_HOME", dir_ + "/home/.config"),
        server_("CUPS_SERVER", "127.0.0.1:9") {
    std::filesystem::create_directories(dir_ + "/bin");
    std::filesystem::create_directories(dir_ + "/home");
    // The order of the checks matters: "silent" wins over the other files, and -d exits with 0
    // even when "default" is missing, which reads as a spooler with no default printer. For a
    // queue, a missing "state" makes cat fail, and the script falls through to the error text and
    // exit code 1.
    Script("lpstat",
           "if [ -f \"$D/silent\" ]; then exec sleep 600; fi\n"
           "if [ \"$1\" = -d ]; then cat \"$D/default\" 2>/dev/null; exit 0; fi\n"
           "cat \"$D/state\" 2>/dev/null && exit 0\n"
           "echo 'lpstat: Invalid destination name in list.'; exit 1\n");
    // The script writes its own name before its words, so LpArgs()[0] is "lp" and the queue after
    // -d is at index 2. The empty loop leaves the last word in $last, which is the document's
    // path. The document is copied while lp runs, since the printer removes its file after the
    // job.
    Script("lp",
           "if [ -f \"$D/silent\" ]; then exec sleep 600; fi\n"
           "printf '%s\\n' \"$(basename \"$0\")\" \"$@\" > \"$D/lp-args\"\n"
           "for last; do :; done; cat \"$last\" > \"$D/lp-doc\"\n"
           "echo \"$CUPS_SERVER\" > \"$D/lp-env\"\n"
           "exit $(cat \"$D/lp-rc\" 2>/dev/null || echo 0)\n");
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) const {
    testing::WriteTextFile(Path(name), text);
  }
  // Relies on the newline that the lp script prints after each word. For "lp\n-d\n" the first
  // newline is at 2, giving "lp" and a new start at 3; the next is at 5, giving "-d" and a start
  // at 6, the text's size, which ends the loop.
  std::vector<std::string> LpArgs() const {
    std::vector<std::string> lines;
    std::string text = testing::ReadTextFile(Path("lp-args"));
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // Puts a program of that name first on PATH; $D in it is the spooler's folder.
  void Script(const std::string& name, const std::string& body) const {
    // A name used before is overwritten, which is how a test swaps in an lpstat of its own after
    // the constructor has written the usual one.
    const std::string path = dir_ + "/bin/" + name;
    testing::WriteTextFile(path, "#!/bin/sh\nD='" + dir_ + "'\n" + body);
    // Without the execute bit the file would not be run as a command from PATH.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

 private:
  testing::ScratchDir scratch_;
  std::string dir_;
  EnvSetting path_;
  EnvSetting home_;
  EnvSetting config_;
  EnvSetting server_;
};

// A failed ASSERT returns from this helper only, so the test that called it goes on to its next
// line with the job partly sent.
void Send(printing::PrinterBackend& printer, const Bytes& bytes) {
  for (uint8_t b : bytes) {
    ASSERT_EQ(printer.Write(b).outcome, PrinterOutcome::kAccepted);
  }
}

// Whether the process is running: there, and not a zombie waiting to be reaped.
bool Running(pid_t pid) {
  const std::string stat = testing::ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
  // The stat line reads "pid (name) state ...", and the name may itself hold spaces and brackets,
  // so the search is for the last ')'. In "42 (a) b) S 1" it is found at 8, and the state 'S' is
  // two further on, at 10.
  const size_t name_end = stat.rfind(')');
  // A process that has gone has no stat file to read, and text without a ')' counts as not
  // running.
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
  const char state = stat[name_end + 2];
  return state != 'Z' && state != 'X';
}

// The process id of a process that has ended and been reaped.
pid_t GoneProcess() {
  // The child leaves with _exit so that it runs none of the test program's exit handlers. Waiting
  // for it removes its entry from the process table; until then its id would still name a zombie.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// A folder of its own in /dev/shm, the file system in memory mounted under /dev; empty when
// there is none to write into.
class DevShmFolder {
 public:
  // Different device numbers for /dev and /dev/shm show that a file system of its own is mounted
  // there and that it is not just a folder of /dev. mkdtemp comes last, so nothing is made unless
  // that holds. It writes the chosen name into pattern, which is why pattern is an array and is
  // copied to path_ only afterwards.
  DevShmFolder() {
    struct stat devices {};
    struct stat shm {};
    char pattern[] = "/dev/shm/zz-print-XXXXXX";
    if (::stat("/dev", &devices) == 0 && ::stat("/dev/shm", &shm) == 0 &&
        shm.st_dev != devices.st_dev && ::mkdtemp(pattern) != nullptr) {
      path_ = pattern;
    }
  }
  ~DevShmFolder() {
    // The form of remove_all that takes an error code reports a failure there and does not throw
    // for it out of a destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the first object still uses
  // it.
  DevShmFolder(const DevShmFolder&) = delete;
  DevShmFolder& operator=(const DevShmFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(PrinterBackends, DestinationsAreReadByTheirForm) {
  struct Case {
    const char* text;
    PrinterDestination::Kind kind;
    const char* target;
  };
  // After "cups:" or "cups-raw:" the rest is the queue's name as it stands, blanks and semicolons
  // included. For files the ending decides, in capitals or not, but only at the very end:
  // "odd.pdf/stream" has .pdf in its folder's name and so stays a file of raw bytes.
  const Case cases[] = {
      {"", PrinterDestination::kDefault, ""},
      {"cups:", PrinterDestination::kCupsPdf, ""},
      {"cups:Office Laser", PrinterDestination::kCupsPdf, "Office Laser"},
      {"cups-raw:Epson;rm -rf ~", PrinterDestination::kCupsRaw, "Epson;rm -rf ~"},
      {"/dev/usb/lp0", PrinterDestination::kDevice, "/dev/usb/lp0"},
      {"/dev/null", PrinterDestination::kDevice, "/dev/null"},
      {"picture.prn", PrinterDestination::kRawFile, "picture.prn"},
      {"out/Picture.PDF", PrinterDestination::kPdfFile, "out/Picture.PDF"},
      {"sheet.png", PrinterDestination::kPngFile, "sheet.png"},
      {"odd.pdf/stream", PrinterDestination::kRawFile, "odd.pdf/stream"},
      {"printout", PrinterDestination::kRawFile, "printout"},
  };
  for (const Case& c : cases) {
    const PrinterDestination d = printing::ParseDestination(c.text);
    EXPECT_EQ(d.kind, c.kind) << c.text;
    EXPECT_EQ(d.target, c.target) << c.text;
  }
}

TEST(PrinterBackends, TheQueueIsOneWordOfThePrintCommand) {
  using Words = std::vector<std::string>;
  // Each word is an element of its own, so the blanks and the semicolon in the queue's name have
  // no meaning to anyone but lp. The "--" ends the options, so what follows it is read as a file
  // name.
  EXPECT_EQ(printing::LpArguments("Office Laser; rm -rf ~", true, "/tmp/job"),
            (Words{"lp", "-d", "Office Laser; rm -rf ~", "-t", "Zig-Zaggo picture", "-o", "raw",
                   "--", "/tmp/job"}));
  // A queue that looks like an option is still taken as the value of -d, because it directly
  // follows it.
  EXPECT_EQ(printing::LpArguments("-x", false, "/tmp/job"),
            (Words{"lp", "-d", "-x", "-t", "Zig-Zaggo picture", "--", "/tmp/job"}));
  // With no queue the -d is left out altogether, and lp picks the destination itself.
  EXPECT_EQ(printing::LpArguments("", false, "/tmp/job"),
            (Words{"lp", "-t", "Zig-Zaggo picture", "--", "/tmp/job"}));
}

TEST(PrinterBackends, RawQueueGetsTheExactBytesWithoutAShell) {
  FakeSpooler spooler;
  // If a shell ever read this name, the part after the semicolon would run and leave a file called
  // "pwned", which the last checks look for.
  const std::string queue = "Office Laser; touch pwned";
  // Both lines name the queue in full, blanks and semicolon included, so Status has to match the
  // whole name to find it ready.
  spooler.Put("state", "printer " + queue + " is idle.  enabled since today\n" + queue +
                           " accepting requests since today\n");
  auto printer = printing::MakePrinterBackend("cups-raw:" + queue);
  EXPECT_EQ(printer->Status(), kPrinterReady);
  const Bytes stream = testing::PictureStream();
  Send(*printer, stream);
  const PrinterJobNote note = printer->EndJob(true);
  EXPECT_EQ(note.line1, "");
  const std::vector<std::string> args = spooler.LpArgs();
  // The nine words are lp, -d, the queue, -t, the title, -o, raw, -- and the path of the document.
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(
      std::vector<std::string>(args.begin(), args.end() - 1),
      std::vector<std::string>({"lp", "-d", queue, "-t", "Zig-Zaggo picture", "-o", "raw", "--"}));
  EXPECT_FALSE(std::filesystem::exists(args.back())) << "the spooled copy is removed";
  EXPECT_EQ(testing::ReadBytes(spooler.Path("lp-doc")), stream);
  // The print command inherits the game's environment, so a server chosen with CUPS_SERVER reaches
  // lp. The newline comes from the script's echo.
  EXPECT_EQ(testing::ReadTextFile(spooler.Path("lp-env")), "127.0.0.1:9\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(spooler.Path("bin/pwned")));
}

TEST(PrinterBackends, PdfQueueGetsThePrintout) {
  FakeSpooler spooler;
  spooler.Put("state", "printer desk is idle.\ndesk accepting requests\n");
  auto printer = printing::MakePrinterBackend("cups:desk");
  ASSERT_EQ(printer->Status(), kPrinterReady);
  const Bytes stream = testing::PictureStream();
  Send(*printer, stream);
  EXPECT_EQ(printer->EndJob(true).line1, "");
  EXPECT_EQ(spooler.LpArgs()[2], "desk");
  std::vector<printing::PrintedPage> shown;
  std::string error;
  // The document handed to lp is drawn again from the PDF, so the check is on what would appear on
  // paper and not on the PDF's bytes.
  ASSERT_TRUE(testing::RasterisePdf(spooler.Path("lp-doc"), spooler.Path("shown"), shown, error))
      << error;
  ASSERT_EQ(shown.size(), 1u);
  const printing::Paper paper = printing::LocalePaper();
  // Both sides come from the same stream and the same paper size; one has passed through the PDF
  // and the other is rendered directly, and no dot may differ.
  EXPECT_EQ(testing::InkDifferences(shown[0], printing::RenderEscp(stream, paper)[0]), 0);
}

TEST(PrinterBackends, TheQueueStateDecidesTheStatus) {
  struct Case {
    const char* name;
    const char* state;  // nullptr: lpstat does not know the queue
    int status;
  };
  // Ready takes both an enabled printer and a queue that accepts jobs; a queue busy printing is
  // still ready. Two cases guard against loose matching: "not accepting requests" contains
  // "accepting requests", and the name "qq" begins with the "q" that was asked for.
  const Case cases[] = {
      {"idle", "printer q is idle.  enabled since x\nq accepting requests since x\n",
       kPrinterReady},
      {"printing", "printer q now printing q-3.  enabled since x\nq accepting requests\n",
       kPrinterReady},
      {"stopped", "printer q disabled since x -\n\tPaused\nq accepting requests since x\n",
       kPrinterTimeOutBit},
      {"rejecting", "printer q is idle.  enabled since x\nq not accepting requests since x -\n",
       kPrinterTimeOutBit},
      {"another queue's answer", "printer qq is idle.\nqq accepting requests\n",
       kPrinterTimeOutBit},
      {"unknown", nullptr, kPrinterTimeOutBit},
  };
  for (const Case& c : cases) {
    // A new spooler for each case means that no "state" file is left over from the case before,
    // which the unknown queue depends on.
    FakeSpooler spooler;
    if (c.state != nullptr) spooler.Put("state", c.state);
    EXPECT_EQ(printing::MakePrinterBackend("cups:q")->Status(), c.status) << c.name;
    EXPECT_EQ(printing::MakePrinterBackend("cups-raw:q")->Status(), c.status) << c.name;
  }
  // No spooler on the machine at all.
  testing::ScratchDir empty;
  // PATH now holds only an empty folder, so lpstat cannot be found at all, and this must give the
  // same status as an unknown queue.
  EnvSetting path("PATH", empty.path());
  EXPECT_EQ(printing::MakePrinterBackend("cups:q")->Status(), kPrinterTimeOutBit);
}

TEST(PrinterBackends, AJobTheSpoolerRefusesIsToldToThePlayer) {
  FakeSpooler spooler;
  spooler.Put("state", "printer q is idle.\nq accepting requests\n");
  // The queue looks ready and lp runs, but it exits with 1, so the refusal shows only at the end
  // of the job.
  spooler.Put("lp-rc", "1");
  auto printer = printing::MakePrinterBackend("cups-raw:q");
  Send(*printer, {0x1B, 0x33, 0x14, 0x0D, 0x0A});
  const PrinterJobNote note = printer->EndJob(false);
  // A queue the player named is not quietly replaced by a saved picture: the failure is told. With
  // the default destination a refused job is saved instead, as a later test shows.
  EXPECT_EQ(note.line1, "I could not send it");
  EXPECT_EQ(note.line2, "to the printer!");
}

// A print command that hangs (a spooler far away) ends as soon as the game does, and the job's
// file goes with it.
TEST(PrinterBackends, AHangingPrintCommandEndsWithTheGame) {
  FakeSpooler spooler;
  spooler.Put("state", "printer q is idle.\nq accepting requests\n");
  std::filesystem::create_directories(spooler.Path("tmp"));
  // Temporary files go to a folder that is otherwise empty, so a job's file left behind would show
  // up in the listing at the end.
  EnvSetting tmpdir("TMPDIR", spooler.Path("tmp"));
  // Only lp is replaced; lpstat still answers at once. With exec the sleep takes over the shell's
  // process, so ending that one process ends the command.
  testing::WriteTextFile(spooler.Path("bin/lp"), "#!/bin/sh\nexec sleep 30\n");
  std::filesystem::permissions(spooler.Path("bin/lp"), std::filesystem::perms::owner_all);
  // One start serves both destinations. The first job is given up after 300 ms; for the second
  // that time has already passed, so its first question is answered with no. The bound of 2
  // seconds therefore covers both jobs together.
  const auto start = std::chrono::steady_clock::now();
  printing::ProgramWait wait;
  wait.still_wanted = [&] {
    return std::chrono::steady_clock::now() - start <= std::chrono::milliseconds(300);
  };
  for (const char* destination : {"cups-raw:q", "cups:q"}) {
    SCOPED_TRACE(destination);
    auto printer = printing::MakePrinterBackend(destination, wait);
    Send(*printer, testing::PictureStream());
    const PrinterJobNote note = printer->EndJob(true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("a hanging print command ended %.2f s after the start\n", seconds);
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(note.line1, "I could not send it");
    EXPECT_EQ(note.line2, "to the printer!");
    EXPECT_TRUE(testing::EntriesOf(spooler.Path("tmp")).empty());
  }
}

TEST(PrinterBackends, AJobCutShortDeliversWhatCameAndAnEmptyOneNothing) {
  FakeSpooler spooler;
  spooler.Put("state", "printer q is idle.\nq accepting requests\n");
  auto printer = printing::MakePrinterBackend("cups-raw:q");
  // Ending a job that received no bytes is neither an error nor a reason to start lp.
  EXPECT_EQ(printer->EndJob(false).line1, "");
  EXPECT_FALSE(std::filesystem::exists(spooler.Path("lp-args"))) << "no job for no bytes";
  // The last two bytes, ESC L, open an ESC/P graphics command whose counts never come. A raw queue
  // must pass on such a broken end unchanged and not hold it back waiting for the rest.
  const Bytes part = {0x1B, 0x33, 0x14, 0x0D, 0x0A, 0x1B, 0x4C};
  Send(*printer, part);
  printer->EndJob(false);
  EXPECT_EQ(testing::ReadBytes(spooler.Path("lp-doc")), part);
}

TEST(PrinterBackends, WithoutAPrinterThePictureIsSavedAmongThePictures) {
  struct Case {
    const char* name;
    const char* user_dirs;  // nullptr: no user-dirs.dirs
    std::vector<std::string> folders;
    const char* saved_in;  // below HOME
    const char* line2;
  };
  // The folder the user chose wins when it exists, even beside "Pictures". If it is missing,
  // "Pictures" is used. The value "$HOME/" names the home folder itself, and with no "Pictures"
  // there either the file goes straight into it, which changes the second line of the note.
  const Case cases[] = {
      {"Pictures", nullptr, {"Pictures"}, "Pictures", "in your Pictures!"},
      {"a pictures folder of the user's choice",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"Pictures", "Bilder"},
       "Bilder",
       "in your Pictures!"},
      {"a chosen folder that is missing",
       "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n",
       {"Pictures"},
       "Pictures",
       "in your Pictures!"},
      {"no pictures folder", "XDG_PICTURES_DIR=\"$HOME/\"\n", {}, "", "in your home folder!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpooler spooler;  // with no default printer
    const std::string home = spooler.Path("home");
    for (const std::string& f : c.folders) std::filesystem::create_directories(home + "/" + f);
    if (c.user_dirs != nullptr) {
      std::filesystem::create_directories(home + "/.config");
      // XDG_CONFIG_HOME points to this .config folder, so this is the user-dirs.dirs that gets
      // read.
      testing::WriteTextFile(home + "/.config/user-dirs.dirs", c.user_dirs);
    }
    auto printer = printing::MakePrinterBackend("");
    ASSERT_EQ(printer->Status(), kPrinterReady);
    const Bytes stream = testing::PictureStream();
    // The two jobs follow each other closely, often within the same second, while the time in the
    // file's name counts only whole seconds. The second picture must still get a name of its own
    // and not replace the first.
    for (int job = 0; job < 2; ++job) {
      Send(*printer, stream);
      const auto start = std::chrono::steady_clock::now();
      const PrinterJobNote note = printer->EndJob(true);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      std::printf("end of job to PDF saved: %.1f ms\n", ms);
      EXPECT_EQ(note.line1, "I saved your picture");
      EXPECT_EQ(note.line2, c.line2);
      EXPECT_LE(note.line1.size(), 20u);
      EXPECT_LE(note.line2.size(), 20u);
    }
    const std::string folder = home + (c.saved_in[0] ? std::string("/") + c.saved_in : "");
    std::vector<std::string> pdfs;
    for (const std::string& name : testing::EntriesOf(folder)) {
      // When the picture is saved in the home folder itself, other entries such as .config stand
      // beside it, so only the .pdf names are counted. The size is tested first because a shorter
      // name would make the subtraction wrap round.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".pdf") pdfs.push_back(name);
    }
    ASSERT_EQ(pdfs.size(), 2u) << "each job has a name of its own";
    EXPECT_EQ(pdfs[0].rfind("Zig-Zaggo picture ", 0), 0u) << pdfs[0];
    std::vector<printing::PrintedPage> shown;
    std::string error;
    ASSERT_TRUE(testing::RasterisePdf(folder + "/" + pdfs[1], spooler.Path("shown"), shown, error))
        << error;
    EXPECT_EQ(
        testing::InkDifferences(shown[0], printing::RenderEscp(stream, printing::LocalePaper())[0]),
        0);
    // Without a default printer no print command may be started at all.
    EXPECT_FALSE(std::filesystem::exists(spooler.Path("lp-args")));
  }
}

TEST(PrinterBackends, TheSavedPicturesNameIsInThePlayersLanguage) {
  const std::pair<const char*, const char*> languages[] = {
      {"en", "Zig-Zaggo picture "},    {"fr", "Dessin Zig-Zaggo "},
      {"de", "Zig-Zaggo-Bild "},       {"es", "Dibujo de Zig-Zaggo "},
      {"it", "Disegno di Zig-Zaggo "}, {"pt", "Desenho do Zig-Zaggo "},
      {"nl", "Zig-Zaggo-tekening "},
  };
  for (const auto& [language, start] : languages) {
    SCOPED_TRACE(language);
    // The language is chosen before the printer is made and the job ends, since the file's name is
    // built from the translated words.
    ChooseLanguage(language, ZZ_LOCALE_DIR);
    FakeSpooler spooler;  // with no default printer
    std::filesystem::create_directories(spooler.Path("home/Pictures"));
    auto printer = printing::MakePrinterBackend("");
    Send(*printer, testing::PictureStream());
    printer->EndJob(true);
    const std::vector<std::string> saved = testing::EntriesOf(spooler.Path("home/Pictures"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind(start, 0), 0u) << saved[0];
    // The date and time follow: 2026-05-17 14.03.27.pdf
    EXPECT_EQ(saved[0].size(), std::string(start).size() + 23) << saved[0];
  }
  // The language holds for the whole process, and the tests after this one compare the English
  // words.
  ChooseLanguage("en", ZZ_LOCALE_DIR);
}

TEST(PrinterBackends, TheSavedPicturesNameIsASafeFileName) {
  const std::string stamp = "2026-05-17 14.03.27";
  EXPECT_EQ(printing::SavedPictureNameOf("Dessin %s", stamp), "Dessin " + stamp);
  // The date may stand anywhere in the translated words, and a colon is kept.
  EXPECT_EQ(printing::SavedPictureNameOf("%s: Bild", stamp), stamp + ": Bild");
  // A slash would turn the first part into a folder, so it becomes a dash.
  EXPECT_EQ(printing::SavedPictureNameOf("a/b %s", stamp), "a-b " + stamp);
  // Control characters, here 0x01, the tab, the newline and 0x7F, are dropped without a blank in
  // their place, so "tab" and "here" join.
  EXPECT_EQ(printing::SavedPictureNameOf("\x01tab\there\n %s\x7f", stamp), "tabhere " + stamp);
  // The slash becomes a dash, giving "..-" and the date, and then the leading dots go, so the name
  // can neither climb out of the folder nor be hidden.
  EXPECT_EQ(printing::SavedPictureNameOf("../%s", stamp), "-" + stamp);
  // Blanks and dots are both taken off the front; removing only the blank would leave a hidden
  // file.
  EXPECT_EQ(printing::SavedPictureNameOf(" .hidden %s", stamp), "hidden " + stamp);
  // No place for the date, or two: no name of its own.
  EXPECT_EQ(printing::SavedPictureNameOf("Dessin", stamp), "");
  EXPECT_EQ(printing::SavedPictureNameOf("%s %s", stamp), "");
  // The 300 letters and the 19 of the date make 319 bytes, more than the 255 that Linux allows in
  // one name.
  EXPECT_EQ(printing::SavedPictureNameOf(std::string(300, 'x') + "%s", stamp), "");
}

TEST(PrinterBackends, TheDefaultPrinterGetsThePictureWhenThereIsOne) {
  FakeSpooler spooler;
  spooler.Put("default", "system default destination: desk\n");
  spooler.Put("state", "printer desk is idle.\ndesk accepting requests\n");
  std::filesystem::create_directories(spooler.Path("home/Pictures"));
  // The empty destination looks for a default printer first and falls back on saving, so this one
  // backend goes through both paths in the course of the test.
  auto printer = printing::MakePrinterBackend("");
  ASSERT_EQ(printer->Status(), kPrinterReady);
  Send(*printer, testing::PictureStream());
  EXPECT_EQ(printer->EndJob(true).line1, "");
  EXPECT_EQ(spooler.LpArgs()[2], "desk");
  // The folder is there, so an empty one shows that a printed picture is not saved as well.
  EXPECT_TRUE(testing::EntriesOf(spooler.Path("home/Pictures")).empty());

  // A default printer that is stopped is off-line to the game.
  spooler.Put("state", "printer desk disabled since x -\ndesk accepting requests\n");
  // The same backend gives a new answer after the file has changed, so the queue's state is asked
  // for again and not remembered from the first call.
  EXPECT_EQ(printer->Status(), kPrinterTimeOutBit);

  // A job the spooler will not take is saved instead.
  spooler.Put("state", "printer desk is idle.\ndesk accepting requests\n");
  // The queue still reports itself ready; only lp's exit code says that the job was refused.
  spooler.Put("lp-rc", "2");
  ASSERT_EQ(printer->Status(), kPrinterReady);
  Send(*printer, testing::PictureStream());
  EXPECT_EQ(printer->EndJob(true).line1, "I saved your picture");
  // The folder was empty after the first job, so the one file in it comes from the refused job.
  EXPECT_EQ(testing::EntriesOf(spooler.Path("home/Pictures")).size(), 1u);
}

// A print server that takes the connection and never answers: every call to the spooler's
// programs ends within its limit, and the picture is kept as when there is no printer.
TEST(PrinterBackends, ASpoolerThatNeverAnswersCountsAsNoPrinter) {
  for (const char* destination : {"", "cups:desk", "cups-raw:desk"}) {
    SCOPED_TRACE(destination);
    FakeSpooler spooler;
    spooler.Put("default", "system default destination: desk\n");
    spooler.Put("state", "printer desk is idle.\ndesk accepting requests\n");
    // The scripts look for "silent" first, so the good answers in "default" and "state" are never
    // given.
    spooler.Put("silent", "");
    std::filesystem::create_directories(spooler.Path("home/Pictures"));
    printing::ProgramWait wait;
    wait.limit_ms = 300;
    int asked = 0;
    // Counts the calls and never gives up, so it is the limit of 300 ms that ends each wait.
    wait.still_wanted = [&asked] {
      ++asked;
      return true;
    };
    auto printer = printing::MakePrinterBackend(destination, wait);
    const auto start = std::chrono::steady_clock::now();
    // Ready even for a queue named outright: when the spooler gives no answer the picture can
    // still be saved, unlike a queue that is known to be stopped, which is off-line.
    EXPECT_EQ(printer->Status(), kPrinterReady);
    Send(*printer, testing::PictureStream());
    const PrinterJobNote note = printer->EndJob(true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(note.line1, "I saved your picture");
    EXPECT_EQ(note.line2, "in your Pictures!");
    EXPECT_EQ(testing::EntriesOf(spooler.Path("home/Pictures")).size(), 1u);
    // Two status calls of 0.3 s at most, and no job handed to the silent spooler.
    EXPECT_LT(seconds, 3.0);
    EXPECT_GT(asked, 0) << "the window was not let draw meanwhile";
  }
}

TEST(PrinterBackends, GivingUpOnASilentSpoolerEndsTheCallAtOnce) {
  FakeSpooler spooler;
  spooler.Put("silent", "");
  printing::ProgramWait wait;
  wait.limit_ms = printing::kSpoolerLimitMs;  // the usual limit of a few seconds
  int asked = 0;
  // Says yes four times and no at the fifth call. The check for exactly 5 at the end shows that a
  // no is obeyed at once and not asked for again.
  wait.still_wanted = [&asked] { return ++asked < 5; };  // Esc after a few slices
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printing::RunProgram({"lpstat", "-d"}, true, output, wait), printing::kProgramNoAnswer);
  // The time must stay well below the usual limit, or it would not show whether the no or the
  // limit ended the call.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(asked, 5);
}

// A spooler's program gone wrong, whatever it does, ends within its limit (counted from its
// start), keeps the game's memory small, and is stopped with every helper it started.
TEST(PrinterBackends, ASpoolerProgramEndsWithinItsLimitWhateverItDoes) {
  struct Case {
    const char* name;
    const char* body;  // of lpstat; it writes its process id to "program"
    int limit_ms;
    int give_up_after;  // still_wanted says no at this call; 0: never
    int result;
    const char* output;  // what RunProgram gives back, or how it begins when it floods
  };
  // An answer counts only when the program has exited and its output has closed: a helper that
  // holds the output open, or a program that closes it and runs on, both give kProgramNoAnswer.
  // What had been read by then is still handed back. A limit of 0 sets no time limit, so the case
  // with Esc runs until still_wanted says no at the fifth call.
  const Case cases[] = {
      {"answers", "echo 'system default destination: q'", 3000, 0, 0,
       "system default destination: q\n"},
      {"floods through a helper", "yes 'system default destination: q'", 300, 0,
       printing::kProgramNoAnswer, "system default destination: q\nsystem default"},
      {"keeps talking", "while :; do echo .; sleep 0.001; done", 300, 0, printing::kProgramNoAnswer,
       ".\n"},
      {"keeps talking until Esc", "while :; do echo .; sleep 0.001; done", 0, 5,
       printing::kProgramNoAnswer, ".\n"},
      {"leaves a helper holding its output", "sleep 600 & echo $! > \"$D/helper\"; echo q", 300, 0,
       printing::kProgramNoAnswer, "q\n"},
      {"closes its output and runs on", "exec >/dev/null 2>&1; exec sleep 600", 300, 0,
       printing::kProgramNoAnswer, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpooler spooler;
    // $$ is the shell's own process id, and it stays the same when the body replaces the shell
    // with exec, so "program" names the right process in every case.
    spooler.Script("lpstat", std::string("echo $$ > \"$D/program\"\n") + c.body + "\n");
    printing::ProgramWait wait;
    wait.limit_ms = c.limit_ms;
    int asked = 0;
    // asked is raised before it is compared, so the first value is 1 and a give_up_after of 0
    // never matches.
    wait.still_wanted = [&] { return ++asked != c.give_up_after; };
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(printing::RunProgram({"lpstat", "-d"}, true, output, wait), c.result);
    std::printf("%s: %.2f s, %zu bytes\n", c.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                output.size());
    // The flooding helper writes far faster than it is stopped, so this bound holds only if
    // reading stops keeping bytes at the limit.
    EXPECT_LE(output.size(), printing::kProgramOutputLimit);
    // Only the beginning is compared, because how much a flooding or talking program writes in its
    // time varies from run to run.
    EXPECT_EQ(output.substr(0, std::string(c.output).size()), c.output);
    if (c.give_up_after > 0) {
      EXPECT_EQ(asked, c.give_up_after);
    }
    // The program has been reaped, and its helper stopped with it.
    const pid_t program = std::atoi(testing::ReadTextFile(spooler.Path("program")).c_str());
    ASSERT_GT(program, 0);
    int status = 0;
    // The answer -1 means that this is no longer a child of the test. A program still running
    // would give 0, and one that ended without being reaped would give its own id.
    EXPECT_EQ(::waitpid(program, &status, WNOHANG), -1);
    EXPECT_FALSE(Running(program));
    const std::string helper_text = testing::ReadTextFile(spooler.Path("helper"));
    if (!helper_text.empty()) {
      // The helper is a child of the script and not of the test, so waitpid cannot ask about it
      // and its state is read from /proc.
      const pid_t helper = std::atoi(helper_text.c_str());
      // The signal takes effect a little later than RunProgram returns, so the helper gets up to
      // 20 seconds to go; the loop ends as soon as it has.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (Running(helper) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_FALSE(Running(helper)) << "the helper " << helper << " runs on";
      // After a failed check the helper is ended here, so that it does not sleep on for the rest
      // of its ten minutes.
      if (Running(helper)) ::kill(helper, SIGKILL);
    }
  }
}

// What the player is told about a printout file that cannot be written, before anything is
// sent; each line clears the alert's icon.
TEST(PrinterBackends, APrintoutFileThatCannotBeWrittenIsToldInItsOwnWords) {
  testing::ScratchDir dir;
  const std::string& base = dir.path();
  std::filesystem::create_directory(base + "/folder.prn");
  // The link's target does not exist, so a plain open for writing with O_CREAT would make
  // "gone.txt" through the link.
  std::filesystem::create_symlink(base + "/gone.txt", base + "/dangling.prn");
  testing::WriteTextFile(base + "/precious.txt", "keep me");
  std::filesystem::create_symlink(base + "/precious.txt", base + "/link.prn");
  // Opening a pipe for writing normally waits until someone reads it, and nobody does here, so the
  // problem has to be found from the kind of file.
  ASSERT_EQ(::mkfifo((base + "/pipe.prn").c_str(), 0600), 0);
  testing::WriteTextFile(base + "/old.prn", "old");
  struct Case {
    std::string path;
    std::string line1;
    std::string line2;
  };
  // A new name and an existing plain file are no problem. A path that goes on below a plain file,
  // "old.prn/x.pdf", is told in the same words as a missing folder, and a link is refused whether
  // its target exists or not.
  std::vector<Case> cases = {
      {base + "/new.prn", "", ""},
      {base + "/old.prn", "", ""},
      {base + "/no/such/folder/x.prn", "The printout folder", "is not there!"},
      {base + "/old.prn/x.pdf", "The printout folder", "is not there!"},
      {base + "/folder.prn", "Your printout name", "is a folder!"},
      {base + "/dangling.prn", "Your printout file", "is a broken link!"},
      {base + "/link.prn", "Your printout file", "is only a link!"},
      {base + "/pipe.prn", "Your printout file", "is not a plain file!"},
  };
  if (::geteuid() != 0) {
    // Permissions hold back everyone but the administrator.
    std::filesystem::create_directory(base + "/locked");
    // Read and execute without write lets the folder be listed and entered, but no file can be
    // made in it.
    std::filesystem::permissions(
        base + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    cases.push_back({base + "/locked/x.prn", "Your printout file", "can't be written!"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto printer = printing::MakePrinterBackend(c.path);
    const PrinterJobNote note = printer->Problem();
    EXPECT_EQ(note.line1, c.line1);
    EXPECT_EQ(note.line2, c.line2);
    EXPECT_LE(note.line1.size(), 20u);
    EXPECT_LE(note.line2.size(), 20u);
  }
  // The link to this file was among the cases, so asking about a problem must not have written
  // through it.
  EXPECT_EQ(testing::ReadTextFile(base + "/precious.txt"), "keep me");
  // A printer device that is not there keeps the printer's own message.
  EXPECT_EQ(printing::MakePrinterBackend("/dev/usb/lp99")->Problem().line1, "");
  // Problem has nothing to say about a missing device; Status reports it through the printer's own
  // error bit.
  EXPECT_EQ(printing::MakePrinterBackend("/dev/usb/lp99")->Status(), kPrinterIoErrorBit);
}

TEST(PrinterBackends, AFileOfBytesIsReplacedByEachJob) {
  testing::ScratchDir dir;
  auto printer = printing::MakePrinterBackend(dir.path() + "/picture.prn");
  ASSERT_EQ(printer->Status(), kPrinterReady);
  const Bytes first = testing::PictureStream();
  Send(*printer, first);
  printer->EndJob(true);
  // The bare name and the full path given to the printer are the same file, because the scratch
  // folder is the working folder.
  EXPECT_EQ(testing::ReadBytes("picture.prn"), first);
  // The second job is made shorter than the picture, so writing over the old file without cutting
  // it would leave the first job's end behind.
  const Bytes second = {0x1B, 0x33, 0x14, 0x0D, 0x0A, 0x0D, 0x0A, 0x0C};
  Send(*printer, second);
  printer->EndJob(true);
  EXPECT_EQ(testing::ReadBytes("picture.prn"), second);
}

// What a path under /dev is decides: a character device is a printer, a plain file a printout
// file replaced whole by each job, a name that is not there a printer that is off, except in a
// file system of files mounted there (/dev/shm), where it is a printout file yet to be made.
TEST(PrinterBackends, WhatAPathUnderDevIsDecidesHowItIsPrinted) {
  DevShmFolder shm;
  if (shm.path().empty()) GTEST_SKIP() << "no /dev/shm of its own to write into";
  // A run of one letter that is easy to find again in the new file if any of the old printout is
  // left.
  const std::string old_printout(349, 'o');
  struct Case {
    std::string path;
    const char* there;  // "plain", "block device" or "" for nothing
    PrinterDestination::Kind kind;
    const char* problem;  // the note's second line before printing
  };
  // The file system makes the difference for a name that is not there: straight under /dev it is a
  // printer that is off, while in /dev/shm the ending decides as usual. There a missing folder is
  // told as a problem, and the folder itself counts as a raw file that cannot be written.
  std::vector<Case> cases = {
      {"/dev/null", "", PrinterDestination::kDevice, ""},
      {"/dev/usb/lp99", "", PrinterDestination::kDevice, ""},
      {"/dev/zz-no-printer", "", PrinterDestination::kDevice, ""},
      {shm.path() + "/old.pdf", "plain", PrinterDestination::kPdfFile, ""},
      {shm.path() + "/old.prn", "plain", PrinterDestination::kRawFile, ""},
      {shm.path() + "/new.png", "", PrinterDestination::kPngFile, ""},
      {shm.path() + "/no/such/folder/x.pdf", "", PrinterDestination::kPdfFile, "is not there!"},
      {shm.path(), "", PrinterDestination::kRawFile, "is a folder!"},
  };
  // A disk is no printer (making its node needs root).
  if (::mknod((shm.path() + "/disk").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0) {
    // The case is added only when the node could be made, so without root the other cases still
    // run.
    cases.push_back({shm.path() + "/disk", "block device", PrinterDestination::kRawFile,
                     "is not a plain file!"});
  }
  const Bytes stream = testing::PictureStream();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (std::string(c.there) == "plain") testing::WriteTextFile(c.path, old_printout);
    EXPECT_EQ(printing::ParseDestination(c.path).kind, c.kind);
    auto printer = printing::MakePrinterBackend(c.path);
    EXPECT_EQ(printer->Problem().line2, c.problem);
    // Devices are not written to here, and a path with a problem has nothing to compare.
    if (c.kind == PrinterDestination::kDevice || c.problem[0] != '\0') continue;
    ASSERT_EQ(printer->Status(), kPrinterReady);
    Send(*printer, stream);
    EXPECT_EQ(printer->EndJob(true).line1, "");
    const Bytes written = testing::ReadBytes(c.path);
    if (c.kind == PrinterDestination::kRawFile) {
      EXPECT_EQ(written, stream);
    } else {
      ASSERT_GT(written.size(), 8u);
      // Both formats are known by their first four bytes: "%PDF", or 0x89 and "PNG".
      EXPECT_EQ(std::string(written.begin(), written.begin() + 4),
                c.kind == PrinterDestination::kPdfFile ? "%PDF" : "\x89PNG");
      // No run of the old file's letter may be left anywhere in the new one.
      EXPECT_EQ(std::string(written.begin(), written.end()).find("ooo"), std::string::npos);
    }
  }
  std::vector<printing::PrintedPage> shown;
  std::string error;
  // The old file was no PDF at all, so one readable page shows that the printout replaced it
  // whole.
  ASSERT_TRUE(testing::RasterisePdf(shm.path() + "/old.pdf", shm.path() + "/shown", shown, error))
      << error;
  EXPECT_EQ(shown.size(), 1u);
}

// A game stopped while its printout took the new job's name leaves the job's part beside it:
// the next job removes every part of that printout whose game has gone, and only those.
TEST(PrinterBackends, PartsLeftByAStoppedGameAreRemovedAndNoOtherGamesPart) {
  testing::ScratchDir dir;
  const Bytes stream = testing::PictureStream();
  testing::WriteTextFile("picture.prn", "the printout of an earlier day");
  const std::string gone = std::to_string(GoneProcess());
  // A part is a hidden file beside the printout, named after it, with the process id of the game
  // that wrote it and a number.
  const std::string part = ".picture.prn.part-";
  const std::string left = part + gone + "-0";                            // removed
  // The id is that of this very process, which is running, but no one holds the file locked, so it
  // is left from an earlier process with the same id and goes.
  const std::string ours = part + std::to_string(::getpid()) + "-3";      // removed
  // The test's parent is alive, so its part counts as one still being written.
  const std::string running = part + std::to_string(::getppid()) + "-0";  // kept
  const std::string locked = part + gone + "-1";               // a game this one cannot see: kept
  // It belongs to another printout, so a job for picture.prn leaves it alone although its process
  // has gone.
  const std::string other = ".other.prn.part-" + gone + "-0";  // kept
  for (const std::string& name : {left, ours, running, locked, other}) {
    testing::WriteBytes(name, stream);
  }
  // A lock made with flock belongs to this one opening of the file, so it also holds back the
  // printer's own opening in the same process. It is kept until the job has ended, or the part
  // would be removed as left behind.
  const int held = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  auto printer = printing::MakePrinterBackend(dir.path() + "/picture.prn");
  Send(*printer, stream);
  EXPECT_EQ(printer->EndJob(true).line1, "");
  ::close(held);
  std::vector<std::string> expected = {other, locked, running, "picture.prn"};
  // EntriesOf gives the names in sorted order, so the expected ones are put in the same order. The
  // new job's own part is not among them either.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing::EntriesOf(dir.path()), expected);
  EXPECT_EQ(testing::ReadBytes("picture.prn"), stream);
}

// A replaced printout keeps who may read and write it, and never becomes a program that runs
// as its owner or group.
TEST(PrinterBackends, AReplacedPrintoutKeepsOnlyItsReadAndWriteBits) {
  struct Case {
    mode_t old_mode;
    mode_t mode;
  };
  // The new mode is the old one without its three special bits: 04755 & 0777 is 0755 and 01666 &
  // 0777 is 0666. The execute bits of the old file are kept.
  const Case cases[] = {
      {0644, 0644}, {0600, 0600}, {04755, 0755}, {02750, 0750}, {01666, 0666}, {07777, 0777},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << c.old_mode);
    testing::WriteTextFile("picture.prn", "the printout of an earlier day");
    // The mode is set with chmod after writing, because the umask does not touch it there and each
    // case starts from exactly the bits it names.
    ASSERT_EQ(::chmod("picture.prn", c.old_mode), 0);
    auto printer = printing::MakePrinterBackend(dir.path() + "/picture.prn");
    Send(*printer, {0x1B, 0x33, 0x14, 0x0D, 0x0A, 0x0C});
    EXPECT_EQ(printer->EndJob(true).line1, "");
    struct stat st {};
    ASSERT_EQ(::stat("picture.prn", &st), 0);
    // The mask 07777 drops the file's type but keeps the special bits, so one that survived would
    // be seen.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(testing::ReadBytes("picture.prn"), (Bytes{0x1B, 0x33, 0x14, 0x0D, 0x0A, 0x0C}));
  }
}

// A small file system of its own (a tmpfs, which needs root), filled up to its last bytes by
// a file called "filler" when Fill is called.
class SmallDisk {
 public:
  // Mounting is tried only as root; otherwise mounted() stays false and the tests skip. The object
  // must be declared after the scratch folder it lies in, so that it is unmounted before that
  // folder is removed.
  explicit SmallDisk(const std::string& where) : path_(where) {
    std::filesystem::create_directories(path_);
    const std::string command =
        "mount -t tmpfs -o size=256k zz-small-disk '" + path_ + "' 2>/dev/null";
    mounted_ = ::geteuid() == 0 && std::system(command.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) std::system(("umount '" + path_ + "'").c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  void Fill() const {
    const int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::vector<char> block(512, 'f');
    // Each size is written until it no longer fits, then half of it is tried, from 512 down to a
    // single byte. Stopping at 512 could leave a few hundred bytes free, enough for a small file
    // to fit after all.
    for (size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    ::close(fd);
  }
  void Empty() const { std::filesystem::remove(path_ + "/filler"); }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(PrinterBackends, AJobThatDoesNotFitLeavesTheEarlierPrintoutAsItWas) {
  testing::ScratchDir dir;
  SmallDisk disk(dir.path() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const Bytes stream = testing::PictureStream();
  for (const std::string name : {"picture.prn", "picture.pdf", "picture.png"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.path() + "/disk/" + name;
    // Written before the disk is filled, since afterwards there would be no room for it.
    testing::WriteTextFile(path, "the printout of an earlier day");
    disk.Fill();
    auto printer = printing::MakePrinterBackend(path);
    // A full disk does not show in the status: the file can be opened, and the job fails only when
    // it is saved.
    ASSERT_EQ(printer->Status(), kPrinterReady);
    Send(*printer, stream);
    const PrinterJobNote note = printer->EndJob(true);
    EXPECT_EQ(note.line1, "I could not save");
    EXPECT_EQ(testing::ReadTextFile(path), "the printout of an earlier day");
    // Nothing but the filler and the old printout may be there, so the unfinished part of the new
    // one has been removed.
    EXPECT_EQ(testing::EntriesOf(dir.path() + "/disk"), (std::vector<std::string>{"filler", name}));
    // With room again the next job replaces it whole.
    disk.Empty();
    // The same backend is used again, so a failed job must leave nothing behind that spoils the
    // next one.
    Send(*printer, stream);
    EXPECT_EQ(printer->EndJob(true).line1, "");
    EXPECT_EQ(testing::EntriesOf(dir.path() + "/disk"), std::vector<std::string>{name});
    const Bytes written = testing::ReadBytes(path);
    if (name == "picture.prn") {
      EXPECT_EQ(written, stream);
    }
    // The old text has 30 characters, so more than 100 bytes means that the new printout is in
    // place, for the PDF and the PNG as well.
    EXPECT_GT(written.size(), 100u);
    // Makes room for the next name, whose listings allow no other file on the disk.
    std::filesystem::remove(path);
  }
}

TEST(PrinterBackends, APictureThatCannotBeSavedLeavesNoFileBehind) {
  FakeSpooler spooler;  // with no default printer
  // The disk is mounted on the pictures folder itself, so the folder is found and can be entered
  // but has no space.
  SmallDisk disk(spooler.Path("home/Pictures"));
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  disk.Fill();
  auto printer = printing::MakePrinterBackend("");
  // Ready as usual: that there is no room comes out only when the picture is saved.
  ASSERT_EQ(printer->Status(), kPrinterReady);
  Send(*printer, testing::PictureStream());
  const PrinterJobNote note = printer->EndJob(true);
  EXPECT_EQ(note.line1, "I could not save");
  EXPECT_EQ(note.line2, "your picture!");
  EXPECT_EQ(testing::EntriesOf(spooler.Path("home/Pictures")), std::vector<std::string>{"filler"});
}

TEST(PrinterBackends, AFileIsNeverWrittenThroughALink) {
  testing::ScratchDir dir;
  testing::WriteTextFile("precious.txt", "keep me");
  // The link's target is a relative name, so it is looked up beside the link, in the scratch
  // folder.
  std::filesystem::create_symlink("precious.txt", "picture.prn");
  auto printer = printing::MakePrinterBackend(dir.path() + "/picture.prn");
  EXPECT_EQ(printer->Status(), kPrinterIoErrorBit);
  // The bytes are accepted although the status shows an error, and the failure is told at the end
  // of the job. A game that ignores the status therefore still gets a note.
  Send(*printer, {0x0D, 0x0A, 0x0C});
  const PrinterJobNote note = printer->EndJob(true);
  EXPECT_EQ(note.line1, "I could not save");
  EXPECT_EQ(note.line2, "your picture!");
  EXPECT_EQ(testing::ReadTextFile("precious.txt"), "keep me");
  // A folder in the way is no file to write either.
  std::filesystem::create_directory("sheet.pdf");
  EXPECT_EQ(printing::MakePrinterBackend(dir.path() + "/sheet.pdf")->Status(), kPrinterIoErrorBit);
  EXPECT_EQ(printing::MakePrinterBackend(dir.path() + "/no/such/folder/x.prn")->Status(),
            kPrinterIoErrorBit);
}

TEST(PrinterBackends, PdfAndPngFilesGetThePrintout) {
  testing::ScratchDir dir;
  const Bytes stream = testing::PictureStream();
  const printing::Paper paper = printing::LocalePaper();
  // Rendered straight from the stream, this is the sheet that the PDF must show dot for dot.
  const printing::PrintedPage expected = printing::RenderEscp(stream, paper)[0];
  for (const char* name : {"sheet.pdf", "sheet.png"}) {
    SCOPED_TRACE(name);
    auto printer = printing::MakePrinterBackend(dir.path() + "/" + name);
    ASSERT_EQ(printer->Status(), kPrinterReady);
    Send(*printer, stream);
    EXPECT_EQ(printer->EndJob(true).line1, "");
  }
  std::vector<printing::PrintedPage> shown;
  std::string error;
  ASSERT_TRUE(testing::RasterisePdf("sheet.pdf", "shown", shown, error)) << error;
  EXPECT_EQ(testing::InkDifferences(shown[0], expected), 0);
  const Bytes png = testing::ReadBytes("sheet.png");
  ASSERT_GT(png.size(), 8u);
  // The first byte of a PNG is 0x89, and its letters begin at the second.
  EXPECT_EQ(png[1], 'P');
  // IHDR: the sheet's size and one bit a pixel.
  auto word = [&](size_t at) {
    // PNG numbers have their highest byte first: the bytes 00 00 04 B0 give 0x04B0, which is 1200.
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  // The signature takes 8 bytes, the chunk's length 4 and its name 4, so the width begins at 16,
  // the height at 20, and the bits for each pixel are at 24.
  EXPECT_EQ(word(16), expected.width);
  EXPECT_EQ(word(20), expected.height);
  EXPECT_EQ(png[24], 1);
}

TEST(PrinterBackends, DeviceErrorsBecomeTheGamesFailures) {
  struct Case {
    int error;
    PrinterOutcome outcome;
    int number;
  };
  // Three errors have an outcome of their own and carry no number. The others become kOtherError
  // and keep their errno value, so that it can still be told.
  const Case cases[] = {
      {EAGAIN, PrinterOutcome::kTimeOut, 0},       {ENOSPC, PrinterOutcome::kOutOfPaper, 0},
      {EIO, PrinterOutcome::kIoError, 0},          {ENODEV, PrinterOutcome::kOtherError, ENODEV},
      {EBADF, PrinterOutcome::kOtherError, EBADF},
  };
  for (const Case& c : cases) {
    const PrinterReply reply = printing::WriteErrorReply(c.error);
    EXPECT_EQ(reply.outcome, c.outcome) << c.error;
    EXPECT_EQ(reply.error, c.number) << c.error;
  }
}

TEST(PrinterBackends, PortStatusLinesBecomeTheBiosStatusByte) {
  struct Case {
    const char* name;
    int lines;
    int status;
  };
  // LP_PERRORP is active low: set means no error.
  const Case cases[] = {
      {"ready", LP_PBUSY | LP_PSELECD | LP_PERRORP, kPrinterReady},
      {"busy", LP_PSELECD | LP_PERRORP, kPrinterSelectedBit},
      {"out of paper", LP_PBUSY | LP_PSELECD | LP_POUTPA | LP_PERRORP,
       kPrinterReady | kPrinterOutOfPaperBit},
      {"off-line", LP_PBUSY | LP_PERRORP, kPrinterNotBusyBit | kPrinterTimeOutBit},
      {"error", LP_PBUSY | LP_PSELECD, kPrinterReady | kPrinterIoErrorBit},
      {"switched off", 0, kPrinterTimeOutBit | kPrinterIoErrorBit},
  };
  // LP_PBUSY is inverted too: set means not busy, so "busy" is the case without it. A missing
  // LP_PSELECD gives the time-out bit, and a missing LP_PERRORP the error bit, so a port with no
  // line set at all shows both.
  for (const Case& c : cases) EXPECT_EQ(printing::DeviceStatusByte(c.lines), c.status) << c.name;
}

TEST(PrinterBackends, ADeviceThatStopsTakingBytesTimesOutAndOneGoneIsAnIoError) {
  // A terminal pair stands in for the printer port: nobody reads the other end, so it fills.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
  const std::string slave_path = ::ptsname(master);
  // Opened here as well as by the printer, so that the raw settings made below stay in force.
  // O_NOCTTY keeps the terminal from becoming the test's controlling one.
  const int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  // In raw mode the terminal passes the bytes on as they are and echoes none, as a printer port
  // would.
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

  ASSERT_EQ(printing::ParseDestination(slave_path).kind, PrinterDestination::kDevice);
  auto printer = printing::MakePrinterBackend(slave_path);
  EXPECT_EQ(printer->Status(), kPrinterReady) << "a port without status lines is ready";
  PrinterReply reply;
  long accepted = 0;
  // The bound only ends the test if the terminal never fills; the loop is meant to stop at the
  // first refusal.
  for (; accepted < 4'000'000; ++accepted) {
    reply = printer->Write(0x55);
    if (reply.outcome != PrinterOutcome::kAccepted) break;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(reply.outcome, PrinterOutcome::kTimeOut) << "after " << accepted << " bytes";
  char drain[4096];
  // Reading at the other end makes room for more bytes, up to 4096 of them.
  EXPECT_GT(::read(master, drain, sizeof drain), 0);
  // A time-out is not final: the same backend goes on without being opened anew.
  EXPECT_EQ(printer->Write(0x55).outcome, PrinterOutcome::kAccepted) << "room again";

  ::close(master);
  // With the other end closed, writing to the terminal fails with EIO, which is an error and no
  // longer a time-out.
  EXPECT_EQ(printer->Write(0x55).outcome, PrinterOutcome::kIoError);
  // Ending the job must also work after the device has gone.
  printer->EndJob(false);
  ::close(slave);

  auto sink = printing::MakePrinterBackend("/dev/null");
  EXPECT_EQ(sink->Status(), kPrinterReady);
  EXPECT_EQ(sink->Write(0x1B).outcome, PrinterOutcome::kAccepted);
  EXPECT_EQ(sink->EndJob(true).line1, "");
  auto missing = printing::MakePrinterBackend("/dev/no-such-printer");
  EXPECT_EQ(missing->Status(), kPrinterIoErrorBit);
  // A device that could not be opened still answers each byte, with the errno of the failed
  // opening, here ENOENT, while its status shows only the general error bit.
  EXPECT_EQ(missing->Write(0x1B).outcome, PrinterOutcome::kOtherError);
  EXPECT_EQ(missing->Write(0x1B).error, ENOENT);
}

}  // namespace
}  // namespace zz
