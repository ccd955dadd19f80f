#include "plugin/link_group_store.h"

#include "tests/plugin/link_test_support.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace ostrilon {
namespace {

using test::FakeLinkMember;
using LinkGroupStressTest = test::LinkGroupTest;

// Small deterministic generator, one per thread.
struct Lcg
{
  uint32_t mState;
  int Next(int bound)
  {
    mState = mState * 1664525u + 1013904223u;
    return static_cast<int>((mState >> 8) % static_cast<uint32_t>(bound));
  }
};

TEST_F(LinkGroupStressTest, MembersEditedPumpedCreatedAndDestroyedOnManyThreadsEndEqual)
{
  constexpr int kMembers = 4;
  constexpr int kPasses = 600;
  constexpr int kGroup = 3;

  std::vector<std::unique_ptr<FakeLinkMember>> members;
  for (int m = 0; m < kMembers; ++m)
  {
    members.push_back(std::make_unique<FakeLinkMember>());
    members.back()->Fill(m);
    members.back()->SetGroup(kGroup);
  }

  std::vector<std::thread> threads;
  for (int m = 0; m < kMembers; ++m)
  {
    FakeLinkMember& member = *members[static_cast<size_t>(m)];
    // The member's UI thread: edits and pump passes.
    threads.emplace_back([&member, m] {
      Lcg rng{static_cast<uint32_t>(m + 1)};
      for (int pass = 0; pass < kPasses; ++pass)
      {
        const int index = rng.Next(kLinkedParamCount);
        member.Set(index, FakeLinkMember::ValueFor(index, rng.Next(50)));
        if (pass % 100 == 50)
          member.SetGroup(kGroup + 1); // leave for a moment
        if (pass % 100 == 60)
          member.SetGroup(kGroup);
        if (pass % 150 == 0)
          member.RequestLinkReattach();
        member.SyncLinkGroup();
      }
    });
    // The member's audio thread: host automation.
    threads.emplace_back([&member, m] {
      Lcg rng{static_cast<uint32_t>(100 + m)};
      for (int block = 0; block < kPasses * 2; ++block)
      {
        const int index = rng.Next(kLinkedParamCount);
        member.Set(index, FakeLinkMember::ValueFor(index, rng.Next(50)));
      }
    });
  }
  // Short-lived members: made on one thread, pumped and destroyed on another.
  for (int c = 0; c < 2; ++c)
  {
    threads.emplace_back([c] {
      for (int round = 0; round < 20; ++round)
      {
        auto member = std::make_unique<FakeLinkMember>();
        member->Fill(c + round);
        member->SetGroup(kGroup);
        std::thread([m = std::move(member)] {
          for (int pass = 0; pass < 5; ++pass)
            m->SyncLinkGroup();
        }).join();
      }
    });
  }
  for (std::thread& t : threads)
    t.join();

  // Quiet now: a few rounds of passes bring every member to the group's values.
  for (int round = 0; round < 3; ++round)
  {
    for (auto& member : members)
      member->SyncLinkGroup();
  }
  for (auto& member : members)
  {
    member->mReplaced = 0;
    member->mApplied = 0;
  }
  const LinkGroupSlot slot = test::SlotOf(kGroup);
  for (auto& member : members)
    member->SyncLinkGroup();

  EXPECT_EQ(test::RefCountOf(kGroup), kMembers);
  EXPECT_EQ(test::RefCountOf(kGroup + 1), 0);
  EXPECT_EQ(test::SlotOf(kGroup).mValues, slot.mValues) << "a further pass changes the group";
  for (auto& member : members)
  {
    EXPECT_EQ(member->Values(), members[0]->Values());
    EXPECT_EQ(member->mReplaced.load(), 0) << "a further pass stores values";
    EXPECT_EQ(member->mApplied.load(), 0);
  }

  // Destroyed on threads of their own; the last one clears the slot.
  std::vector<std::thread> enders;
  for (auto& member : members)
    enders.emplace_back([m = std::move(member)]() mutable { m.reset(); });
  for (std::thread& t : enders)
    t.join();
}

} // namespace
} // namespace ostrilon
