// The VST 3 controller's view creation: only "editor" makes a view, and the
// host context (component handler, then view) reaches the plug-in's
// editor-message operation.

#include "tests/bridge/fake_vst3_host.h"
#include "tests/bridge/test_delegate.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

TEST(EditorViewCreation, OnlyTheEditorViewIsMadeAndItCarriesTheHostContext)
{
  FakeContextMenuHost host;
  auto* view = reinterpret_cast<vst3::IPlugView*>(0xABCD);
  for (const char* name : {static_cast<const char*>(nullptr), "", "Editor", "EDITOR", "editor ", "edito", "editorx"})
  {
    TestDelegate editor;
    editor.mView = view;
    editor.mHandler = &host;
    EXPECT_EQ(editor.CreateEditorView(name), nullptr) << (name ? name : "null");
    EXPECT_TRUE(editor.mRequests.empty());
    EXPECT_EQ(editor.HostPlugView(), nullptr);
  }

  TestDelegate editor;
  editor.mView = view;
  editor.mHandler = &host;
  EXPECT_EQ(editor.CreateEditorView("editor"), view);
  ASSERT_EQ(editor.mRequests.size(), 1u);
  EXPECT_EQ(editor.mRequests[0].mTag, kMsgHostContext);
  EXPECT_EQ(editor.mRequests[0].mTag, 0x56535433);
  EXPECT_EQ(editor.mRequests[0].mControlTag, 0);
  EXPECT_EQ(editor.mRequests[0].mSize, 16);
  EXPECT_EQ(editor.HostComponentHandler(), &host);
  EXPECT_EQ(editor.HostPlugView(), view);

  // Closing keeps the host context; the next view replaces it.
  editor.OpenAndLoad();
  editor.CloseEditor();
  EXPECT_EQ(editor.HostPlugView(), view);
  auto* nextView = reinterpret_cast<vst3::IPlugView*>(0xBCDE);
  editor.mView = nextView;
  EXPECT_EQ(editor.CreateEditorView("editor"), nextView);
  EXPECT_EQ(editor.HostPlugView(), nextView);
}

TEST(EditorViewCreation, APluginWithoutAViewMakesNone)
{
  TestDelegate editor;
  EXPECT_EQ(editor.CreateEditorView("editor"), nullptr);
  EXPECT_TRUE(editor.mRequests.empty());
}

} // namespace
