#pragma once

#include <string>
#include <string_view>

namespace ostrilon {

// The per-user folder where a product keeps its files, as UTF-8 text (it is
// not created here):
// - Windows: the user's local (non-roaming) application-data folder, a
//   backslash, then the product identifier;
// - macOS: the user's Application Support folder, a slash, then the product
//   identifier;
// - Linux: $XDG_DATA_HOME/<product>, or $HOME/.local/share/<product> when
//   XDG_DATA_HOME is unset, empty or not absolute.
// Empty when the platform names no such folder (for example HOME unset or
// relative); callers then keep no files.
std::string UserDataFolderPath(std::string_view productIdentifier);

} // namespace ostrilon
