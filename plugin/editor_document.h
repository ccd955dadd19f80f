#pragma once

#include <string>

namespace ostrilon {

// The editor document (UTF-8 HTML, every resource inline), built into the plug-in.
std::string EditorDocumentText();

} // namespace ostrilon
