// Replaces the global allocator so that a chosen allocation fails, and walks
// the failure through every allocation of an instance's construction.
#include "plugin/plugin_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocationsUntilFailure{-1}; // -1: never fail

void* Allocate(std::size_t size)
{
  if (gAllocationsUntilFailure.load() >= 0 && gAllocationsUntilFailure.fetch_sub(1) == 0)
    throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1))
    return memory;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (gAllocationsUntilFailure.load() >= 0 && gAllocationsUntilFailure.fetch_sub(1) == 0)
    throw std::bad_alloc();
  const std::size_t align = static_cast<std::size_t>(alignment);
  if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align))
    return memory;
  throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace ostrilon {
namespace {

TEST(PluginCreationFailure, NoExceptionCrossesTheFactoryAtAnyFailedAllocation)
{
  IPluginFactory* factory = GetPluginFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo2 info;
  ASSERT_EQ(factory->GetClassInfo2(0, &info), kResultOk);

  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    void* object = reinterpret_cast<void*>(1);
    gAllocationsUntilFailure.store(failAt);
    const tresult result = factory->CreateInstance(info.mCid, kIAudioProcessorIid, &object);
    const bool failed = gAllocationsUntilFailure.load() < 0;
    gAllocationsUntilFailure.store(-1);
    if (!failed)
    {
      // Every allocation of the construction succeeded: the instance exists.
      ASSERT_EQ(result, kResultOk);
      ASSERT_NE(object, nullptr);
      static_cast<IAudioProcessor*>(object)->Release();
      break;
    }
    ++failures;
    EXPECT_EQ(result, kOutOfMemory) << "allocation " << failAt;
    EXPECT_EQ(object, nullptr) << "allocation " << failAt;
  }
  EXPECT_GT(failures, 10);

  // The creation lock was released after every failure: creation still works.
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(info.mCid, kIAudioProcessorIid, &object), kResultOk);
  static_cast<IAudioProcessor*>(object)->Release();
  factory->Release();
}

} // namespace
} // namespace ostrilon
