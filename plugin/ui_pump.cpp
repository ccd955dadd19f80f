#include "plugin/vaskor_ostrilon.h"

namespace ostrilon {

void VaskorOstrilon::RunUiPump()
{
  // First, whether or not the editor is open: the instance follows its link
  // group, so whatever reaches the editor below already holds the group's values.
  SyncLinkGroup();
  // Rebuilds that found another thread rebuilding are finished here at the latest.
  mEngine.CompletePendingRebuilds();
}

} // namespace ostrilon
