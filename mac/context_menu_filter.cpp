/*
 * Deletes the listed items from a context menu in a single forward pass.
 */
#include "mac/context_menu_filter.h"

#include <algorithm>

namespace ostrilon::mac {

bool IsRemovedMenuItem(std::string_view identifier)
{
  return !identifier.empty() &&
         std::find(RemovedMenuItemIds.begin(), RemovedMenuItemIds.end(), identifier) != RemovedMenuItemIds.end();
}

void FilterContextMenu(IMacMenu& menu)
{
  int index = 0;
  // The count is read again each time, since every removal shrinks the menu.
  while (index < menu.ItemCount())
  {
    if (IsRemovedMenuItem(menu.ItemIdentifier(index)))
      menu.RemoveItem(index); // the next item has moved into this index
    else
      ++index;
  }
}

} // namespace ostrilon::mac
