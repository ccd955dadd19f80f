// The editor views the VST 3 wrapper hands the host: each keeps its plug-in
// alive, one at a time has the editor open, the host context follows the
// controller, a frame may bring the run loop, and sizes from the host are
// checked.
#include "test_plugin.h"

#include "host/host_application.h"
#include "tests/support/accepting_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

namespace ostrilon {
namespace {

using namespace vst3;

#if defined(_WIN32)
constexpr const char* kPlatform = kPlatformTypeHWND;
#elif defined(__APPLE__)
constexpr const char* kPlatform = kPlatformTypeNSView;
#else
constexpr const char* kPlatform = kPlatformTypeX11EmbedWindowID;
#endif

// A made-up, non-null handle with no window behind it. It suits only a plug-in whose editor does
// not use its parent.
void* ParentWindow()
{
  return reinterpret_cast<void*>(0x5A17);
}

// The host's frame around a view; on Linux it may answer the host's run loop.
class Frame final : public HostObject<IPlugFrame>
{
public:
  // Share adds a reference, so the frame keeps the run loop alive beside the host's own reference.
  // With the default null the frame offers no run loop.
  explicit Frame(HostApplication* runLoop = nullptr) : mRunLoop(Owned<HostApplication>::Share(runLoop)) {}

  tresult OSTRILON_VST3_CALL queryInterface(const TUID _iid, void** obj) override
  {
    // Only the run loop's id is forwarded, and only if there is one; the reference handed out then
    // counts on the HostApplication, not on the frame.
    if (mRunLoop && SameUid(_iid, IRunLoop::iid))
      return mRunLoop->queryInterface(_iid, obj);
    return HostObject<IPlugFrame>::queryInterface(_iid, obj);
  }
  tresult OSTRILON_VST3_CALL resizeView(IPlugView*, ViewRect*) override { return kResultTrue; }

private:
  Owned<HostApplication> mRunLoop;
};

using Handler = test::AcceptingHandler;

// A plug-in as the host holds it: its component (the creation reference) and
// its controller, initialised with a context that offers no run loop.
struct Track
{
  Track()
  {
    // The null context means that no run loop can come from the host at this point, so a test can
    // tell that a timer runs through the frame.
    EXPECT_EQ(mPlugin->initialize(nullptr), kResultOk);
    mController = QueryInterface<IEditController>(static_cast<IComponent*>(mPlugin));
  }
  ~Track() { Close(); }

  // Owned takes over the reference that createView returns and adds none, so resetting the result
  // releases the view.
  Owned<IPlugView> MakeView() { return Owned<IPlugView>(mController->createView(kEditorViewType)); }

  // The host closes the track: the controller goes, the component is
  // terminated and released.
  void Close()
  {
    // Close may run twice, once from a test and again from the destructor. An empty component
    // marks a track that is already closed, or whose component the test released itself.
    if (!mComponent)
      return;
    mController.Reset();
    mComponent->terminate();
    mComponent.Reset();
  }

