#pragma once

#include "framework/vst3/plugin_factory.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrilon {

// The command line of ostrilon-host (arguments after the program name):
// "render" renders the plug-in of the factory for a number of beats and reports
// what it sent, "params" lists the plug-in's parameters.
// Returns the exit status: 0 done, 1 the render or the file failed, 2 bad input
// (one line on err naming what was wrong, nothing written). With errIsTerminal
// a long render shows its progress on err.
int RunHostCommand(const std::vector<std::string>& args, vst3::IPluginFactory& factory, std::ostream& out,
                   std::ostream& err, bool errIsTerminal = false);

} // namespace ostrilon
