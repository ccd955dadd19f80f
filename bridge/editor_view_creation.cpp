/*
 * Creates the editor view when the host asks for the editor type, and keeps the host context for
 * it.
 */
#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/plug_view.h"
#include "bridge/web_view_editor_delegate.h"

#include <cstring>

namespace ostrilon {

vst3::IPlugView* WebViewEditorDelegate::CreateEditorView(const char* name)
{
  if (!name || std::strcmp(name, vst3::kEditorViewType) != 0)
    return nullptr;
  vst3::IPlugView* view = MakeEditorView();
  if (!view)
    return nullptr;
  // Runs after the null check, so a failed creation hands over no context.
  SendHostContext(ControllerComponentHandler(), view);
  return view;
}

} // namespace ostrilon
