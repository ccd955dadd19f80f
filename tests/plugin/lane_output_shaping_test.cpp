#include "engine/lfo.h"
#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <vector>

namespace ostrilon {
namespace {

// What one lane plays through the plug-in, as the data-2 byte of every note-on
// or controller message of the first two beats.
std::vector<int> PlayedValues(const std::vector<std::pair<std::string, double>>& settings, int beats = 2)
{
  PluginSession session;
  for (const auto& [name, value] : settings)
    session.Set(name, value);
  session.Play(int64_t{24000} * beats);
  std::vector<int> values;
  for (const TimedMidi& message : session.Host().Output())
  {
    if (message.IsNoteOn() || (message.mStatus & 0xF0) == 0xB0)
      values.push_back(message.mData2);
  }
  return values;
}

// The LFO moves velocities and controller values away from the lane's value
// and into its range. An accent raises the velocity by half (clamped to 127)
// before the LFO moves it; a controller value is truncated, not rounded, back
// to a data byte.
TEST(LaneOutputShaping, TheLfoModulatesVelocitiesAndControllerValuesThroughThePlugIn)
{
  struct Case
  {
    const char* what;
    std::vector<std::pair<std::string, double>> settings;
    std::vector<int> expected;
  };
  const Case cases[] = {
    {"notes, no LFO", {}, {100, 100, 100, 100, 100, 100, 100, 100}},
    {"notes, LFO 100 %", {{"LFO  Amount 0", 100}}, {99, 57, 18, 127, 127, 57, 18, 127}},
    {"every step accented, LFO 100 %",
     {{"Custom pattern 1", 1}, {"Step mask low 1", 65535}, {"Accent mask low 1", 65535}, {"LFO  Amount 0", 100}},
     {126, 72, 23, 127, 127, 73, 23, 127}},
    {"notes in a range, LFO 100 %",
     {{"LFO  Amount 0", 100}, {"LFO  Min 1", 40}, {"LFO  Max 1", 90}},
     {90, 57, 40, 90, 90, 57, 40, 90}},
    {"controller, LFO 100 %", {{"Mode 0", 4}, {"LFO  Amount 0", 100}}, {99, 57, 18, 127, 127, 57, 18, 127}},
    {"controller 127, LFO 37 %",
     {{"Mode 0", 4}, {"LFO  Amount 0", 37}, {"Msg. Val. 0", 127}},
     {126, 106, 88, 127, 127, 107, 88, 127}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayedValues(c.settings), c.expected) << c.what;
}

// The last step of a custom pattern plays: 16 steps, every one a hit, over 8
// beats at four steps a beat are 32 note-ons.
TEST(LaneOutputShaping, EveryStepOfAFullCustomPatternPlaysItsLastStepIncluded)
{
  for (int steps : {16, 7, 32})
  {
    const double low = steps >= 16 ? 65535 : (1 << steps) - 1;
    const double high = steps > 16 ? (1 << (steps - 16)) - 1 : 0;
    const std::vector<int> played = PlayedValues(
      {{"Beats 0", steps}, {"Steps 0", steps}, {"Beats 0", steps}, {"Custom pattern 1", 1}, {"Step mask low 1", low}, {"Step mask high 1", high}}, 8);
    EXPECT_EQ(played.size(), 32u) << steps << " steps";
  }
}

// Block rendering's phase counter: 0 starts a cycle, then 2 up to the period;
// after the first cycle a cycle lasts period + 1 samples
// (0, 0, 2, ...), and phase 1 never occurs.
TEST(LaneOutputShaping, TheLfoPhaseRunsZeroThenTwoUpToThePeriod)
{
  LFO lfo;
  lfo.mPeriod.store(4);
  std::vector<int32_t> phases;
  for (int sample = 0; sample < 12; ++sample)
    phases.push_back(AdvanceLfoPhase(lfo));
  EXPECT_EQ(phases, (std::vector<int32_t>{0, 2, 3, 4, 0, 0, 2, 3, 4, 0, 0, 2}));

  lfo.mPeriod.store(1); // shorter than a cycle can be: every other sample starts one
  lfo.mPhase = 0;
  phases.clear();
  for (int sample = 0; sample < 4; ++sample)
    phases.push_back(AdvanceLfoPhase(lfo));
  EXPECT_EQ(phases, (std::vector<int32_t>{0, 0, 0, 0}));
}

} // namespace
} // namespace ostrilon
