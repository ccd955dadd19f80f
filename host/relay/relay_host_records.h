#pragma once

#include "interfaces/vst3/context_menu.h"
#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/plug_view.h"
#include "host/hosting/host_object.h"
#include "host/relay/relay_channel.h"

#include <optional>

namespace ostrilon {

// The host's component handler as the relay plays it: each edit the plug-in
// reports (begin, perform, end) and each parameter menu it asks for becomes an
// event. The menu is the host's own, with no items; popping it up is reported
// with the position and the parameter.
class RelayComponentHandler final : public HostObject<vst3::IComponentHandler, vst3::IComponentHandler3>
{
public:
  explicit RelayComponentHandler(RelayEvents& events) : mEvents(&events) {}

  vst3::tresult OSTRILON_VST3_CALL beginEdit(vst3::ParamID id) override;
  vst3::tresult OSTRILON_VST3_CALL performEdit(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::tresult OSTRILON_VST3_CALL endEdit(vst3::ParamID id) override;
  vst3::tresult OSTRILON_VST3_CALL restartComponent(int32_t flags) override;

  vst3::IContextMenu* OSTRILON_VST3_CALL createContextMenu(vst3::IPlugView* plugView,
                                                            const vst3::ParamID* paramID) override;

  // The relay is going away: later calls are answered, not reported.
  void Detach() { mEvents = nullptr; }

private:
  ~RelayComponentHandler() override = default;

  RelayEvents* mEvents;
};

// The host's window frame around the editor view: a resize the plug-in asks
// for is reported and granted, and the view is told its new size, as a host
// that follows its plug-in's size does.
class RelayPlugFrame final : public HostObject<vst3::IPlugFrame>
{
public:
  explicit RelayPlugFrame(RelayEvents& events) : mEvents(&events) {}

  vst3::tresult OSTRILON_VST3_CALL resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

  void Detach() { mEvents = nullptr; }

private:
  ~RelayPlugFrame() override = default;

  RelayEvents* mEvents;
};

} // namespace ostrilon
