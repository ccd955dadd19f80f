// The AAX deliverable's plug-in object shows the same editor as the VST 3
// one: the WebView2 runtime (here its fake) with the data folder that both
// Windows deliverables share, the real document, and a clean close.

#include "aax/create_aax_effect_parameters.h"
#include "editor/editor_document_decoding.h"
#include "framework/core/user_data_folder.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/framework/platform/windows/fake_webview2/fake_runtime.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

namespace ostrilon::test {
namespace {

TEST(AaxEditor, TheAaxPluginObjectShowsItsEditorInTheWebView2Runtime)
{
  const ScopedDataHome home; // the runtime's data folder goes into the product's folder
  FakeRuntime& fake = FakeRuntime::Installed();
  fake.Register();
  fake.Configure();
  AAX_IEffectParameters* parameters = CreateAaxEffectParameters();
  ASSERT_NE(parameters, nullptr);
  VaskorOstrilon& plugin = dynamic_cast<VaskorOstrilon&>(*parameters);
  const HWND host = MakeHostWindow();
  ASSERT_NE(host, nullptr);

  plugin.OpenEditor(host);
  fake.CompleteAll();
  EXPECT_EQ(fake.Lines("CreateWebViewEnvironmentWithOptionsInternal"),
            std::vector<std::string>{"CreateWebViewEnvironmentWithOptionsInternal 1 0 " +
                                     UserDataFolderPath("VaskorOstrilon") + "\\WebView2 no-options"});
  const DecodedEditorDocument document = DecodeEditorDocument(kEditorDocumentWindows);
  EXPECT_EQ(fake.Lines("WebView.NavigateToString"),
            std::vector<std::string>{"WebView.NavigateToString units=" + std::to_string(Wide(document.text).size()) +
                                     " start=" + document.text.substr(0, 15)});
  EXPECT_EQ(fake.FireNavigationStarting(L"about:blank"), 0);
  fake.FireNavigationCompleted(true);
  EXPECT_GT(fake.Lines("WebView.ExecuteScript").size(), 354u);

  plugin.CloseEditor();
  fake.CompleteAll();
  EXPECT_EQ(fake.LiveObjects(), 0);
  EXPECT_EQ(fake.Registrations(), 0);
  EXPECT_TRUE(fake.Lines("unexpected").empty());
  fake.Unregister();
  DestroyWindow(host);
  PumpMessages();
  parameters->Release();
}

} // namespace
} // namespace ostrilon::test
