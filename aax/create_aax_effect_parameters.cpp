#include "aax/create_aax_effect_parameters.h"

#include "aax/noise_floor_output.h"
#include "framework/wrappers/aax/aax_host_services.h"
#include "framework/core/instance_info.h"
#include "plugin/plugin_creation.h"
#include "plugin/vaskor_ostrilon.h"

#include <memory>

namespace ostrilon {

AAX_IEffectParameters* CreateAaxEffectParameters()
{
  try
  {
    // Made first, so that a failure leaves no plug-in object behind.
    auto noiseFloor = std::make_unique<NoiseFloorOutput>();
    VaskorOstrilon* plugin = CreatePluginObject(InstanceInfo{});
    // The AAX deliverable's outputs carry the noise floor instead of silence.
    plugin->SetAudioOutputFill(std::move(noiseFloor));
    return static_cast<AAX_CIPlugParameters*>(plugin);
  }
  catch (...)
  {
    AAX_CHostServices::Assert(__FILE__, __LINE__, "the plug-in object could not be created");
    return nullptr;
  }
}

} // namespace ostrilon
