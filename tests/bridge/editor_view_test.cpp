// The VST 3 editor view the host gets from the controller: attaching opens
// the editor in the host's window, its keys and sizes reach the delegate, the
// editor's own resize goes to the host's frame, and releasing it closes the
// editor.

#include "interfaces/vst3/context_menu.h"
#include "interfaces/vst3/edit_controller.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

class RecordingFrame final : public vst3::IPlugFrame
{
public:
  vst3::tresult queryInterface(const vst3::TUID, void** obj) override
  {
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override
  {
    mResizes.push_back({view, *size});
    return vst3::kResultTrue;
  }

  struct Resize
  {
    vst3::IPlugView* mView;
    vst3::ViewRect mRect;
  };
  std::vector<Resize> mResizes;
};

// A host's component handler that offers parameter menus and counts the
// menus asked of it.
class MenuHandler final : public HostObject<vst3::IComponentHandler, vst3::IComponentHandler3>
{
public:
  vst3::tresult OSTRILON_VST3_CALL beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL endEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult OSTRILON_VST3_CALL restartComponent(int32_t) override { return vst3::kResultOk; }
  vst3::IContextMenu* OSTRILON_VST3_CALL createContextMenu(vst3::IPlugView*, const vst3::ParamID*) override
  {
    ++mMenus;
    return nullptr;
  }

  int mMenus = 0;
};

#if defined(_WIN32)
constexpr const char* kPlatform = vst3::kPlatformTypeHWND;
#else
constexpr const char* kPlatform = vst3::kPlatformTypeX11EmbedWindowID;
#endif

TEST(EditorView, TheHostsViewDrivesTheEditor)
{
  ScopedDataHome home;
  EditorSession session;
  VaskorOstrilon& plugin = session.Plugin();
  EXPECT_EQ(session.Host().Controller().createView("Editor"), nullptr);
  vst3::IPlugView* view = session.Host().Controller().createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(plugin.HostPlugView(), view);
  EXPECT_NE(plugin.HostComponentHandler(), nullptr) << "the host's component handler";

  RecordingFrame frame;
  EXPECT_EQ(view->setFrame(&frame), vst3::kResultOk);
  vst3::ViewRect size{};
  ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
  EXPECT_EQ(size.getWidth(), 800);
  EXPECT_EQ(size.getHeight(), 656);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatform), vst3::kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("Unknown"), vst3::kResultFalse);

  session.Platform().mDpiScale = 1.5;
  ASSERT_EQ(view->attached(EditorSession::ParentWindow(), kPlatform), vst3::kResultOk);
  // The first opening asked the host for the scaled size.
  ASSERT_EQ(frame.mResizes.size(), 1u);
  EXPECT_EQ(frame.mResizes[0].mView, view);
  EXPECT_EQ(frame.mResizes[0].mRect.getWidth(), 1200);
  EXPECT_EQ(frame.mResizes[0].mRect.getHeight(), 984);
  const auto webView = session.Backend().CompleteCreation();
  webView->CompleteDocumentLoad();
  EXPECT_TRUE(plugin.mEditorOpen.load());

  // The page asks for a size in CSS pixels; the host's frame gets device pixels.
  session.Request(13, R"({"width":1000,"height":800})");
  ASSERT_EQ(frame.mResizes.size(), 2u);
  EXPECT_EQ(frame.mResizes[1].mRect.getWidth(), 1500);
  EXPECT_EQ(frame.mResizes[1].mRect.getHeight(), 1200);
  vst3::ViewRect hostSize{0, 0, 900, 700};
  EXPECT_EQ(view->onSize(&hostSize), vst3::kResultOk);
  EXPECT_EQ(webView->mBounds, (WebViewBounds{0, 0, 900, 700}));

  EXPECT_EQ(view->onKeyDown(u' ', vst3::kVirtualKeySpace, 0), vst3::kResultTrue);
  EXPECT_EQ(view->onKeyUp(u' ', vst3::kVirtualKeySpace, 0), vst3::kResultTrue);
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), vst3::kResultFalse);
  EXPECT_EQ(session.Platform().mPostedKeys.size(), 2u);

  EXPECT_EQ(view->removed(), vst3::kResultOk);
  EXPECT_TRUE(webView->mClosed);
  EXPECT_FALSE(plugin.mEditorOpen.load());
  view->release();
}

TEST(EditorView, ReleasingAnAttachedViewClosesTheEditor)
{
  ScopedDataHome home;
  EditorSession session;
  vst3::IPlugView* view = session.Host().Controller().createView("editor");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->attached(EditorSession::ParentWindow(), kPlatform), vst3::kResultOk);
  const auto webView = session.Backend().CompleteCreation();
  view->release();
  EXPECT_TRUE(webView->mClosed);
  EXPECT_FALSE(session.Plugin().HasWebViewController());
}

// The page's parameter menu reaches the handler the controller holds now;
// a handler the host replaced and destroyed, or one gone with terminate, is
// never called again.
TEST(EditorView, TheParameterMenuFollowsTheControllersHandlerAndEndsWithIt)
{
  ScopedDataHome home;
  EditorSession session;
  vst3::IEditController& controller = session.Host().Controller();
  Owned<MenuHandler> first(new MenuHandler);
  Owned<MenuHandler> second(new MenuHandler);
  ASSERT_EQ(controller.setComponentHandler(first.Get()), vst3::kResultTrue);
  Owned<vst3::IPlugView> view(controller.createView("editor"));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->attached(EditorSession::ParentWindow(), kPlatform), vst3::kResultOk);
  session.Backend().CompleteCreation()->CompleteDocumentLoad();
  const std::string menu = R"({"msg":"CTXMFUI","paramIdx":1,"x":10,"y":20,"dpr":1.0})";
  session.PageMessage(menu);
  EXPECT_EQ(first->mMenus, 1);

  ASSERT_EQ(controller.setComponentHandler(second.Get()), vst3::kResultTrue);
  first.Reset(); // the host destroys the handler it replaced
  session.PageMessage(menu);
  EXPECT_EQ(second->mMenus, 1);

  ASSERT_EQ(session.Host().Component().terminate(), vst3::kResultOk);
  session.PageMessage(menu);
  EXPECT_EQ(second->mMenus, 1) << "no handler after terminate";
  EXPECT_EQ(second->RefCount(), 1u);
  view->removed();
}

} // namespace
