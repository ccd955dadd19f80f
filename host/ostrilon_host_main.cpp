#include "host/command_line.h"
#include "host/render_command.h"
#include "plugin/plugin_factory.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  const std::vector<std::string> args = ostrilon::CommandLineArguments(argc, argv);
  ostrilon::IPluginFactory* factory = GetPluginFactory();
  if (!factory)
  {
    std::cerr << "ostrilon-host: the plug-in factory could not be built\n";
    return 1;
  }
  const int status = ostrilon::RunHostCommand(args, *factory, std::cout, std::cerr);
  factory->Release();
  return status;
}
