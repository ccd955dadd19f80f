/*
 * Turns small set-ups into text and compares it word for word: first the lanes that several
 * instances share, then the reason why a render stayed silent. The cases do not depend on one
 * another, and mWhat names the one that fails.
 */
#include "host/command_line/render_warnings.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(RenderWarnings, InstancesSharingALinkGroupLaneAreNamedOncePerLane)
{
  struct Case
  {
    const char* mWhat;
    std::vector<std::pair<int, int>> mGroupAndLane;
    std::vector<std::string> mLines;
  };
  // The pairs are (group, lane) in instance order, and the text counts instances from 1. A 0 in
  // either place shares nothing, however often the pair is repeated. The run of four instances is
  // written as "2 to 5", while the run of two stays "1, 2".
  const Case cases[] = {
    {"every instance its own lane", {{1, 1}, {1, 2}, {2, 1}}, {}},
    {"no group or no lane shares nothing", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 3}, {0, 3}}, {}},
    {"the last lane taken by the rest",
     {{32, 15}, {32, 16}, {32, 16}, {32, 16}, {32, 16}},
     {"instances 2 to 5 all output lane 16 of link group 32: no free link-group lane was left (32 groups of 16 "
      "lanes)"}},
    {"two lanes, runs and single numbers",
     {{1, 1}, {1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}},
     {"instances 1, 2, 4, 6 all output lane 1 of link group 1: no free link-group lane was left (32 groups of 16 "
      "lanes)",
      "instances 3, 5 all output lane 2 of link group 2: no free link-group lane was left (32 groups of 16 lanes)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SharedLaneWarnings(c.mGroupAndLane), c.mLines) << c.mWhat;
}

TEST(RenderWarnings, ASilentSetUpIsExplainedByTheLanesThatWouldPlay)
{
  using Values = std::map<std::string, double>;
  struct Case
  {
    const char* mWhat;
    Values mValues;
    std::vector<int> mHeld;
    std::string mReason;
  };
  // Output lane counts from 1 and the lane titles from 0, so the value 3 picks lane 2. A step mask
  // of 256 sets only bit 8, which is the ninth step and so lies outside a pattern of 8 steps.
  const Case cases[] = {
    {"no lane on", {}, {}, "every lane is off (Seq. On 0 to Seq. On 15 are 0)"},
    {"the output lane is off", {{"Seq. On 0", 1}, {"Output lane", 3}}, {},
     "output lane 3 is lane 2, which is off (Seq. On 2 is 0)"},
    {"the output lane is not the soloed one", {{"Seq. On 4", 1}, {"Solo 2", 1}, {"Output lane", 5}}, {},
     "output lane 5 is lane 4, which is not soloed while another lane is"},
    {"an arpeggio without held notes beside lanes that are off", {{"Seq. On 0", 1}, {"Mode 0", 1}}, {},
     "lane 0 is playing held notes (Arp. Up) with none held; the other lanes are off"},
    {"a custom pattern without steps in its length",
     {{"Seq. On 0", 1}, {"Custom pattern 1", 1}, {"Steps 0", 8}, {"Step mask low 1", 256}}, {},
     "lane 0 is playing a custom pattern with none of its 8 steps on; the other lanes are off"},
    // A lane that would play leaves only the render's length to blame.
    {"a lane that plays", {{"Seq. On 0", 1}, {"Mode 0", 3}}, {60}, "nothing played in the beats rendered"},
    {"the output lane plays", {{"Seq. On 2", 1}, {"Output lane", 3}}, {}, "nothing played in the beats rendered"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SilenceReason(c.mValues, c.mHeld), c.mReason) << c.mWhat;
}

} // namespace
} // namespace ostrilon
