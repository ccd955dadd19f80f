/*
 * Routes keys between the web view and the host by key code, then modifiers, then character.
 */
#include "mac/key_equivalent_rule.h"

namespace ostrilon::mac {

bool WebViewHandlesKeyEquivalent(uint16_t keyCode, uint64_t modifierFlags, std::string_view charactersIgnoringModifiers)
{
  // Tested before the modifiers, so Command+Space is left to the host too.
  if (keyCode == kSpaceKeyCode)
    return false;
  if ((modifierFlags & kCommandKeyMask) == 0)
    return true;
  // Command+Shift+Z stops here, although z is in the list below.
  if ((modifierFlags & (kShiftKeyMask | kOptionKeyMask | kControlKeyMask)) != 0)
    return true;
  constexpr std::string_view hostCommands = ",achqsvwxz";
  if (charactersIgnoringModifiers.size() == 1 && hostCommands.find(charactersIgnoringModifiers[0]) != std::string_view::npos)
    return false;
  return true;
}

bool KeyGoesToHost(uint16_t keyCode)
{
  return keyCode == kSpaceKeyCode;
}

} // namespace ostrilon::mac
