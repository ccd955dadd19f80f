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
  std::vector<std::string> args = ostrilon::CommandLineArguments(argc, argv);
  std::string bundle = ostrilon::Vst3Module::BuiltBundlePath();
  if (args.size() >= 2 && args[0] == "--plugin")
  {
    bundle = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
#if defined(OSTRILON_EDITOR_RELAY)
  constexpr bool editorCommand = true;
  // The relay runs the plug-in this program was built with.
  if (!args.empty() && args[0] == "editor")
    return ostrilon::RunEditorRelay(args, 0, std::cout, std::cerr);
#else
  constexpr bool editorCommand = false;
#endif
  // The usage needs no plug-in.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
  {
    (args.empty() ? std::cerr : std::cout)
      << ostrilon::HostUsage(editorCommand) << "--plugin loads the plug-in from the VST 3 bundle given (by default "
      << bundle << ")\n";
    return args.empty() ? 2 : 0;
  }
  std::string error;
  std::unique_ptr<ostrilon::Vst3Module> module = ostrilon::Vst3Module::Load(bundle, &error);
  if (!module)
  {
    std::cerr << "ostrilon-host: " << error << "\n";
    return 1;
  }
  return ostrilon::RunHostCommand(args, module->Factory(), std::cout, std::cerr, StandardErrorIsTerminal(),
                                  editorCommand);
}
