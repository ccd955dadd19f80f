#include "plugin/vaskor_ostrilon.h"

#include "plugin/parameter_table.h"
#include "plugin/plugin_identity.h"

#if defined(_WIN32)
#include "framework/platform/windows/webview2_backend.h"
#endif

namespace ostrilon {

// The order is part of the contract: the wrapper (with its parameter objects and
// its editor timer, held until construction ends), the members before the engine,
// the engine, the LFOs and the remaining members (all by their initialisers),
// then the parameter definitions, the reset that pushes every default through
// the parameter-change path into the engine, and last the editor-init function.
VaskorOstrilon::VaskorOstrilon(const InstanceInfo& info)
  : IPlug(info, MakePluginConfig())
{
#if defined(_WIN32)
  // The Windows deliverables show the editor in the system's WebView2 runtime.
  SetWebViewPlatform(&ProductWebViewBackend(kPluginName), nullptr);
#endif
  DefineParameterTable(*this);
  BroadcastParameterReset(ParamSourceReset);
  mEditorInitFunc = [this] { LoadEditorDocument(); };
  StartEditorTimer();
}

VaskorOstrilon::~VaskorOstrilon()
{
  // No tick may reach members that are being destroyed. Then the instance
  // leaves its link group for good (its node leaves the registry when the
  // members go), so the group's slot count returns to 0 with its last member.
  StopEditorTimer();
  LeaveLinkGroup();
}

void VaskorOstrilon::MarkParameterForEditor(int index, ParamChangeSource source)
{
  (void)source;
  if (index >= 0 && index < kParamCount)
    mParamDirty[static_cast<size_t>(index)].exchange(true);
}

} // namespace ostrilon
