/*
 * Checks the texts that explain two puzzling renders: instances that ended up sharing a link-group
 * lane, and a render in which nothing played. Both tests walk a table of cases and compare whole
 * sentences, so a change of wording has to be made here as well. The functions under test get
 * plain values and return text, so no plug-in is created.
 */
#include "host/render_warnings.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(RenderWarnings, InstancesSharingALinkGroupLaneAreNamedOncePerLane)
{
  struct Case
  {
    const char* mWhat;
    // The position in the list gives the instance number, counted from 1.
    std::vector<std::pair<int, int>> mGroupAndLane;
    std::vector<std::string> mLines;
  };
  // A 0 in either half means no link, so equal pairs such as {1, 0} twice give no line. In the
  // last case {1, 1} stands at positions 1, 2, 4 and 6: the run of two is written "1, 2", while
  // the four in a row of the case before become "2 to 5".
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
    // Holds just the parameters that differ from their defaults.
    Values mValues;
    std::vector<int> mHeld;
    std::string mReason;
    // Start and length in beats; cases that leave it out render 16 beats from position 0.
    RenderSpan mSpan = {0.0, 16.0};
  };
  // Numbering differs between names: "Seq. On", "Mode" and "Steps" count lanes from 0, but "LFO
  // Max", "Custom pattern" and "Output lane" from 1, so "LFO  Max 1" belongs to lane 0. Step mask
  // 256 is bit 8, the ninth step, outside a length of 8. The span {-2.5, 2.0} ends at -0.5. The
  // span {-0.5, 1.5} leaves one beat after position 0, which at Rate 8 is 2 steps.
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
    // The velocity range orders its bounds: only both at 0 silences a lane, and
    // controllers are sent with value 0 all the same.
    {"velocity 0", {{"Seq. On 0", 1}, {"LFO  Max 1", 0}}, {},
     "lane 0 is playing every note with velocity 0 (LFO  Min 1 and LFO  Max 1 are 0), which is no note; the other "
     "lanes are off"},
    {"a lower maximum than minimum", {{"Seq. On 0", 1}, {"LFO  Max 1", 0}, {"LFO  Min 1", 40}}, {},
     "nothing played in the 16 beats rendered"},
    {"the output lane's velocity 0", {{"Seq. On 1", 1}, {"LFO  Max 2", 0}, {"Output lane", 2}}, {},
     "output lane 2 is lane 1, which is playing every note with velocity 0 (LFO  Min 2 and LFO  Max 2 are 0), "
     "which is no note"},
    {"a render before position 0", {{"Seq. On 0", 1}}, {},
     "the render ends at position -0.5, before position 0 where the lanes start (--start -2.5)", {-2.5, 2.0}},
    // A lane that plays: too few steps to reach a hit, or an LFO that lowers a
    // small velocity to 0, are the only reasons left.
    {"a render shorter than the pattern", {{"Seq. On 0", 1}, {"Steps 0", 16}, {"Rate 0", 8}}, {},
     "lane 0 has no hit in the 2 of its 16 steps rendered (--beats); the other lanes are off", {-0.5, 1.5}},
    {"an LFO that reaches 0 and a short render",
     {{"Seq. On 3", 1}, {"Mode 3", 0}, {"Msg. Val. 3", 2}, {"LFO  Amount 3", 60}}, {},
     "lane 3 has no hit in the 4 of its 16 steps rendered (--beats), or may have had its velocity lowered to 0 by "
     "its LFO, which is no note (Msg. Val. 3 is 2, LFO  Amount 3 is 60, LFO  Min 4 is 0); the other lanes are off",
     {0.0, 1.0}},
    // An accent raises 2 to 3, which 60 % does not lower to 0.
    {"an accented custom pattern", {{"Seq. On 3", 1}, {"Msg. Val. 3", 2}, {"LFO  Amount 3", 60},
                                    {"Custom pattern 4", 1}, {"Step mask low 4", 1}, {"Accent mask low 4", 1}},
     {}, "nothing played in the 16 beats rendered"},
    {"the output lane plays", {{"Seq. On 2", 1}, {"Output lane", 3}}, {}, "nothing played in the 1 beat rendered: "
     "output lane 3 is lane 2, which has no hit in the 4 of its 16 steps rendered (--beats)", {0.0, 1.0}},
    {"a lane that plays the whole pattern", {{"Seq. On 0", 1}, {"Mode 0", 3}}, {60},
     "nothing played in the 16 beats rendered"},
  };
  // Where no specific cause is found, the expected text falls back to saying how many beats were
  // rendered.
  for (const Case& c : cases)
    EXPECT_EQ(SilenceReason(c.mValues, c.mHeld, c.mSpan), c.mReason) << c.mWhat;
}

} // namespace
} // namespace ostrilon
