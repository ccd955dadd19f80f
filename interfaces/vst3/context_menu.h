/*
 * Declares how a plug-in obtains a host menu, extends it and hears what was chosen.
 * createContextMenu yields the menu, addItem pairs an item with a target and popup shows it;
 * choosing that item reaches the target's executeMenuItem with the item's tag. The item struct
 * crosses the binary boundary, so its layout is checked at compile time.
 */
#pragma once

#include "interfaces/vst3/plug_view.h"

#include <cstddef>

// The host's context menu for a parameter, shown on the plug-in's request.

namespace ostrilon::vst3 {

#pragma pack(push, 16)

struct IContextMenuItem
{
  enum Flags : int32_t
  {
    kIsSeparator = 1 << 0,
    kIsDisabled = 1 << 1,
    kIsChecked = 1 << 2,
    // Includes the kIsDisabled bit, giving 8 | 2 = 10. Compare (flags & kIsGroupStart) with
    // kIsGroupStart, since a plain disabled item also leaves a non-zero mask.
    kIsGroupStart = 1 << 3 | kIsDisabled,
    // Includes the separator bit, giving 16 | 1 = 17.
    kIsGroupEnd = 1 << 4 | kIsSeparator,
  };

  String128 name;
  int32_t tag;
  int32_t flags;
};

#pragma pack(pop)

static_assert(sizeof(IContextMenuItem) == 264 && alignof(IContextMenuItem) == 4 &&
              offsetof(IContextMenuItem, tag) == 256 && offsetof(IContextMenuItem, flags) == 260);

class IContextMenuTarget : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);

  // tag is all that tells the target which item was chosen, so items sharing a target need
  // distinct tags.
  virtual tresult OSTRILON_VST3_CALL executeMenuItem(int32_t tag) = 0;

protected:
  ~IContextMenuTarget() = default;
};

class IContextMenu : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);

  using Item = IContextMenuItem;

  virtual int32_t OSTRILON_VST3_CALL getItemCount() = 0;
  virtual tresult OSTRILON_VST3_CALL getItem(int32_t index, Item& item, IContextMenuTarget** target) = 0;
  virtual tresult OSTRILON_VST3_CALL addItem(const Item& item, IContextMenuTarget* target) = 0;
  virtual tresult OSTRILON_VST3_CALL removeItem(const Item& item, IContextMenuTarget* target) = 0;
  virtual tresult OSTRILON_VST3_CALL popup(int32_t x, int32_t y) = 0;

protected:
  ~IContextMenu() = default;
};

class IComponentHandler3 : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);

  // paramID may be null for a menu that belongs to no parameter. The plug-in
  // releases the returned menu.
  virtual IContextMenu* OSTRILON_VST3_CALL createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

protected:
  ~IComponentHandler3() = default;
};

} // namespace ostrilon::vst3
