#include "aax/create_aax_effect_parameters.h"

#include "framework/aax_host_services.h"
#include "framework/instance_info.h"
#include "plugin/plugin_creation.h"
#include "plugin/vaskor_ostrilon.h"

namespace ostrilon {

AAX_IEffectParameters* CreateAaxEffectParameters()
{
  try
  {
    VaskorOstrilon* plugin = CreatePluginObject(InstanceInfo{});
    return static_cast<AAX_CIPlugParameters*>(plugin);
  }
  catch (...)
  {
    AAX_CHostServices::Assert(__FILE__, __LINE__, "the plug-in object could not be created");
    return nullptr;
  }
}

} // namespace ostrilon
