// A counting host: every object it hands the plug-in counts its references,
// and every object the plug-in hands back is released until its count says
// it is gone. (The address-sanitizer build runs these with its leak check.)
#include "host/hosting/memory_stream.h"
#include "tests/support/accepting_handler.h"
#include "tests/support/loaded_instance.h"
#include "tests/support/loaded_library.h"

#include <gtest/gtest.h>


namespace ostrilon {
namespace {

using namespace vst3;

// A whole session: creation, set-up, blocks, state, teardown; with or without
// the host's terminate before its last release.
void RunSession(bool terminate)
{
  // The count is compared as a difference, so host objects that were already alive before this
  // call do not matter.
  const int hostObjectsBefore = HostObjectsAlive();
  {
    // These handles live in the inner block on purpose: their references go at its closing brace,
    // before the objects alive are counted again.
    Owned<HostApplication> context(new HostApplication("Counting Host"));
    Owned<test::AcceptingHandler> handler(new test::AcceptingHandler);
    IPluginFactory& factory = test::BuiltModule().Factory();
    PClassInfo info{};
    ASSERT_EQ(factory.getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(factory.createInstance(info.cid, IComponent::iid.bytes, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    // addRef returns the new count, so 2 means that creation left 1. The release puts that back,
    // and the counts below build on it.
    ASSERT_EQ(component->addRef(), 2u) << "a new object holds exactly the host's reference";
    ASSERT_EQ(component->release(), 1u);

    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(context.Get())), kResultOk);
    void* found = nullptr;
    // Each successful queryInterface leaves a reference that must be released separately. With
    // component, processor and controller held the count is 3, so the addRef below returns 4.
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid.bytes, &found), kResultOk);
    auto* processor = static_cast<IAudioProcessor*>(found);
    ASSERT_EQ(component->queryInterface(IEditController::iid.bytes, &found), kResultOk);
    auto* controller = static_cast<IEditController*>(found);
    EXPECT_EQ(controller->addRef(), 4u) << "each interface taken added one reference";
    controller->release();

    // The handler is set twice to show that setting the same one again adds no second reference: 2
    // is the test's own and one of the plug-in's.
    ASSERT_EQ(controller->setComponentHandler(handler.Get()), kResultTrue);
    ASSERT_EQ(controller->setComponentHandler(handler.Get()), kResultTrue);
    EXPECT_EQ(handler->RefCount(), 2u) << "the plug-in holds the handler once";
    EXPECT_EQ(context->TimerCount(), 1);
    EXPECT_EQ(context->RefCount(), 2u) << "the plug-in holds the run loop its timer is registered with";

    // The order is the one VST3 asks of a host: set up while inactive, then activate, then
    // process.
    ProcessSetup setup = test::LoadedInstance::Setup();
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(1), kResultOk);
    Owned<ParameterChanges> changes(new ParameterChanges);
    changes->AddChange(0, 0, 0.5);
    Owned<EventList> events(new EventList(16));
    Owned<EventList> output(new EventList(1024));
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 256;
    data.inputParameterChanges = changes.Get();
    data.inputEvents = events.Get();
    data.outputEvents = output.Get();
    ASSERT_EQ(processor->process(data), kResultOk);
    // A count of 1 after the call means that process kept no reference to an object the host lends
    // it for one block.
    EXPECT_EQ(changes->RefCount(), 1u);
    EXPECT_EQ(output->RefCount(), 1u);

    Owned<MemoryStream> saved = MakeMemoryStream();
    ASSERT_EQ(component->getState(saved.Get()), kResultOk);
    // Restoring reads from a second stream made from the saved bytes, so each stream meets one
    // call and its count shows whether that call kept it.
    Owned<MemoryStream> restore = MakeMemoryStream(saved->Bytes());
    ASSERT_EQ(component->setState(restore.Get()), kResultOk);
    EXPECT_EQ(saved->RefCount(), 1u) << "streams are not kept";
    EXPECT_EQ(restore->RefCount(), 1u);
    // With one timer registered, 4 ticks over an advance of 200 fits one tick for each 50.
    EXPECT_EQ(context->AdvanceTime(200), 4) << "the editor timer ticks on the host's run loop";

