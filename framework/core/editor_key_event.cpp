#include "framework/core/editor_key_event.h"

#include <string>

namespace ostrilon {

namespace {

bool WindowsHasKey(int code)
{
  switch (code)
  {
  case 8: case 9: case 12: case 13: // back, tab, clear, return
  case 16: case 17: case 18: case 19: case 20: // shift, control, alt, pause, caps lock
  case 27: // escape
    return true;
  default:
    return (code >= 32 && code <= 57) || (code >= 65 && code <= 93) || (code >= 106 && code <= 123);
  }
}

} // namespace

int32_t VirtualKeyFromPageKeyCode(double pageKeyCode)
{
  // Compared as a double: a number from the page may be anything.
  if (!(pageKeyCode >= 8.0 && pageKeyCode < 124.0))
    return 0;
  const int code = static_cast<int>(pageKeyCode);
  if (code >= 96 && code <= 105)
    return code - 48;
  return WindowsHasKey(code) ? code : 0;
}

} // namespace ostrilon

namespace ostrilon {

namespace {

// Windows codes of the VST 3 virtual keys 1 .. 51 (KEY_BACK .. KEY_F12).
constexpr int32_t kWindowsCodeOfVst3Key[] = {
  0,                                                    // (none)
  8, 9, 12, 13, 19, 27, 32, 34, 35, 36,                 // back tab clear return pause escape space next end home
  37, 38, 39, 40, 33, 34, 41, 42, 13, 44,               // left up right down pageup pagedown select print enter snapshot
  45, 46, 47, 96, 97, 98, 99, 100, 101, 102,            // insert delete help numpad0..6
  103, 104, 105, 106, 107, 108, 109, 110, 111,          // numpad7..9 multiply add separator subtract decimal divide
  112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, // F1..F12
};

std::string Utf8Of(char16_t character)
{
  std::string text;
  const uint32_t c = character;
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
    return text;
  if (c < 0x80)
    text += static_cast<char>(c);
  else if (c < 0x800)
  {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

} // namespace

EditorKeyEvent EditorKeyFromVst3(char16_t character, int16_t keyCode, int16_t modifiers)
{
  int32_t code = 0;
  constexpr int knownCodes = static_cast<int>(sizeof kWindowsCodeOfVst3Key / sizeof kWindowsCodeOfVst3Key[0]);
  if (keyCode > 0 && keyCode < knownCodes)
    code = kWindowsCodeOfVst3Key[keyCode];
  else if (character >= u'a' && character <= u'z')
    code = character - u'a' + 'A';
  else if ((character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9') || character == u' ')
    code = character;
  return MakeEditorKeyEvent(code, Utf8Of(character), (modifiers & kVst3ShiftKey) != 0,
                            (modifiers & kVst3CommandKey) != 0, (modifiers & kVst3AlternateKey) != 0);
}

} // namespace ostrilon
