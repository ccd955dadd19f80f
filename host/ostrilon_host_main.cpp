#include "host/command_line/command_line.h"
#include "host/command_line/render_command.h"
#if defined(OSTRILON_EDITOR_RELAY)
#include "host/relay/editor_relay.h"
#endif
#include "host/hosting/vst3_module.h"

#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool StandardErrorIsTerminal()
{
#if defined(_WIN32)
  return _isatty(2) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

} // namespace

// ostrilon-host [--plugin <bundle.vst3>] <command> ...
// The plug-in is the VST 3 bundle given, or the one this build made.
int main(int argc, char** argv)
{
  ostrilon::EditorCommand editor;
#if defined(OSTRILON_EDITOR_RELAY)
  // The relay runs the plug-in this program was built with.
  editor = [](const std::vector<std::string>& args) { return ostrilon::RunEditorRelay(args, 0, std::cout, std::cerr); };
#endif
  return ostrilon::RunHostProgram(ostrilon::CommandLineArguments(argc, argv), ostrilon::Vst3Module::BuiltBundlePath(),
                                  std::cout, std::cerr, StandardErrorIsTerminal(), editor);
}