  // A plain pointer that holds no reference: it is valid only while the component or a view keeps
  // the plug-in alive. It must stay declared before mComponent, which is initialised from it and
  // takes over the creation reference.
  RecordingPlugin* mPlugin = new RecordingPlugin;
  Owned<IComponent> mComponent{static_cast<IComponent*>(mPlugin)};
  Owned<IEditController> mController;
};

std::ptrdiff_t Count(const std::vector<std::string>& calls, const char* call)
{
  return std::count(calls.begin(), calls.end(), call);
}

TEST(IPlugVST3View, TwoViewsStaySafeInEveryReleaseOrderOnceTheTrackIsClosed)
{
  // 0 the component (after the track is closed), 1 and 2 the two views.
  std::array<int, 3> order = {0, 1, 2};
  // next_permutation visits all six orders only because the array starts sorted.
  do
  {
    const std::string what = "release order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
    {
      Track track;
      // Slot 0 stays empty so that the numbers in the release order index the views directly.
      std::array<Owned<IPlugView>, 3> views = {Owned<IPlugView>(), track.MakeView(), track.MakeView()};
      ASSERT_TRUE(views[1] && views[2]);
      ASSERT_EQ(views[1]->attached(ParentWindow(), kPlatform), kResultOk) << what;
      // Done by hand instead of through Close, because the component's last reference must remain
      // to be dropped at its turn in the order.
      track.mController.Reset();
      track.mPlugin->terminate();
      for (const int released : order)
      {
        if (released == 0)
          track.mComponent.Reset();
        else
          views[static_cast<size_t>(released)].Reset();
        // After each release the remaining views are still called. The plug-in is terminated by
        // then, and perhaps held by a view alone, yet size and key calls must work.
        for (Owned<IPlugView>& view : views)
        {
          if (!view)
            continue;
          ViewRect size{};
          EXPECT_EQ(view->getSize(&size), kResultOk) << what;
          EXPECT_EQ(size.getWidth(), 400) << what;
          view->onKeyUp(u'a', 0, 0);
        }
      }
      EXPECT_EQ(RecordingPlugin::sAlive, 0) << what << ": the last view took the plug-in with it";
    }
    {
      // The same with the views removed by the host before their release.
      Track track;
      std::array<Owned<IPlugView>, 3> views = {Owned<IPlugView>(), track.MakeView(), track.MakeView()};
      ASSERT_EQ(views[2]->attached(ParentWindow(), kPlatform), kResultOk) << what;
      track.Close();
      for (const int released : order)
      {
        // Every view still held is removed again in each round, so removed() must answer kResultOk
        // for a view that was not attached and for one removed before. Entry 0 releases nothing
        // here, as Close has already dropped the component.
        for (Owned<IPlugView>& view : views)
        {
          if (view)
          {
            EXPECT_EQ(view->removed(), kResultOk) << what;
          }
        }
        if (released != 0)
          views[static_cast<size_t>(released)].Reset();
      }
      EXPECT_EQ(RecordingPlugin::sAlive, 0) << what;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(IPlugVST3View, OneViewAtATimeHasTheEditorOpen)
{
  Track track;
  // A reference to the live log, so the counts below add up over the whole test.
  std::vector<std::string>& calls = track.mPlugin->mCalls;
  Owned<IPlugView> first = track.MakeView();
  Owned<IPlugView> second = track.MakeView();
  ASSERT_EQ(first->attached(ParentWindow(), kPlatform), kResultOk);
  EXPECT_EQ(second->attached(ParentWindow(), kPlatform), kResultFalse) << "the first view has the editor";
  EXPECT_EQ(Count(calls, "open editor"), 1);

  EXPECT_EQ(first->removed(), kResultOk);
  EXPECT_EQ(Count(calls, "close editor"), 1);
  ASSERT_EQ(second->attached(ParentWindow(), kPlatform), kResultOk);
  EXPECT_EQ(Count(calls, "open editor"), 2);
  // The first view is removed a second time while the second one has the editor. Closing must
  // depend on which view holds it, or this late call would shut the wrong one.
  EXPECT_EQ(first->removed(), kResultOk);
  first.Reset();
  EXPECT_EQ(Count(calls, "close editor"), 1) << "the first view no longer closes the second's editor";
  second.Reset();
  EXPECT_EQ(Count(calls, "close editor"), 2) << "releasing the attached view closes its editor";
}

TEST(IPlugVST3View, AnEditorThatCouldNotOpenIsReportedAndLeavesNoViewHoldingIt)
{
  Track track;
  Owned<IPlugView> first = track.MakeView();
  Owned<IPlugView> second = track.MakeView();
  track.mPlugin->mOpenEditorFails = true;
  // The failed view must give up its claim on the editor; otherwise the second would get
  // kResultFalse, as a view does while another has the editor open.
  EXPECT_EQ(first->attached(ParentWindow(), kPlatform), kResultFalse);
  track.mPlugin->mOpenEditorFails = false;
  EXPECT_EQ(second->attached(ParentWindow(), kPlatform), kResultOk);
}

TEST(IPlugVST3View, TheHostContextFollowsTheControllersHandlerAndCurrentView)
{
  Track track;
  RecordingPlugin& plugin = *track.mPlugin;
  Owned<Handler> first(new Handler);
  Owned<Handler> second(new Handler);
  ASSERT_EQ(track.mController->setComponentHandler(first.Get()), kResultOk);
  Owned<IPlugView> view = track.MakeView();
  EXPECT_EQ(plugin.HostComponentHandler(), first.Get());
  // Until a view is attached, the one made last counts as current. The newer view below therefore
  // takes over, and loses the place again when the older one is attached.
  EXPECT_EQ(plugin.HostPlugView(), view.Get());

  ASSERT_EQ(track.mController->setComponentHandler(second.Get()), kResultOk);
  EXPECT_EQ(plugin.HostComponentHandler(), second.Get());
  // The one reference left is the test's own.
  EXPECT_EQ(first->RefCount(), 1u) << "nothing of the plug-in holds the replaced handler";

  Owned<IPlugView> other = track.MakeView();
  EXPECT_EQ(plugin.HostPlugView(), other.Get());
  ASSERT_EQ(view->attached(ParentWindow(), kPlatform), kResultOk);
  EXPECT_EQ(plugin.HostPlugView(), view.Get()) << "the view showing the editor";
  other.Reset();
  EXPECT_EQ(plugin.HostPlugView(), view.Get());

  // Terminating drops the handler at once, but the current view is forgotten only when it is
  // released. The track still holds the component, so the plug-in may be asked afterwards.
  track.mPlugin->terminate();
  EXPECT_EQ(plugin.HostComponentHandler(), nullptr);
  EXPECT_EQ(second->RefCount(), 1u);
  view.Reset();
  EXPECT_EQ(plugin.HostPlugView(), nullptr);
}

TEST(IPlugVST3View, TheEditorTimerTicksOnARunLoopThatOnlyTheFrameOffers)
{
  Owned<HostApplication> runLoop(new HostApplication("Frame Host"));
  // The inner scope closes the track while frame and run loop live on, so the checks after it can
  // show any timer or reference the plug-in left behind.
  Owned<Frame> frame(new Frame(runLoop.Get()));
  {
    Track track;
    Owned<IPlugView> view = track.MakeView();
    ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
    EXPECT_EQ(runLoop->TimerCount(), 1);
    track.mPlugin->mCalls.clear();
    // Advancing by exactly one period must give exactly one pump; the log was cleared just before
    // so that earlier calls do not count.
    runLoop->AdvanceTime(IPlugAPIBase::kEditorTimerPeriodMs);
    EXPECT_EQ(Count(track.mPlugin->mCalls, "pump"), 1);

    // Taking the frame away must unregister the timer from its run loop, and setting it again must
    // register one timer, not two.
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(runLoop->TimerCount(), 0) << "the run loop goes with its frame";
    ASSERT_EQ(view->setFrame(frame.Get()), kResultOk);
    EXPECT_EQ(runLoop->TimerCount(), 1);
  }
  EXPECT_EQ(runLoop->TimerCount(), 0);
  EXPECT_EQ(frame->RefCount(), 1u);
  EXPECT_EQ(runLoop->RefCount(), 2u) << "the host's own reference and its frame's";
}

TEST(IPlugVST3View, AViewTheHostQueriesFromTheViewCarriesItsReference)
{
  Track track;
  Owned<IPlugView> view = track.MakeView();
  for (const Uid* id : {&FUnknown::iid, &IPlugView::iid})
  {
    void* again = nullptr;
    ASSERT_EQ(view->queryInterface(id->bytes, &again), kResultOk);
    ASSERT_EQ(again, static_cast<IPlugView*>(view.Get()));
    // The view answers with a reference of its own: the host's first stays.
    EXPECT_EQ(static_cast<IPlugView*>(again)->release(), 1u);
  }
  // Starts non-null to show that a refused query clears the pointer instead of leaving it as it
  // was.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(view->queryInterface(IComponent::iid.bytes, &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
}

TEST(IPlugVST3View, SizesFromTheHostAreCheckedAndHeldToTheEditorsLimits)
{
  Track track;
  Owned<IPlugView> view = track.MakeView();
  EXPECT_EQ(view->canResize(), kResultFalse) << "the plug-in does not let the host resize its editor";

  // The first rectangle is 2^32 - 1 wide and the last is 2^31 + 10 high, which an int cannot hold;
  // the middle one is 5 below zero both ways. All must be refused without forming an overflowing
  // difference.
  for (ViewRect rect : {ViewRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, ViewRect{10, 10, 5, 5}, ViewRect{0, INT_MIN, 10, 10}})
    EXPECT_EQ(view->onSize(&rect), kInvalidArgument) << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
  // A minimised window has no width or no height, and is still a size.
  for (ViewRect usable : {ViewRect{0, 0, 500, 400}, ViewRect{0, 0, 0, 400}, ViewRect{30, 40, 500, 40}, ViewRect{7, 7, 7, 7}})
    EXPECT_EQ(view->onSize(&usable), kResultOk) << usable.left << " " << usable.top << " " << usable.right << " " << usable.bottom;

  struct Case
  {
    ViewRect asked;
    ViewRect constrained;
  };
  // The editor's limits are 200 x 150 to 800 x 600. The top left corner stays put while the size
  // is corrected, even for an inverted rectangle. The last case is the exception: INT_MAX - 10 +
  // 200 does not fit an int, so the right and bottom edges stay at INT_MAX and the corner moves
  // back by 200 and 150.
  const Case cases[] = {
    {{0, 0, 500, 400}, {0, 0, 500, 400}},
    {{0, 0, -50, -50}, {0, 0, 200, 150}},
    {{100, 100, 50, 50}, {100, 100, 300, 250}},
    {{0, 0, 5000, 5000}, {0, 0, 800, 600}},
    {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN + 800, INT_MIN + 600}},
    {{INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX - 200, INT_MAX - 150, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases)
  {
    ViewRect rect = c.asked;
    // The rectangle is corrected in place and the answer is kResultTrue even when it had to
    // change, unlike onSize, which refuses a size it cannot use.
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.left, c.constrained.left);
    EXPECT_EQ(rect.top, c.constrained.top);
    EXPECT_EQ(rect.right, c.constrained.right);
    EXPECT_EQ(rect.bottom, c.constrained.bottom);
  }
}

} // namespace
} // namespace ostrilon
