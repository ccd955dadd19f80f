#pragma once

#include "interfaces/vst3/plugin_factory.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ostrilon {

// The command line of ostrilon-host (arguments after the program name):
// "render" renders the plug-in of the factory for a number of beats and reports
// what it sent, "params" lists the plug-in's parameters. editorCommand: this
// program also has the "editor" command (run before this one is called), which
// the usage lists and a mistyped command may be meant as.
// Returns the exit status: 0 done, 1 the render or the file failed, 2 bad input
// (one line on err naming what was wrong, nothing written). With errIsTerminal
// a long render shows its progress on err.
// The top-level usage: every command of the program, the editor's when it has one.
std::string HostUsage(bool editorCommand);

int RunHostCommand(const std::vector<std::string>& args, vst3::IPluginFactory& factory, std::ostream& out,
                   std::ostream& err, bool errIsTerminal = false, bool editorCommand = false);

// The program's "editor" command, when it has one.
using EditorCommand = std::function<int(const std::vector<std::string>& args)>;

// The whole program: "--plugin BUNDLE.vst3" (or "--plugin=BUNDLE.vst3")
// before the command loads the plug-in from that bundle, by default from
// builtBundle, and RunHostCommand runs the command on it. The usage needs no
// plug-in. editor runs the "editor" command, which shows the plug-in this
// program was built with. Exit status as RunHostCommand's: a bundle given
// that cannot be loaded is bad input (2), the built one failing is 1.
int RunHostProgram(std::vector<std::string> args, const std::string& builtBundle, std::ostream& out,
                   std::ostream& err, bool errIsTerminal, const EditorCommand& editor);

} // namespace ostrilon
