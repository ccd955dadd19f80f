/*
 * Plays the host side of a VST3 editor: calls from the plug-in become relay events and get an
 * immediate answer. The handler and the frame hold an event pointer that Detach clears, after
 * which they still answer but report nothing. A context menu takes over the handler's pointer and
 * the parameter when it is created, and reports them when it pops up.
 */
#include "host/relay/relay_host_records.h"

#include <cmath>

namespace ostrilon {

using namespace vst3;

namespace {

// One menu of the host: reported when it pops up, gone when released.
class RelayContextMenu final : public HostObject<IContextMenu>
{
public:
  RelayContextMenu(RelayEvents* events, std::optional<ParamID> param) : mEvents(events), mParam(param) {}

  int32_t OSTRILON_VST3_CALL getItemCount() override { return 0; }
  tresult OSTRILON_VST3_CALL getItem(int32_t, Item&, IContextMenuTarget**) override { return kResultFalse; }
  tresult OSTRILON_VST3_CALL addItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
  tresult OSTRILON_VST3_CALL removeItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
  tresult OSTRILON_VST3_CALL popup(int32_t x, int32_t y) override
  {
    if (mEvents)
      mEvents->Emit("context-menu", {{"param", mParam ? nlohmann::json(*mParam) : nlohmann::json(nullptr)},
                                     {"x", x},
                                     {"y", y}});
    return kResultOk;
  }

private:
  ~RelayContextMenu() override = default;

  RelayEvents* mEvents;
  std::optional<ParamID> mParam;
};

// JSON has no NaN or infinity, so such a value is reported as null.
nlohmann::json Value(double value)
{
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

} // namespace

tresult RelayComponentHandler::beginEdit(ParamID id)
{
  // After Detach the three edit calls return kResultFalse, whereas restartComponent still returns
  // kResultOk.
  if (!mEvents)
    return kResultFalse;
  mEvents->Emit("edit", {{"kind", "begin"}, {"id", id}});
  return kResultOk;
}

tresult RelayComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
  if (!mEvents)
    return kResultFalse;
  mEvents->Emit("edit", {{"kind", "perform"}, {"id", id}, {"value", Value(valueNormalized)}});
  return kResultOk;
}

tresult RelayComponentHandler::endEdit(ParamID id)
{
  if (!mEvents)
    return kResultFalse;
  mEvents->Emit("edit", {{"kind", "end"}, {"id", id}});
  return kResultOk;
}

tresult RelayComponentHandler::restartComponent(int32_t flags)
{
  if (mEvents)
    mEvents->Emit("restart-component", {{"flags", flags}});
  return kResultOk;
}

IContextMenu* RelayComponentHandler::createContextMenu(IPlugView* plugView, const ParamID* paramID)
{
  (void)plugView;
  // Copied by value, so the menu does not depend on the caller's pointer later. No parameter is
  // reported as null.
  const std::optional<ParamID> param = paramID ? std::optional<ParamID>(*paramID) : std::nullopt;
  if (mEvents)
    mEvents->Emit("context-menu-request", {{"param", param ? nlohmann::json(*param) : nlohmann::json(nullptr)}});
  return new RelayContextMenu(mEvents, param);
}

tresult RelayPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
  if (!view || !newSize)
    return kInvalidArgument;
  if (mEvents)
    mEvents->Emit("resize-request", {{"width", newSize->getWidth()}, {"height", newSize->getHeight()}});
  // The view gets its own copy, so nothing onSize does to the rectangle reaches the caller's. The
  // size is granted unchanged, even after Detach, and onSize runs before this call returns.
  ViewRect granted = *newSize;
  view->onSize(&granted);
  return kResultTrue;
}

} // namespace ostrilon
