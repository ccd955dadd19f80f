#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrilon::mac {

// The web view's own URL scheme, answered from local files. No scheme is
// registered in the product; the rules stay for an editor that registers one.

// The address with "from:" replaced by "to:", or nothing when the address
// does not use the scheme from (a request of the web view's own scheme is
// answered from the file of the same address under "file").
std::optional<std::string> ChangeUrlScheme(std::string_view url, std::string_view from, std::string_view to);

// The Content-Type of a file by its extension.
std::string ContentTypeForFile(std::string_view path);

} // namespace ostrilon::mac
