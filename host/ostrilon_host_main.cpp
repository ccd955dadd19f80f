#include "host/render_command.h"
#include "plugin/plugin_factory.h"

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  ostrilon::IPluginFactory* factory = GetPluginFactory();
  if (!factory)
  {
    std::cerr << "ostrilon-host: the plug-in factory could not be built\n";
    return 1;
  }
  const int status = ostrilon::RunHostCommand(args, *factory, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
  factory->Release();
  return status;
}
