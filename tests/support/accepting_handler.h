#pragma once

#include "interfaces/vst3/edit_controller.h"
#include "host/hosting/host_object.h"

namespace ostrilon::test {

// A host's component handler that takes every edit and restart and does
// nothing with them; it counts its references as every host object does.
class AcceptingHandler final : public HostObject<vst3::IComponentHandler>
{
public:
  vst3::tresult OSTRILON_VST3_CALL beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL endEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL restartComponent(int32_t) override { return vst3::kResultOk; }
};

} // namespace ostrilon::test
