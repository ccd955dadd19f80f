/*
 * Checks how members that name the same link group share one slot of normalised values. A group
 * number takes effect only in SyncLinkGroup: the first member's pass publishes into the empty
 * slot, later joiners adopt from it, and after that a pass carries the member's own changes to the
 * slot and takes the others' changes from it. Group n uses slot n - 1, with a reference count that
 * clears the slot when the last member leaves. The slots are shared by the members of a test, so
 * the order of the passes decides who publishes and who adopts.
 */
#include "plugin/link_group_store.h"

#include "tests/plugin/link_test_support.h"

#include <limits>

namespace ostrilon {
namespace {

using test::FakeLinkMember;
using test::Near;
using test::RefCountOf;
using test::SlotOf;
using LinkGroupStoreTest = test::LinkGroupTest;

// NaN makes every ordered comparison false, so a check written as "too large or too small" lets it
// through; the infinities do not have that property, which is why both kinds are tried.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The normalised values a member would publish.
LinkedValues Normalised(const FakeLinkMember& member)
{
  LinkedValues out{};
  // (value - min) / (max - min) puts the minimum at 0 and the maximum at 1, so members compare
  // with the slot on one scale whatever a parameter's own range is.
  for (int i = 0; i < kLinkedParamCount; ++i)
    out[static_cast<size_t>(i)] = (member.Get(i) - FakeLinkMember::Min(i)) / (FakeLinkMember::Max(i) - FakeLinkMember::Min(i));
  return out;
}

// first and then second join group, each in a pass of its own: the first
// publishes its values, the second adopts them.
void JoinInTurn(FakeLinkMember& first, FakeLinkMember& second, int group)
{
  first.SetGroup(group);
  second.SetGroup(group);
  // SetGroup alone attaches nobody, so both groups can be set beforehand; the order of these two
  // passes makes first the publisher.
  first.SyncLinkGroup();
  second.SyncLinkGroup();
}

TEST_F(LinkGroupStoreTest, FirstMemberPublishesAndAJoinerAdoptsTheGroupsPattern)
{
  FakeLinkMember a, b;
  a.Fill(1);
  b.Fill(2);
  const auto aValues = a.Values();

  a.SetGroup(5);
  a.SyncLinkGroup();
  EXPECT_EQ(a.LinkSlot(), 4);
  EXPECT_TRUE(SlotOf(5).mInitialised);
  EXPECT_TRUE(Near(SlotOf(5).mValues, Normalised(a)));
  EXPECT_EQ(RefCountOf(5), 1);
  EXPECT_TRUE(Near(a.Values(), aValues)) << "publishing keeps the member's values";
  const auto published = a.Values();

  a.SyncLinkGroup();
  EXPECT_EQ(a.Values(), published) << "a quiet pass stores nothing";
  // Counted before b joins, because afterwards the two are equal; b's counters must then match
  // this number exactly, not the full parameter count.
  int differing = 0;
  for (int i = 0; i < kLinkedParamCount; ++i)
    differing += a.Get(i) != b.Get(i);
  b.SetGroup(5);
  b.SyncLinkGroup();
  EXPECT_EQ(b.Values(), published);
  EXPECT_EQ(a.Values(), published);
  EXPECT_EQ(RefCountOf(5), 2);
  EXPECT_EQ(b.mApplied.load(), differing) << "the engine follows exactly the values that changed";
  EXPECT_EQ(b.mReplaced.load(), differing);
}

TEST_F(LinkGroupStoreTest, AnEditInOneMemberReachesTheOtherWithinOnePass)
{
  FakeLinkMember a, b;
  a.SetLane(3);
  b.SetLane(7);
  JoinInTurn(a, b, 5);

  // The first and the last linked index are edited, so a loop that is one short at either end
  // shows up. b's pass has to run before a's, as the slot is the only way between them.
  b.Set(0, 42);
  b.Set(kLinkedParamCount - 1, 1);
  b.SyncLinkGroup();
  a.mApplied = 0;
  a.SyncLinkGroup();
  EXPECT_EQ(a.Get(0), 42);
  EXPECT_EQ(a.Get(kLinkedParamCount - 1), 1);
  EXPECT_EQ(a.mApplied.load(), 2);
  // "Link group" and "Output lane" stay each member's own.
  EXPECT_EQ(a.Word(), MakeLinkWord(3, 5));
  EXPECT_EQ(b.Word(), MakeLinkWord(7, 5));
}

TEST_F(LinkGroupStoreTest, BothMembersEditingTheSameValueLeaveTheLaterPassesValue)
{
  FakeLinkMember a, b;
  JoinInTurn(a, b, 1);
  a.Set(3, 10);
  b.Set(3, 20);
  // a's pass puts 10 in the slot, then b's pass finds its own edit pending and writes 20 over it
  // instead of taking 10. a gets 20 only with its next pass.
  a.SyncLinkGroup();
  b.SyncLinkGroup();
  EXPECT_EQ(b.Get(3), 20);
  a.SyncLinkGroup();
  EXPECT_EQ(a.Get(3), 20);
}

TEST_F(LinkGroupStoreTest, ValuesThatDoNotRoundTripExactlySettleAfterOneExchange)
{
  FakeLinkMember a, b;
  a.Fill(3);
  a.SetGroup(2);
  b.SetGroup(2);
  a.Set(1, 10.123456789); // continuous
  // Normalising 10.123456789 and converting it back can change the last bits. The second round
  // gives such a difference the chance to travel once, so that everything counted after the reset
  // below is real unrest.
  for (int round = 0; round < 2; ++round)
  {
    a.SyncLinkGroup();
    b.SyncLinkGroup();
  }
  a.mReplaced = 0;
  b.mReplaced = 0;
  const auto slot = SlotOf(2).mValues;
  a.SyncLinkGroup();
  b.SyncLinkGroup();
  EXPECT_EQ(a.mReplaced.load() + b.mReplaced.load(), 0) << "a quiet group stores nothing";
  EXPECT_EQ(SlotOf(2).mValues, slot);
  EXPECT_EQ(a.Values(), b.Values());
}

TEST_F(LinkGroupStoreTest, LeavingKeepsValuesAndTheLastMemberClearsTheSlot)
{
  FakeLinkMember a, b;
  a.Fill(1);
  JoinInTurn(a, b, 5);
  const auto shared = a.Values();

  // Group 0 means no group. The member is still attached until its next pass, which drops the
  // count from 2 to 1 and leaves the slot to a.
  b.SetGroup(0);
  b.SyncLinkGroup();
  EXPECT_EQ(b.LinkSlot(), -1);
  EXPECT_EQ(b.Values(), shared);
  EXPECT_EQ(RefCountOf(5), 1);
  EXPECT_TRUE(SlotOf(5).mInitialised);

  a.SetGroup(0);
  a.SyncLinkGroup();
  EXPECT_EQ(RefCountOf(5), 0);
  EXPECT_FALSE(SlotOf(5).mInitialised);
  EXPECT_EQ(SlotOf(5).mValues, LinkedValues{});

  FakeLinkMember c;
  c.Fill(7);
  const auto own = c.Values();
  c.SetGroup(5);
  c.SyncLinkGroup();
  EXPECT_TRUE(Near(c.Values(), own)) << "a new first member publishes its own values";
  EXPECT_TRUE(Near(SlotOf(5).mValues, Normalised(c)));
}

TEST_F(LinkGroupStoreTest, MovingToAnotherGroupDetachesAndAttachesInOnePass)
{
  FakeLinkMember a, b, c;
  a.Fill(1);
  c.Fill(3);
  a.SetGroup(5);
  b.SetGroup(5);
  c.SetGroup(6);
  a.SyncLinkGroup();
  b.SyncLinkGroup();
  c.SyncLinkGroup();

  // The single pass has to release group 5 and join group 6: the counts go from 2 and 1 to 1 and
  // 2. Slot index 5 belongs to group 6.
  b.SetGroup(6);
  b.SyncLinkGroup();
  EXPECT_EQ(b.LinkSlot(), 5);
  EXPECT_EQ(b.Values(), c.Values()) << "adopted from group 6";
  EXPECT_EQ(RefCountOf(5), 1);
  EXPECT_EQ(RefCountOf(6), 2);

  // a is the last member of group 5, so its move must also clear that slot, while group 7 is empty
  // and takes a's values.
  a.SetGroup(7);
  a.SyncLinkGroup();
  EXPECT_EQ(RefCountOf(5), 0);
  EXPECT_FALSE(SlotOf(5).mInitialised);
  EXPECT_TRUE(Near(SlotOf(7).mValues, Normalised(a))) << "published into the empty group 7";
}

TEST_F(LinkGroupStoreTest, ReattachAfterARestoreAdoptsFromOthersOrPublishesWhenAlone)
{
  FakeLinkMember a, b;
  a.Fill(1);
  JoinInTurn(a, b, 5);
  const auto shared = a.Values();

  // Restored with other members still attached: the restore gives way.
  b.Fill(4);
  // Without this request the refilled values would look like b's own edits, and the pass would
  // push them to the group. The count must stay at 2, so attaching again is not counted twice.
  b.RequestLinkReattach();
  b.SyncLinkGroup();
  EXPECT_EQ(b.Values(), shared);
  EXPECT_EQ(RefCountOf(5), 2);

  // Restored while alone: the restored values become the group's.
  b.SetGroup(0);
  b.SyncLinkGroup();
  a.Fill(4);
  const auto restored = a.Values();
  a.RequestLinkReattach();
  a.SyncLinkGroup();
  EXPECT_TRUE(Near(a.Values(), restored));
  EXPECT_TRUE(Near(SlotOf(5).mValues, Normalised(a)));
  EXPECT_EQ(RefCountOf(5), 1);
}

TEST_F(LinkGroupStoreTest, ALinkGroupBeyondTheRangeOrNotANumberCountsAsNone)
{
  // 33 is the first number past the last group, 32. Converting 1e300, an infinity or NaN to int is
  // undefined in C++, so the range has to be checked on the double.
  for (const double group : {33.0, 1e300, -1.0, -kInf, kInf, kNaN})
  {
    SCOPED_TRACE(group);
    FakeLinkMember a;
    a.SetGroup(3);
    a.SyncLinkGroup();
    ASSERT_EQ(a.LinkSlot(), 2);
    a.SetGroup(group);
    a.SyncLinkGroup();
    EXPECT_EQ(a.LinkSlot(), -1);
    EXPECT_EQ(RefCountOf(3), 0);
  }
}

TEST_F(LinkGroupStoreTest, ANonFiniteValueNeverEntersTheSlot)
{
  // a and b go out of scope at the end of each turn and must leave group 5 then, since the next
  // turn expects a count of 0 and an empty slot.
  for (const double bad : {kNaN, kInf, -kInf})
  {
    SCOPED_TRACE(bad);
    FakeLinkMember a, b;
    a.Fill(1);
    b.SetGroup(5);

    // Attaching: the pass stops before the slot is touched and tries again next time.
    a.Set(10, bad);
    a.SetGroup(5);
    a.SyncLinkGroup();
    EXPECT_EQ(a.LinkSlot(), -1);
    EXPECT_FALSE(SlotOf(5).mInitialised);
    EXPECT_EQ(RefCountOf(5), 0);
    a.Set(10, 3);
    a.SyncLinkGroup();
    EXPECT_EQ(a.LinkSlot(), 4);
    b.SyncLinkGroup();
    b.Set(3, 5);
    b.SyncLinkGroup();
    const double aWas3 = a.Get(3);
    // If a already held 5 here, the later check that the stopped pass took nothing from the group
    // would prove nothing.
    ASSERT_NE(aWas3, 5);
    const auto slot = SlotOf(5).mValues;

    // Regular pass: a changed value that is not finite stops it with the
    // slot unchanged (the valid edit beside it included) and takes nothing
    // from the group either.
    a.Set(0, 99);
    a.Set(4, bad);
    a.SyncLinkGroup();
    EXPECT_EQ(SlotOf(5).mValues, slot);
    EXPECT_EQ(a.Get(3), aWas3);
    b.SyncLinkGroup();
    EXPECT_EQ(b.Get(0), FakeLinkMember::ValueFor(0, 1));

    // With the bad value gone, one pass of a delivers both things held back: it takes b's 5 and
    // publishes its own 99.
    a.Set(4, 1);
    a.SyncLinkGroup();
    b.SyncLinkGroup();
    EXPECT_EQ(a.Get(3), 5);
    EXPECT_EQ(b.Get(0), 99);
    EXPECT_DOUBLE_EQ(b.Get(4), 1);
  }
}

TEST_F(LinkGroupStoreTest, AHostValueLandingDuringThePassIsKeptAndReachesTheGroupNext)
{
  FakeLinkMember a, b;
  a.SetGroup(1);
  b.SetGroup(1);
  a.SyncLinkGroup();
  b.SyncLinkGroup();

  b.Set(6, 50);
  b.SyncLinkGroup();

  // While a's pass takes 50 from the group, host automation sets 77 on the
  // audio thread: the pass must not overwrite it.
  a.mBeforeReplace = [&a](int index) {
    if (index == 6)
      a.Set(6, 77);
  };
  a.mApplied = 0;
  a.SyncLinkGroup();
  a.mBeforeReplace = nullptr;
  EXPECT_EQ(a.Get(6), 77);
  EXPECT_EQ(a.mApplied.load(), 0) << "the host's own change path applies its value";

  // 77 now differs from the 50 in the slot and counts as a's own edit, so this pass publishes it
  // and b's pass picks it up.
  a.SyncLinkGroup();
  b.SyncLinkGroup();
  EXPECT_EQ(b.Get(6), 77);
  EXPECT_EQ(a.Get(6), 77);
}

TEST_F(LinkGroupStoreTest, APassRewritesTheLinkWordFromTheValues)
{
  FakeLinkMember a;
  a.SetGroup(2);
  a.SetLane(7);
  // The word is spoiled on purpose while the group and lane values stay right; 71 is how lane 7
  // and group 2 are packed.
  a.StoreWord(0);
  a.SyncLinkGroup();
  EXPECT_EQ(a.Word(), 71);
}

TEST_F(LinkGroupStoreTest, NoPassAttachesAgainAfterTheMemberLeftForGood)
{
  FakeLinkMember a, b;
  a.SetGroup(9);
  b.SetGroup(9);
  a.SyncLinkGroup();
  b.SyncLinkGroup();
  // The group value is still 9 after this call, so a pass that looked only at the value would join
  // again and leave a count that nobody takes back.
  a.LeaveLinkGroup();
  a.SyncLinkGroup(); // a pump that still fires while the instance goes
  EXPECT_EQ(a.LinkSlot(), -1);
  EXPECT_EQ(RefCountOf(9), 1);
  b.LeaveLinkGroup();
  b.SyncLinkGroup();
  EXPECT_EQ(RefCountOf(9), 0);
  EXPECT_FALSE(SlotOf(9).mInitialised);
}

} // namespace
} // namespace ostrilon
