/*
 * Plays the VST 3 host for tests of the parameter menu. HostContextBytes packs a handler and a
 * view into the bytes an editor takes as its host context; through that handler the editor asks
 * for IComponentHandler3, creates a menu and pops it up. The single menu lives inside the host and
 * writes its popups and releases back there, so a test reads the whole exchange from one object.
 * References are only tallied and free nothing: the test's own scope decides how long the host
 * lives.
 */
#pragma once

#include "interfaces/vst3/context_menu.h"
#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/plug_view.h"

#include <cstring>
#include <optional>
#include <vector>

namespace ostrilon::test {

// The host's side of a parameter's context menu: a component handler that
// offers IComponentHandler3 and records each menu it makes and where it popped up.
class FakeContextMenuHost final : public vst3::IComponentHandler, public vst3::IComponentHandler3
{
public:
  struct MenuRequest
  {
    vst3::IPlugView* mView = nullptr;
    std::optional<vst3::ParamID> mParam;
  };
  struct Popup
  {
    int32_t mX = 0;
    int32_t mY = 0;
  };

  bool mOffersHandler3 = true;
  bool mMakesMenus = true;
  std::vector<MenuRequest> mRequests;
  std::vector<Popup> mPopups;
  int mReferences = 0; // added by queryInterface, released by the plug-in
  int mMenusReleased = 0;

  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
  {
    // The cast matters: IComponentHandler3 is the second base, so its part of the object lies at
    // another address than the first, and a void pointer keeps no type to correct it by.
    if (mOffersHandler3 && vst3::SameUid(iid, vst3::IComponentHandler3::iid))
    {
      *obj = static_cast<vst3::IComponentHandler3*>(this);
      ++mReferences;
      return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  uint32_t addRef() override { return static_cast<uint32_t>(++mReferences); }
  uint32_t release() override { return static_cast<uint32_t>(--mReferences); }

  vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
  vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }

  vst3::IContextMenu* createContextMenu(vst3::IPlugView* plugView, const vst3::ParamID* paramID) override
  {
    // Recorded before mMakesMenus is looked at, so a host that makes no menu still shows the
    // request. A null pointer becomes an empty optional, which keeps it apart from parameter 0.
    mRequests.push_back({plugView, paramID ? std::optional<vst3::ParamID>(*paramID) : std::nullopt});
    return mMakesMenus ? &mMenu : nullptr;
  }

private:
  class Menu final : public vst3::IContextMenu
  {
  public:
    explicit Menu(FakeContextMenuHost& host) : mHost(host) {}
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override
    {
      *obj = nullptr;
      return vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override
    {
      ++mHost.mMenusReleased;
      return 0;
    }
    int32_t getItemCount() override { return 0; }
    vst3::tresult getItem(int32_t, Item&, vst3::IContextMenuTarget**) override { return vst3::kResultFalse; }
    vst3::tresult addItem(const Item&, vst3::IContextMenuTarget*) override { return vst3::kResultFalse; }
    vst3::tresult removeItem(const Item&, vst3::IContextMenuTarget*) override { return vst3::kResultFalse; }
    vst3::tresult popup(int32_t x, int32_t y) override
    {
      mHost.mPopups.push_back({x, y});
      return vst3::kResultOk;
    }

  private:
    FakeContextMenuHost& mHost;
  };

  Menu mMenu{*this};
};

// The host context as the VST 3 view hands it over: handler, then view.
inline std::vector<uint8_t> HostContextBytes(vst3::IComponentHandler* handler, vst3::IPlugView* view)
{
  // Two pointers of eight bytes each, which takes a 64-bit build. The addresses are copied, not
  // the objects, so both must outlive whoever uses the bytes.
  std::vector<uint8_t> bytes(16);
  std::memcpy(bytes.data(), &handler, 8);
  std::memcpy(bytes.data() + 8, &view, 8);
  return bytes;
}

} // namespace ostrilon::test
