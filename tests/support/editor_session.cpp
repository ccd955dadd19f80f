/*
 * Drives one plug-in instance from the host's side and the page's side, with recorders in place of
 * a real web view. Page messages go in through the latest web view; the scripts each web view
 * recorded come out of TakeCalls decoded. mTaken links successive TakeCalls, holding one read
 * position per web view.
 */
#include "tests/support/editor_session.h"

#include "framework/core/base64.h"
#include "plugin/plugin_factory.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ostrilon::test {

EditorSession::EditorSession(HeadlessHost::Options options)
{
  const vst3::Owned<vst3::IPluginFactory> factory(GetPluginFactory());
  std::string error;
  mHost = HeadlessHost::Create(*factory, options, &error);
  if (!mHost)
    throw std::runtime_error("the plug-in could not be created: " + error);
  mPlugin = &static_cast<VaskorOstrilon&>(mHost->Processor());
  // Must come before the first OpenEditor, so that the web view is created in the recording
  // backend that CompleteCreation acts on.
  mPlugin->SetWebViewPlatform(&mBackend, &mPlatform);
}

EditorSession::~EditorSession()
{
  // The host removes the editor before it releases the plug-in.
  if (mPlugin)
    mPlugin->CloseEditor();
}

std::shared_ptr<RecordingWebView> EditorSession::OpenWebView()
{
  OpenEditor();
  return mBackend.CompleteCreation();
}

std::shared_ptr<RecordingWebView> EditorSession::OpenAndLoad()
{
  std::shared_ptr<RecordingWebView> webView = OpenWebView();
  webView->CompleteDocumentLoad();
  return webView;
}

void EditorSession::PageMessage(const std::string& json)
{
  // With no web view the message is dropped without an error.
  if (std::shared_ptr<RecordingWebView> webView = WebView())
    webView->FireWebMessage(json);
}

void EditorSession::Request(int tag, const std::string& data, int controlTag)
{
  const nlohmann::json message = {
    {"msg", "SAMFUI"}, {"msgTag", tag}, {"ctrlTag", controlTag}, {"data", PageBase64(data)}};
  PageMessage(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<PageCall> EditorSession::TakeCalls()
{
  std::vector<std::string> scripts;
  const auto& webViews = mBackend.WebViews();
  // A web view created since the last call starts at 0; the earlier ones keep their positions.
  mTaken.resize(webViews.size(), 0);
  for (size_t i = 0; i < webViews.size(); ++i)
  {
    const std::vector<std::string>& all = webViews[i]->mScripts;
    if (mTaken[i] > all.size()) // the test emptied the record
      mTaken[i] = 0;
    // With 3 of 5 scripts taken, the last two are added. Calls come grouped by web view, not in
    // time order across them.
    scripts.insert(scripts.end(), all.begin() + static_cast<std::ptrdiff_t>(mTaken[i]), all.end());
    mTaken[i] = all.size();
  }
  return DecodePageCalls(scripts);
}

std::string PageBase64(const std::string& text)
{
  return Base64Encode(text.data(), text.size());
}

} // namespace ostrilon::test
