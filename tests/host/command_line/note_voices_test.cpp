/*
 * Checks VoicesPerNote against a table of lane settings: the result is the largest number of
 * switched-on lanes on one channel, and 1 when no lane is on. Each case changes a fresh copy of
 * the defaults.
 */
#include "host/command_line/note_voices.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(NoteVoices, TheMostSwitchedOnLanesSharingAChannel)
{
  // The plug-in's defaults: lane 0 on, lane L on channel L + 1.
  std::map<std::string, double> defaults;
  for (int lane = 0; lane < 16; ++lane)
  {
    defaults["Seq. On " + std::to_string(lane)] = lane == 0 ? 1.0 : 0.0;
    defaults["Chan. " + std::to_string(lane)] = lane + 1;
  }
  struct Case
  {
    const char* mWhat;
    std::map<std::string, double> mChanges;
    int mVoices;
  };
  // In the last case lane 9 is on channel 10 by default, so it joins lanes 2 and 3 there: three
  // voices, against two for lanes 0 and 1 on channel 1.
  const Case cases[] = {
    {"one lane", {}, 1},
    {"no lane on", {{"Seq. On 0", 0.0}}, 1},
    {"two lanes, two channels", {{"Seq. On 1", 1.0}}, 1},
    {"two lanes on channel 1", {{"Seq. On 1", 1.0}, {"Chan. 1", 1.0}}, 2},
    {"a lane that is off adds none", {{"Chan. 1", 1.0}, {"Chan. 2", 1.0}, {"Seq. On 2", 1.0}}, 2},
    {"three on channel 10, two on 1",
     {{"Seq. On 1", 1.0}, {"Chan. 1", 1.0}, {"Seq. On 2", 1.0}, {"Chan. 2", 10.0}, {"Seq. On 3", 1.0},
      {"Chan. 3", 10.0}, {"Seq. On 9", 1.0}},
     3},
  };
  for (const Case& c : cases)
  {
    std::map<std::string, double> values = defaults;
    for (const auto& [name, value] : c.mChanges)
      values[name] = value;
    EXPECT_EQ(VoicesPerNote(values), c.mVoices) << c.mWhat;
  }
  EXPECT_EQ(VoicesPerNote({}), 1) << "no values: no lane on";
}

} // namespace
} // namespace ostrilon
