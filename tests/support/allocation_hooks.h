#pragma once

// Replaces the global allocation functions of the test binary that includes
// this header, so a test can count allocations or make a chosen one fail.
// Include it in exactly one source file of a test binary.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace ostrilon::test {

// Counting is on while set; every operator new then adds one to gAllocations.
inline std::atomic<bool> gCountAllocations{false};
inline std::atomic<long> gAllocations{0};
// The allocation at this position from now fails (0 = the next one); -1 never.
inline std::atomic<long> gAllocationsUntilFailure{-1};

// Memory for the aligned operator new (alignment given). Windows has no
// aligned_alloc, and what its aligned allocator returns must go back to its
// own free function, so there every aligned new takes it.
inline void* AlignedMemory(std::size_t size, std::size_t alignment)
{
#if defined(_WIN32)
  return _aligned_malloc(size ? size : 1, alignment);
#else
  return alignment > alignof(std::max_align_t)
           ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
           : std::malloc(size ? size : 1);
#endif
}

inline void FreeAligned(void* memory) noexcept
{
#if defined(_WIN32)
  _aligned_free(memory);
#else
  std::free(memory);
#endif
}

// alignment 0: plain operator new.
inline void* Allocate(std::size_t size, std::size_t alignment)
{
  if (gCountAllocations.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gAllocationsUntilFailure.load() >= 0 && gAllocationsUntilFailure.fetch_sub(1) == 0)
    throw std::bad_alloc();
  void* memory = alignment != 0 ? AlignedMemory(size, alignment) : std::malloc(size ? size : 1);
  if (!memory)
    throw std::bad_alloc();
  return memory;
}

inline void* AllocateNoThrow(std::size_t size) noexcept
{
  try
  {
    return Allocate(size, 0);
  }
  catch (...)
  {
    return nullptr;
  }
}

// Counts the allocations made while it lives.
class AllocationCount
{
public:
  AllocationCount() { gAllocations.store(0); gCountAllocations.store(true); }
  ~AllocationCount() { gCountAllocations.store(false); }
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Count() const { return gAllocations.load(); }
};

} // namespace ostrilon::test

void* operator new(std::size_t size) { return ostrilon::test::Allocate(size, 0); }
void* operator new[](std::size_t size) { return ostrilon::test::Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return ostrilon::test::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return ostrilon::test::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ostrilon::test::AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ostrilon::test::AllocateNoThrow(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { ostrilon::test::FreeAligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { ostrilon::test::FreeAligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { ostrilon::test::FreeAligned(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { ostrilon::test::FreeAligned(memory); }
