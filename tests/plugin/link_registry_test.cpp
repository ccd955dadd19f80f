/*
 * Checks how plug-in instances get a link group and an output lane from a registry shared by the
 * process, and how both are packed into one link word. AssignLinkGroup enters a node in a linked
 * list, and its search for a free lane reads the words of the nodes in that list, so creating,
 * destroying or rewriting one node decides what the next one gets. The registry tests depend on
 * their nodes being destroyed at the end, because the fixture then expects an empty list.
 */
#include "plugin/link_registry.h"
#include "plugin/link_word.h"

#include "tests/plugin/link_test_support.h"

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ostrilon {
namespace {

using test::LinkGroupTest;
using LinkRegistryTest = LinkGroupTest;

// Assigns as the live host does and expects a newly chosen pair. The pair returned has the group
// first, whereas MakeLinkWord takes the lane first.
std::pair<int, int> Live(LinkGroupNode& node, int group = 0, int lane = 0, bool restored = false)
{
  const LinkAssignment a = AssignLinkGroup(node, true, restored, group, lane);
  EXPECT_TRUE(a.mAssigned);
  EXPECT_EQ(node.mLinkWord.load(), MakeLinkWord(a.mLane, a.mGroup));
  return {a.mGroup, a.mLane};
}

TEST(LinkWord, PacksLaneAndGroupAndTruncatesSafely)
{
  // The word is lane + 32 * group: 16 + 32 * 32 = 1040 and 7 + 2 * 32 = 71.
  EXPECT_EQ(LinkWordFromValues(16.0, 32.0), 1040);
  EXPECT_EQ(LinkWordFromValues(7.0, 2.0), 71);
  EXPECT_EQ(LinkWordFromValues(7.9, 2.99), 71);
  EXPECT_EQ(LinkWordLane(1040), 16);
  EXPECT_EQ(LinkWordGroup(1040), 32);
  // Values that are not numbers or far outside any range never reach an
  // undefined conversion.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(LinkWordFromValues(nan, nan), 0);
  EXPECT_EQ(LinkWordFromValues(-inf, 1e300), MakeLinkWord(0, 32));
  EXPECT_EQ(LinkWordFromValues(inf, -1e300), MakeLinkWord(16, 0));
  // Truncation goes toward zero; rounding down would give -1 here.
  EXPECT_EQ(TruncateToRange(-0.9, -5, 5), 0);
}

TEST_F(LinkRegistryTest, InstancesOneAfterAnotherTakeSuccessiveLanes)
{
  struct Case
  {
    int count;
    std::pair<int, int> last;
  };
  // 32 groups of 16 lanes hold 512 instances, so the 513th finds none free and shares (32, 16)
  // with the 512th.
  for (const Case& c : {Case{1, {1, 1}}, Case{16, {1, 16}}, Case{17, {2, 1}}, Case{513, {32, 16}}})
  {
    SCOPED_TRACE(c.count);
    // Leaving the loop body destroys the nodes, so the next count starts from an empty registry.
    std::deque<LinkGroupNode> nodes(static_cast<size_t>(c.count));
    std::vector<std::pair<int, int>> got;
    for (LinkGroupNode& node : nodes)
      got.push_back(Live(node));
    for (size_t i = 0; i + 1 < got.size() && i < 512; ++i)
      EXPECT_EQ(got[i], std::make_pair(static_cast<int>(i / 16) + 1, static_cast<int>(i % 16) + 1));
    EXPECT_EQ(got.back(), c.last);
    EXPECT_EQ(LinkRegistrySize(), c.count);
  }
}

TEST_F(LinkRegistryTest, DeletedInstanceFreesItsLane)
{
  std::vector<std::unique_ptr<LinkGroupNode>> nodes;
  for (int i = 0; i < 5; ++i)
  {
    nodes.push_back(std::make_unique<LinkGroupNode>());
    Live(*nodes.back());
  }
  nodes[2].reset(); // the holder of (1, 3), from the middle of the list
  EXPECT_EQ(LinkRegistrySize(), 4);
  LinkGroupNode next;
  EXPECT_EQ(Live(next), std::make_pair(1, 3));
  LinkGroupNode after;
  // Lanes 1 to 5 are all held again, so the search goes on to 6.
  EXPECT_EQ(Live(after), std::make_pair(1, 6));
}

TEST_F(LinkRegistryTest, UnlinkKeepsTheRestOfTheListWhereverTheNodeSits)
{
  for (const size_t gone : {size_t{0}, size_t{1}, size_t{2}})
  {
    std::deque<LinkGroupNode> nodes(3);
    for (LinkGroupNode& node : nodes)
      Live(node);
    UnlinkInstance(nodes[gone]);
    UnlinkInstance(nodes[gone]); // a second unlink changes nothing
    EXPECT_FALSE(nodes[gone].mInList);
    EXPECT_EQ(LinkRegistrySize(), 2);
    LinkGroupNode next;
    EXPECT_EQ(Live(next), std::make_pair(1, static_cast<int>(gone) + 1));
  }
}

TEST_F(LinkRegistryTest, OutputLaneZeroHoldsNoLane)
{
  LinkGroupNode a, b;
  // The first node enters group 1 with lane 0 and so blocks nothing; the second holds lane 1,
  // which leaves lane 2 as the first free one.
  EXPECT_FALSE(AssignLinkGroup(a, true, false, 1, 0).mAssigned);
  EXPECT_FALSE(AssignLinkGroup(b, true, false, 1, 1).mAssigned);
  LinkGroupNode next;
  EXPECT_EQ(Live(next), std::make_pair(1, 2));
}

TEST_F(LinkRegistryTest, CarriedValuesOrRestoredStateKeepTheirValuesButEnterTheRegistry)
{
  struct Case
  {
    int group, lane;
    bool restored;
  };
  // One non-zero value is enough to prevent an assignment, and so is the restored flag, even when
  // the restored pair is (0, 0).
  for (const Case& c : {Case{3, 0, false}, Case{0, 4, false}, Case{2, 5, false}, Case{0, 0, true}})
  {
    LinkGroupNode node;
    const LinkAssignment a = AssignLinkGroup(node, true, c.restored, c.group, c.lane);
    EXPECT_FALSE(a.mAssigned);
    EXPECT_EQ(a.mGroup, c.group);
    EXPECT_EQ(a.mLane, c.lane);
    EXPECT_TRUE(node.mInList);
    EXPECT_EQ(node.mLinkWord.load(), MakeLinkWord(c.lane, c.group));
    EXPECT_EQ(LinkRegistrySize(), 1);
  }
  // A carried lane is held: the next new instance skips it.
  LinkGroupNode held, next;
  AssignLinkGroup(held, true, false, 1, 1);
  EXPECT_EQ(Live(next), std::make_pair(1, 2));
}

TEST_F(LinkRegistryTest, OtherHostsAssignNothingAndNeverEnter)
{
  LinkGroupNode live;
  Live(live);
  LinkGroupNode other;
  const LinkAssignment a = AssignLinkGroup(other, false, false, 0, 0);
  EXPECT_FALSE(a.mAssigned);
  EXPECT_EQ(a.mGroup, 0);
  EXPECT_EQ(a.mLane, 0);
  // Being registered and being in the list are separate states: the node has used up its one
  // lookup although it holds no lane.
  EXPECT_TRUE(other.mRegistered);
  EXPECT_FALSE(other.mInList);
  EXPECT_EQ(LinkRegistrySize(), 1);
  UnlinkInstance(other);
  EXPECT_EQ(LinkRegistrySize(), 1);
}

TEST_F(LinkRegistryTest, SecondLookupOfARegisteredNodeDoesNothing)
{
  LinkGroupNode node;
  EXPECT_EQ(Live(node), std::make_pair(1, 1));
  const LinkAssignment again = AssignLinkGroup(node, true, false, 1, 1);
  EXPECT_FALSE(again.mAssigned);
  EXPECT_EQ(LinkRegistrySize(), 1);
  // Not even when the first lookup found another host.
  LinkGroupNode other;
  AssignLinkGroup(other, false, false, 0, 0);
  EXPECT_FALSE(AssignLinkGroup(other, true, false, 0, 0).mAssigned);
  EXPECT_FALSE(other.mInList);
}

TEST_F(LinkRegistryTest, LaneSearchReadsTheWordsThatInstancesRewrite)
{
  LinkGroupNode a, b;
  Live(a);
  Live(b);
  // The first instance moves itself to group 4 by hand: lane 1 of group 1 is free again.
  a.mLinkWord.exchange(MakeLinkWord(1, 4));
  LinkGroupNode c;
  EXPECT_EQ(Live(c), std::make_pair(1, 1));
}

} // namespace
} // namespace ostrilon
