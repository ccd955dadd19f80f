#pragma once

#include <cstdint>
#include <string_view>

namespace ostrilon::mac {

// AppKit's key code of the space bar.
inline constexpr uint16_t kSpaceKeyCode = 49;

// NSEventModifierFlags bits that the rule looks at.
inline constexpr uint64_t kShiftKeyMask = 1ull << 17;
inline constexpr uint64_t kControlKeyMask = 1ull << 18;
inline constexpr uint64_t kOptionKeyMask = 1ull << 19;
inline constexpr uint64_t kCommandKeyMask = 1ull << 20;

// Whether the editor's web view answers a key equivalent itself (YES: the
// event goes no further) or leaves it to the other responders and the host's
// menus (NO). The space bar and the host's standard commands (Command with
// one of , a c h q s v w x z) are left to the host; everything else stops at
// the web view.
bool WebViewHandlesKeyEquivalent(uint16_t keyCode, uint64_t modifierFlags, std::string_view charactersIgnoringModifiers);

// Key-down and key-up events of this key go to the host (the next responder)
// instead of the page. The space bar always goes to the host on macOS.
bool KeyGoesToHost(uint16_t keyCode);

} // namespace ostrilon::mac
