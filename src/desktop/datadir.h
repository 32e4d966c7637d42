// Where the game's files are: it reads them from the current directory, so a game started
// elsewhere (from a desktop menu, from a terminal in the home folder) first moves into its data
// directory, found beside its program: ../share/zigzaggo when installed, ../data in the build.
#ifndef ZZ_DESKTOP_DATADIR_H
#define ZZ_DESKTOP_DATADIR_H

#include <string>

namespace zz {

// Whether dir holds the game's data (its sound bank or its title picture, in any letter case).
bool IsDataDir(const std::string& dir);

// The data directory for a program at program_path: program_dir/../share/zigzaggo, else
// program_dir/../data; "" when neither holds the data.
std::string DataDirBeside(const std::string& program_path);

// Stays in the current directory when it holds the data; otherwise changes into the data
// directory beside the running program (found through /proc/self/exe). False when there is
// none, and the game then runs where it was started.
bool EnterDataDir();

// The path of the program called `name` in the running program's folder; "" when it is not
// there.
std::string ProgramBeside(const std::string& name);

// The folder of the game's message catalogues beside the running program: ../share/locale when
// installed, ../locale in the build; "" when neither is there (the game then speaks English).
std::string LocaleDirBesideProgram();

}  // namespace zz

#endif  // ZZ_DESKTOP_DATADIR_H
