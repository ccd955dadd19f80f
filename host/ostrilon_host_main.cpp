#include "host/render_command.h"
#include "plugin/plugin_factory.h"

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

int main(int argc, char** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  ostrilon::IPluginFactory* factory = GetPluginFactory();
  if (!factory)
  {
    std::cerr << "ostrilon-host: the plug-in factory could not be built\n";
    return 1;
  }
  const int status = ostrilon::RunHostCommand(args, *factory, std::cout, std::cerr, StandardErrorIsTerminal());
  factory->Release();
  return status;
}