    ASSERT_EQ(component->setActive(0), kResultOk);
    if (terminate)
    {
      // The three interface references are still held here, so what is given back is the work of
      // terminate, not of destruction.
      ASSERT_EQ(component->terminate(), kResultOk);
      EXPECT_EQ(handler->RefCount(), 1u) << "terminate lets go of the handler";
      EXPECT_EQ(context->TimerCount(), 0) << "and of the run loop";
      EXPECT_EQ(context->RefCount(), 1u);
    }
    // All three pointers share one count, which falls from 3 through 2 and 1 to 0. None of them
    // may be used after the last release.
    EXPECT_EQ(controller->release(), 2u);
    EXPECT_EQ(processor->release(), 1u);
    EXPECT_EQ(component->release(), 0u) << "the last release destroys the plug-in";
    // Without terminate, destruction has to give these back. After terminate they were given back
    // already, and a count still at 1 shows that nothing was released twice.
    EXPECT_EQ(handler->RefCount(), 1u) << "the plug-in gave back what it held";
    EXPECT_EQ(context->TimerCount(), 0);
    EXPECT_EQ(context->RefCount(), 1u);
  }
  EXPECT_EQ(HostObjectsAlive(), hostObjectsBefore) << "every host object is gone with the host's references";
}

TEST(Vst3ReferenceCounts, EverythingGoesWhenTheHostReleasesWhatItHolds)
{
  RunSession(true);
}

TEST(Vst3ReferenceCounts, AHostThatForgetsTerminateStillGetsEverythingBack)
{
  RunSession(false);
}

TEST(Vst3ReferenceCounts, TheFactoryIsSharedAndCounted)
{
  // The module is shared with other tests, so the factory's counts are checked relative to each
  // other, not as fixed numbers.
  Vst3Module& module = test::BuiltModule();
  const test::LoadedLibrary library(module.LibraryPath());
  ASSERT_NE(library.Handle(), nullptr);
  auto getFactory = reinterpret_cast<GetFactoryProc>(library.Symbol("GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  // This call hands over a reference of its own, and addRef adds another. The two releases below
  // return both, after which the pointer stays valid only through the module's reference.
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, &module.Factory()) << "one factory per loaded module";
  const uint32_t held = again->addRef();
  EXPECT_EQ(again->release(), held - 1);
  EXPECT_EQ(again->release(), held - 2) << "the loader's own reference remains";
  Owned<IPluginFactory3> third = QueryInterface<IPluginFactory3>(again);
  ASSERT_TRUE(third);
  Owned<HostApplication> context(new HostApplication("Factory Host"));
  EXPECT_EQ(third->setHostContext(static_cast<IHostApplication*>(context.Get())), kResultOk);
  EXPECT_EQ(context->RefCount(), 2u) << "the factory keeps the host's context for its instances";
  {
    // An instance initialised without a context of its own uses the factory's run loop.
    PClassInfo info{};
    ASSERT_EQ(again->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(again->createInstance(info.cid, IComponent::iid.bytes, &object), kResultOk);
    // Takes over the reference from createInstance, so the instance is gone at the end of this
    // block, before the factory's context is taken away.
    Owned<IComponent> component(static_cast<IComponent*>(object));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(context->TimerCount(), 1);
    component->terminate();
    EXPECT_EQ(context->TimerCount(), 0);
  }
  // The factory outlives this test, so it must be made to drop the context here, or the host
  // object would stay alive after the test.
  EXPECT_EQ(third->setHostContext(nullptr), kResultOk);
  EXPECT_EQ(context->RefCount(), 1u);
}

} // namespace
} // namespace ostrilon
