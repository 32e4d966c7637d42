// The commands of zigzaggo-tool. Each takes the words after its name and returns the exit status.
#ifndef ZZ_TOOLS_TOOL_COMMANDS_H
#define ZZ_TOOLS_TOOL_COMMANDS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zz::tool {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;    // one line: the command and its arguments
  const char* summary;  // what it does
  int (*run)(const Args& args);
};

int Pack(const Args& args);
int Unpack(const Args& args);
int PcxEncode(const Args& args);
int PcxShow(const Args& args);
int PictureBuild(const Args& args);
int PictureCheck(const Args& args);
int PictureFromImage(const Args& args);
int ContactSheet(const Args& args);
int ImageBuild(const Args& args);
int TuneBuild(const Args& args);
int WaveSynth(const Args& args);
int BankBuild(const Args& args);
int EscpRender(const Args& args);
int Icon(const Args& args);

// True when the arguments ask for help; then the command's help has been printed.
bool WantsHelp(const Args& args, const char* help);

// The whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
// Writes the bytes as the whole file; false when it cannot be written, and then no part of it
// is left and a file that was there is as it was.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Splits the words into positional ones and "--name value" options (`with_value`) or flags;
// false with the reason in error for an unknown option or a missing value.
bool SplitArgs(const Args& args, const std::vector<std::string>& with_value,
               const std::vector<std::string>& flags, Args& positional,
               std::vector<std::pair<std::string, std::string>>& options, std::string& error);
// A whole number from low to high; false for anything else.
bool ParseInt(const std::string& text, int low, int high, int& value);
// Says what went wrong on standard error and gives the exit status 1.
int Fail(const std::string& message);
// Says in one line what is wrong with the command's words and gives the exit status 2.
int Refuse(const std::string& message);

}  // namespace zz::tool

#endif  // ZZ_TOOLS_TOOL_COMMANDS_H
