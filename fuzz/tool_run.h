// Runs one of zigzaggo-tool's commands on arbitrary bytes as its input file, in the fuzz
// target's own folder.
#ifndef ZZ_FUZZ_TOOL_RUN_H
#define ZZ_FUZZ_TOOL_RUN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "fuzz_files.h"

namespace zz::fuzz {

// `args` name the input as IN and the folder as DIR.
inline int RunToolOn(int (*command)(const tool::Args&), const std::string& input_name,
                     std::vector<std::string> args, const uint8_t* data, size_t size) {
  const std::string input = PutFile(input_name, data, size);
  for (std::string& a : args) {
    if (a == "IN") a = input;
    if (a.rfind("DIR", 0) == 0) a = ScratchFolder() + a.substr(3);
  }
  return command(args);
}

}  // namespace zz::fuzz

#endif  // ZZ_FUZZ_TOOL_RUN_H
