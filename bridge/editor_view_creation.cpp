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
  // The host context reaches the plug-in's editor-message operation, the one
  // entry that keeps it: the component handler, then the view.
  vst3::IComponentHandler* handler = ControllerComponentHandler();
  unsigned char context[16];
  std::memcpy(context, &handler, 8);
  std::memcpy(context + 8, &view, 8);
  HandleEditorRequest(kMsgHostContext, 0, sizeof context, context);
  return view;
}

} // namespace ostrilon
