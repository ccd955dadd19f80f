#pragma once

#include "plugin/link_group_store.h"
#include "plugin/link_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>

namespace ostrilon::test {

// Every link test leaves the process-wide registry and store as it found them.
class LinkGroupTest : public ::testing::Test
{
protected:
  // Runs after the test body has returned, so nodes and members local to the test are already
  // destroyed and must have left by themselves.
  void TearDown() override
  {
    EXPECT_EQ(LinkRegistrySize(), 0) << "an instance stayed in the link registry";
    EXPECT_TRUE(LinkGroupStoreEmpty()) << "a link-group slot kept members or values";
  }
};

// A link-group member with a plain parameter table of three kinds (stepped
// 0..127, continuous 0.5..20, switch 0..1), enough to show the exchange
// without the plug-in.
class FakeLinkMember : public LinkGroupMember
{
public:
  FakeLinkMember()
  {
    for (int i = 0; i < kLinkedParamCount; ++i)
      mValues[static_cast<size_t>(i)].store(Min(i));
  }

  // Leaving has to happen here: by the time the base destructor runs, the value array is gone and
  // virtual calls no longer reach these overrides.
  ~FakeLinkMember() override { LeaveLinkGroup(); }

  static double Min(int index) { return Kind(index) == 1 ? 0.5 : 0.0; }
  static double Max(int index) { return Kind(index) == 0 ? 127.0 : Kind(index) == 1 ? 20.0 : 1.0; }
  static bool Stepped(int index) { return Kind(index) != 1; }

  // A value within the parameter's range, different for each seed.
  static double ValueFor(int index, int seed)
  {
    // Index 4 with seed 1 gives k = 41: 41 * 0.731 = 29.971, less 19.5 is 10.471, plus 0.5 is
    // 10.971. As 13 is odd, neighbouring seeds flip a switch.
    const int k = index * 7 + seed * 13;
    if (Kind(index) == 0)
      return static_cast<double>(k % 128);
    if (Kind(index) == 1)
      return 0.5 + std::fmod(k * 0.731, 19.5);
    return static_cast<double>(k % 2);
  }

  void Fill(int seed)
  {
    for (int i = 0; i < kLinkedParamCount; ++i)
      Set(i, ValueFor(i, seed));
  }

  void Set(int index, double plain) { mValues[static_cast<size_t>(index)].store(plain); }
  double Get(int index) const { return mValues[static_cast<size_t>(index)].load(); }

  std::array<double, kLinkedParamCount> Values() const
  {
    std::array<double, kLinkedParamCount> out{};
    for (int i = 0; i < kLinkedParamCount; ++i)
      out[static_cast<size_t>(i)] = Get(i);
    return out;
  }

  void SetGroup(double group)
  {
    // The new value is stored before the word is rebuilt from both values; lane 7 with group 2
    // becomes 71.
    mGroup.store(group);
    mLinkWord.exchange(LinkWordFromValues(mLane.load(), group));
  }
  void SetLane(double lane)
  {
    mLane.store(lane);
    mLinkWord.exchange(LinkWordFromValues(lane, mGroup.load()));
  }
  int32_t Word() const { return mLinkWord.load(); }
  // Changes the word alone, so it can disagree with the stored group and lane until the next
  // SetGroup or SetLane.
  void StoreWord(int32_t word) { mLinkWord.store(word); }

  std::atomic<int> mApplied{0};
  std::atomic<int> mReplaced{0};
  // Runs just before a store-back compares, as another thread would.
  std::function<void(int index)> mBeforeReplace;

protected:
  double LinkedValue(int index) const override { return Get(index); }

  double ConstrainLinkedValue(int index, double plain) const override
  {
    // Rounding comes before clamping, so the result cannot leave the range: 127.6 rounds to 128
    // and is then held at 127.
    const double stepped = Stepped(index) ? std::round(plain) : plain;
    return std::clamp(stepped, Min(index), Max(index));
  }

  double LinkedValueToNormalised(int index, double plain) const override
  {
    return (plain - Min(index)) / (Max(index) - Min(index));
  }

  double LinkedValueFromNormalised(int index, double normalised) const override
  {
    return Min(index) + normalised * (Max(index) - Min(index));
  }

  bool ReplaceLinkedValue(int index, double expected, double desired) override
  {
    if (mBeforeReplace)
      mBeforeReplace(index);
    // Counts attempts, including those that fail because the value changed in the meantime.
    ++mReplaced;
    // The expected value is a local copy, so on failure the caller learns only that the exchange
    // did not happen, not the current value.
    return mValues[static_cast<size_t>(index)].compare_exchange_strong(expected, desired);
  }

  void ApplyParamToEngine(int) override { ++mApplied; }

  double LinkGroupValue() const override { return mGroup.load(); }
  double OutputLaneValue() const override { return mLane.load(); }
  std::atomic<int32_t>& LinkWord() override { return mLinkWord; }

private:
  static int Kind(int index) { return index % 3; }

  std::array<std::atomic<double>, kLinkedParamCount> mValues;
  std::atomic<double> mGroup{0.0};
  std::atomic<double> mLane{0.0};
  std::atomic<int32_t> mLinkWord{0};
};

// Values equal but for the rounding of a trip through a parameter's shape.
inline ::testing::AssertionResult Near(const std::array<double, kLinkedParamCount>& got,
                                       const std::array<double, kLinkedParamCount>& want)
{
  for (size_t i = 0; i < got.size(); ++i)
  {
    // The negated comparison also rejects NaN. The tolerance is absolute up to 1 and relative
    // above it, so 127 may differ by 1.27e-7.
    if (!(std::fabs(got[i] - want[i]) <= 1e-9 * std::max(1.0, std::fabs(want[i]))))
      return ::testing::AssertionFailure() << "index " << i << ": " << got[i] << " where " << want[i] << " was expected";
  }
  return ::testing::AssertionSuccess();
}

// The slot's values and reference count, read under the store's mutex.
inline LinkGroupSlot SlotOf(int group)
{
  // Groups count from 1 and slots from 0, so the group must be at least 1. The slot is copied out
  // before the lock is released.
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  return TheLinkGroupStore().mSlots[static_cast<size_t>(group - 1)];
}

inline int RefCountOf(int group)
{
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  return TheLinkGroupStore().mRefCounts[static_cast<size_t>(group - 1)];
}

} // namespace ostrilon::test
