#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace ostrilon {

// A fixed-capacity queue for one producer thread and one consumer thread.
// Push and Pop never block and never allocate; a push into a full queue is
// dropped and reported as false.
template <typename T>
class SpscQueue
{
public:
  explicit SpscQueue(size_t capacity)
    : mSize(capacity + 1)
    , mSlots(std::make_unique<T[]>(capacity + 1))
  {
  }

  bool Push(const T& item)
  {
    const size_t back = mBack.load(std::memory_order_relaxed);
    const size_t next = back + 1 == mSize ? 0 : back + 1;
    if (next == mFront.load(std::memory_order_acquire))
      return false;
    mSlots[back] = item;
    mBack.store(next, std::memory_order_release);
    return true;
  }

  bool Pop(T& item)
  {
    const size_t front = mFront.load(std::memory_order_relaxed);
    if (front == mBack.load(std::memory_order_acquire))
      return false;
    item = mSlots[front];
    mFront.store(front + 1 == mSize ? 0 : front + 1, std::memory_order_release);
    return true;
  }

  bool Empty() const { return mFront.load(std::memory_order_acquire) == mBack.load(std::memory_order_acquire); }

private:
  const size_t mSize;
  std::unique_ptr<T[]> mSlots;
  std::atomic<size_t> mFront{0};
  std::atomic<size_t> mBack{0};
};

} // namespace ostrilon
