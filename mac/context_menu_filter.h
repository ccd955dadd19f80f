#pragma once

#include "mac/mac_platform.h"

#include <array>
#include <string_view>

namespace ostrilon::mac {

// The context-menu items the editor's web view never shows.
inline constexpr std::array<std::string_view, 19> RemovedMenuItemIds = {
  "WKMenuItemIdentifierCopy",
  "WKMenuItemIdentifierCopyImage",
  "WKMenuItemIdentifierCopyLink",
  "WKMenuItemIdentifierDownloadImage",
  "WKMenuItemIdentifierDownloadLinkedFile",
  "WKMenuItemIdentifierGoBack",
  "WKMenuItemIdentifierGoForward",
  "WKMenuItemIdentifierLookUp",
  "WKMenuItemIdentifierOpenFrameInNewWindow",
  "WKMenuItemIdentifierOpenImageInNewWindow",
  "WKMenuItemIdentifierOpenLink",
  "WKMenuItemIdentifierOpenLinkInNewWindow",
  "WKMenuItemIdentifierPaste",
  "WKMenuItemIdentifierSearchWeb",
  "WKMenuItemIdentifierShowHideMediaControls",
  "WKMenuItemIdentifierToggleFullScreen",
  "WKMenuItemIdentifierTranslate",
  "WKMenuItemIdentifierShareMenu",
  "WKMenuItemIdentifierSpeechMenu",
};

bool IsRemovedMenuItem(std::string_view identifier);

// Removes every item of RemovedMenuItemIds from menu; the others keep their order.
void FilterContextMenu(IMacMenu& menu);

} // namespace ostrilon::mac
