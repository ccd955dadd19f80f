#pragma once

#include <string_view>

namespace ostrilon {

// An absolute http or https address made only of the characters an address
// may hold (printable ASCII without blanks, quotes, angle brackets, braces,
// backslashes, carets, grave accents and bars). Such an address opens in the
// user's browser and can never be read as a program, a local file or extra
// words on a command line.
bool IsWebAddress(std::string_view uri);

} // namespace ostrilon
