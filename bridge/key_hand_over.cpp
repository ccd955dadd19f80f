#include "framework/core/platform_services.h"
#include "interfaces/vst3/base.h"
#include "bridge/web_view_editor_delegate.h"

namespace ostrilon {

// The space bar typed in the editor reaches the host's main window as a key
// press, so the host's transport keeps working while the editor has the focus.
// The message is posted, never sent: the host handles it after this returns.
void WebViewEditorDelegate::PostSpaceKey(uint32_t message, int64_t flags)
{
  IPlatformServices& platform = PlatformServices();
  void* target = platform.RootOwnerWindow(mParentWindow);
  if (!target)
    target = mParentWindow;
  const int64_t scanCode = platform.KeyScanCode(static_cast<uint32_t>(kVirtualKeySpace));
  platform.PostKeyMessage(target, message, static_cast<uint64_t>(kVirtualKeySpace), scanCode << 16 | flags);
}

bool WebViewEditorDelegate::HandleKeyDown(const EditorKeyEvent& key)
{
  // macOS: the web view itself hands the space bar to the host.
  if (mMacEditor)
    return false;
  if (key.mVirtualKey != kVirtualKeySpace || !mParentWindow)
    return false;
  PostSpaceKey(kWindowMessageKeyDown, 1); // repeat count 1
  return true;
}

bool WebViewEditorDelegate::HandleKeyUp(const EditorKeyEvent& key)
{
  if (mMacEditor)
    return false;
  // Repeat count 1, previous state down, transition up.
  if (key.mVirtualKey == kVirtualKeySpace && mParentWindow)
    PostSpaceKey(kWindowMessageKeyUp, 0xC0000001);
  return true;
}

int32_t WebViewEditorDelegate::ViewKeyDown(char16_t key, int16_t keyCode, int16_t modifiers)
{
  return ViewKey(true, key, keyCode, modifiers);
}

int32_t WebViewEditorDelegate::ViewKeyUp(char16_t key, int16_t keyCode, int16_t modifiers)
{
  return ViewKey(false, key, keyCode, modifiers);
}

int32_t WebViewEditorDelegate::ViewKey(bool down, char16_t key, int16_t keyCode, int16_t modifiers)
{
  EditorKeyEvent editorKey;
  if (EditorHostIsReaper())
  {
    // REAPER passes every key to its view; only the space key is taken, so that
    // the host keeps its own shortcuts.
    if (keyCode != kVst3KeySpace)
      return vst3::kResultFalse;
    editorKey = MakeEditorKeyEvent(kVirtualKeySpace, " ", (modifiers & kVst3ShiftKey) != 0,
                                   (modifiers & kVst3CommandKey) != 0, (modifiers & kVst3AlternateKey) != 0);
  }
  else
  {
    editorKey = EditorKeyFromVst3(key, keyCode, modifiers);
  }
  const bool handled = down ? HandleKeyDown(editorKey) : HandleKeyUp(editorKey);
  return handled ? vst3::kResultTrue : vst3::kResultFalse;
}

} // namespace ostrilon
