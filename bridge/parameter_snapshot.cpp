#include "framework/param_description_json.h"
#include "framework/web_view_editor_delegate.h"
#include "plugin/bounded_json.h"

namespace ostrilon {

void WebViewEditorDelegate::SendParameterSnapshot()
{
  mUIOpened = false;
  mContentLoaded = true;

  nlohmann::json params = nlohmann::json::array();
  for (int index = 0; index < NParams(); ++index)
  {
    std::optional<nlohmann::json> description = ParseJsonBounded(ParamDescriptionJson(index, *GetParam(index)));
    if (description)
      params.push_back(std::move(*description));
  }
  PostJsonMessage({{"id", "params"}, {"params", std::move(params)}});

  if (!mUIOpened)
  {
    mUIOpened = true;
    HandleEditorOpened();
  }
}

} // namespace ostrilon
