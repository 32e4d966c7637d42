// Where the printed page goes: the print spooler, a printer device, or a file. The host keeps one
// back end, made from the destination the player set (ZIGZAGGO_PRINTER), and passes the game's
// printer calls to it.
#ifndef ZZ_DESKTOP_PRINTER_BACKENDS_H
#define ZZ_DESKTOP_PRINTER_BACKENDS_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "platform/printing/escp_render.h"

namespace zz::printing {

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;
  // The status byte of the BIOS printer service.
  virtual int Status() = 0;
  virtual PrinterReply Write(uint8_t byte) = 0;
  // The job is over. Spooling back ends deliver what came, also when the job was cut short:
  // that is what a printer would have put on paper by then. An empty job delivers nothing.
  virtual PrinterJobNote EndJob(bool completed) = 0;
  // What keeps a job from starting that the player can be told in plain words (a printout
  // file that cannot be written, and why); empty when nothing does.
  virtual PrinterJobNote Problem() { return {}; }
};

// How long a program may take, and what runs while it does. A program that has not answered
// within the limit, counted from its start whatever it writes meanwhile, is stopped and counts
// as no answer; so does one that `still_wanted` gives up on (called every few milliseconds, also
// while the program writes: the window draws and reads its keys meanwhile, Esc gives up, and so
// does a game that is ending). A limit of 0 waits as long as the program runs.
struct ProgramWait {
  int limit_ms = 0;
  std::function<bool()> still_wanted;
};

// What the game's print calls give the spooler's programs: a spooler that has not answered by
// then counts as no printer.
constexpr int kSpoolerLimitMs = 3000;

// RunProgram's result for a program that did not answer in time.
constexpr int kProgramNoAnswer = -2;

// The most a program may write: a spooler's answers are a few lines, so a program that writes
// more is stopped there and counts as no answer, and the game's memory stays small.
constexpr size_t kProgramOutputLimit = 16 * 1024;

struct PrinterDestination {
  enum Kind {
    kDefault,  // the spooler's default printer as a PDF, else a PDF in the user's pictures
    kCupsPdf,  // "cups:QUEUE": the printout as a PDF to that queue ("cups:" alone: the default)
    kCupsRaw,  // "cups-raw:QUEUE": the bytes as a raw job
    kDevice,   // a character device: the bytes, as the printer takes them
    kRawFile,  // a file that takes the bytes (.prn or any other name), replaced by each job
    kPdfFile,  // a .pdf file: the printout
    kPngFile,  // a .png file: the printout's first sheet
  };
  Kind kind = kDefault;
  std::string target;  // the queue or the path
};

// What the back ends tell the player about a printout, by a short name ("saved-in-pictures",
// "read-only", ...), so that the runner can show each of them: false for a name that is not one.
bool PrinterNoteNamed(const std::string& name, PrinterJobNote& note);
// The names, comma-separated, for a message about a wrong one.
std::string PrinterNoteNames();

// Reads a destination. A path names a device when it is a character device, or when it is not
// there and lies under /dev/ (a printer that is off), except in a file system of its own mounted
// there, such as /dev/shm, where it is a file yet to be made. Any other path names a file.
PrinterDestination ParseDestination(const std::string& text);

std::unique_ptr<PrinterBackend> MakePrinterBackend(const std::string& destination,
                                                   const ProgramWait& wait = {});

// --- Pieces the back ends are made of ---

// What the spooler's status command answered: the default queue (from "lpstat -d"; "" for
// none), and the status byte of the queue `name` (from "lpstat -p NAME -a NAME").
std::string DefaultQueueFromAnswer(const std::string& output);
int QueueStatusFromAnswer(const std::string& name, const std::string& output);

// The words of the print command for one document file; the queue stays one word, whatever is
// in it, since it never passes through a shell. An empty queue means the default printer.
std::vector<std::string> LpArguments(const std::string& queue, bool raw, const std::string& file);

// Runs a program found on PATH with the process's environment (so CUPS_SERVER and the like
// reach it), its standard output and error gathered in `output`, at most kProgramOutputLimit
// bytes. With `plain_messages` it runs in the C locale so its messages can be read. Returns its
// exit status, -1 when it could not be run, or kProgramNoAnswer when it did not end within the
// wait or wrote more than the limit: it is stopped then, with every helper it started.
int RunProgram(const std::vector<std::string>& args, bool plain_messages, std::string& output,
               const ProgramWait& wait = {});

// Why a printout file cannot be written, in the player's words; empty when it can.
PrinterJobNote PrintoutFileProblem(const std::string& path);

// What a failed write to a printer device means to the game.
PrinterReply WriteErrorReply(int error_number);
// The BIOS status byte for the status lines a Linux printer port reports.
int DeviceStatusByte(int lp_status);

// The folder that receives saved pictures: the XDG pictures folder when it exists, else
// HOME/Pictures when it exists, else HOME. `in_pictures` tells which.
std::string PicturesFolder(const std::string& home, const std::string& config_home,
                           bool& in_pictures);

// The name of a saved picture's file without ".pdf": `format` (the player's language's words
// with "%s" for the date and time) filled with `stamp`, as a safe file name: no slash, no control
// character, no leading dot or blank. "" when the format has not one "%s" or the name would be
// too long.
std::string SavedPictureNameOf(const std::string& format, const std::string& stamp);

// The paper the user's locale prints on.
Paper LocalePaper(const ProgramWait& wait = {});

}  // namespace zz::printing

#endif  // ZZ_DESKTOP_PRINTER_BACKENDS_H
