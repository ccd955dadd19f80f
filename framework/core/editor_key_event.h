#pragma once

#include <cstdint>
#include <string_view>

namespace ostrilon {

// A key as the editor's key hooks see it: the Windows virtual-key code (32 is
// the space bar), the key's text (UTF-8, at most 4 bytes, zero-terminated) and
// the three modifiers.
struct EditorKeyEvent
{
  static constexpr size_t kMaxTextBytes = 4;

  int32_t mVirtualKey = 0;
  char mText[kMaxTextBytes + 1] = {};
  bool mShift = false;
  bool mControl = false;
  bool mAlt = false;
};

// A longer text is cut to its first 4 bytes.
inline EditorKeyEvent MakeEditorKeyEvent(int32_t virtualKey, std::string_view text, bool shift, bool control,
                                         bool alt)
{
  EditorKeyEvent key;
  key.mVirtualKey = virtualKey;
  const size_t length = text.size() < EditorKeyEvent::kMaxTextBytes ? text.size() : EditorKeyEvent::kMaxTextBytes;
  for (size_t i = 0; i < length; ++i)
    key.mText[i] = text[i];
  key.mShift = shift;
  key.mControl = control;
  key.mAlt = alt;
  return key;
}

inline constexpr int32_t kVirtualKeySpace = 0x20;

// The page's key code as a Windows virtual-key code: codes Windows has a key
// for in 8 .. 123 stay as they are, the numeric keypad's digits (96 .. 105)
// become the digits 48 .. 57, everything else becomes 0.
int32_t VirtualKeyFromPageKeyCode(double pageKeyCode);

// VST 3 key modifiers and the space key's VST 3 code.
inline constexpr int16_t kVst3ShiftKey = 1;
inline constexpr int16_t kVst3AlternateKey = 2;
inline constexpr int16_t kVst3CommandKey = 4;
inline constexpr int16_t kVst3KeySpace = 7;

// A VST 3 key (UTF-16 character, VST 3 virtual key code, modifiers) as an
// editor key: the named VST 3 keys become their Windows codes, a character
// without a code its letter's or digit's code, the character its UTF-8 text.
EditorKeyEvent EditorKeyFromVst3(char16_t character, int16_t keyCode, int16_t modifiers);

} // namespace ostrilon
