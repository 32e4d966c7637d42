// Where the printed page goes: the print spooler, a printer device, or a file. The host keeps one
// back end, made from the destination the player set (ZIGZAGGO_PRINTER), and passes the game's
// printer calls to it.
#ifndef ZZ_PLATFORM_PRINTING_PRINTER_BACKENDS_H
#define ZZ_PLATFORM_PRINTING_PRINTER_BACKENDS_H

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
};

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

// Reads a destination. A path names a device when it is under /dev/ or is a character device.
PrinterDestination ParseDestination(const std::string& text);

// Asked while a print command runs: true when the game is to end (its window closed, a request
// to end from outside), and the command is then stopped at once.
using StopCheck = std::function<bool()>;

std::unique_ptr<PrinterBackend> MakePrinterBackend(const std::string& destination,
                                                   StopCheck stop = {});

// --- Pieces the back ends are made of ---

// What the spooler's status command answered: the default queue (from "lpstat -d"; "" for
// none), and the status byte of the queue `name` (from "lpstat -p NAME -a NAME").
std::string DefaultQueueFromAnswer(const std::string& output);
int QueueStatusFromAnswer(const std::string& name, const std::string& output);

// The words of the print command for one document file; the queue stays one word, whatever is
// in it, since it never passes through a shell. An empty queue means the default printer.
std::vector<std::string> LpArguments(const std::string& queue, bool raw, const std::string& file);

// Runs a program found on PATH with the process's environment (so CUPS_SERVER and the like
// reach it), its standard output and error gathered in `output`. With `plain_messages` it runs
// in the C locale so its messages can be read. Returns its exit status, or -1 when it could
// not be run. When `stop` says so while it runs, the program is ended and -1 returned.
int RunProgram(const std::vector<std::string>& args, bool plain_messages, std::string& output,
               const StopCheck& stop = {});

// What a failed write to a printer device means to the game.
PrinterReply WriteErrorReply(int error_number);
// The BIOS status byte for the status lines a Linux printer port reports.
int DeviceStatusByte(int lp_status);

// The folder that receives saved pictures: the XDG pictures folder when it exists, else
// HOME/Pictures when it exists, else HOME. `in_pictures` tells which.
std::string PicturesFolder(const std::string& home, const std::string& config_home,
                           bool& in_pictures);

// The paper the user's locale prints on.
Paper LocalePaper();

}  // namespace zz::printing

#endif  // ZZ_PLATFORM_PRINTING_PRINTER_BACKENDS_H
