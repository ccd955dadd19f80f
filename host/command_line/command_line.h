#pragma once

#include <string>
#include <vector>

namespace ostrilon {

// The program's arguments after its name, as UTF-8 text. On Windows they are
// taken from the UTF-16 command line, not from argv, whose narrow texts are
// in the system's code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

} // namespace ostrilon
