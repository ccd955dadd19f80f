#pragma once

#include "interfaces/aax/aax_interfaces.h"

namespace ostrilon {

// The create-effect-parameters procedure of the description: one new plug-in
// object, built by CreatePluginObject under the creation lock, as the new
// instance's effect parameters (the host owns its one reference). Null when
// the object could not be made; no exception leaves it.
AAX_IEffectParameters* CreateAaxEffectParameters();

} // namespace ostrilon
