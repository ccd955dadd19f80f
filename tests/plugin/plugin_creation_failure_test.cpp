// Makes a chosen allocation fail (through the test allocation hooks) and walks
// the failure through every allocation of an instance's construction.
#include "interfaces/vst3/all.h"
#include "plugin/plugin_factory.h"
#include "tests/support/allocation_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace ostrilon {
namespace {

using namespace vst3;

TEST(PluginCreationFailure, NoExceptionCrossesTheFactoryAtAnyFailedAllocation)
{
  IPluginFactory* factory = GetPluginFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo info{};
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    void* object = reinterpret_cast<void*>(1);
    test::gAllocationsUntilFailure.store(failAt);
    const tresult result = factory->createInstance(info.cid, IAudioProcessor::iid.bytes, &object);
    const bool failed = test::gAllocationsUntilFailure.load() < 0;
    test::gAllocationsUntilFailure.store(-1);
    if (!failed)
    {
      // Every allocation of the construction succeeded: the instance exists.
      ASSERT_EQ(result, kResultOk);
      ASSERT_NE(object, nullptr);
      static_cast<IAudioProcessor*>(object)->release();
      break;
    }
    ++failures;
    EXPECT_EQ(result, kOutOfMemory) << "allocation " << failAt;
    EXPECT_EQ(object, nullptr) << "allocation " << failAt;
  }
  EXPECT_GT(failures, 10);

  // The creation lock was released after every failure: creation still works.
  void* object = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, IAudioProcessor::iid.bytes, &object), kResultOk);
  static_cast<IAudioProcessor*>(object)->release();
  factory->release();
}

} // namespace
} // namespace ostrilon
