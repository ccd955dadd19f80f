/*
 * Sends the page a description of the parameters and then reports the editor as opened.
 */
#include "bridge/web_view_editor_delegate_mac.h"
#include "common/bounded_json.h"
#include "framework/core/param_description_json.h"
#include "bridge/web_view_editor_delegate.h"

namespace ostrilon {

void WebViewEditorDelegate::SendParameterSnapshot()
{
  // macOS: once per ready document, with the held page calls and the
  // acknowledgement.
  if (mMacEditor)
    return mMacEditor->SendParameterSnapshot();

  // Cleared so that each snapshot, including one after a page reload, leads to HandleEditorOpened
  // again.
  mUIOpened = false;
  mContentLoaded = true;
  PostParameterSnapshot();

  if (!mUIOpened)
  {
    // Set before the call, so code run by HandleEditorOpened already sees the editor as open.
    mUIOpened = true;
    HandleEditorOpened();
  }
}

void WebViewEditorDelegate::PostParameterSnapshot()
{
  nlohmann::json params = nlohmann::json::array();
  for (int index = 0; index < NParams(); ++index)
  {
    std::optional<nlohmann::json> description = ParseJsonBounded(ParamDescriptionJson(index, *GetParam(index)));
    // A description that does not parse is left out, so a position in the array need not equal the
    // parameter index.
    if (description)
      params.push_back(std::move(*description));
  }
  PostJsonMessage({{"id", "params"}, {"params", std::move(params)}});
}

} // namespace ostrilon
