/*
 * Calls the engine's setters and reads the result in two places: the stored setting, and what the
 * lane itself holds, such as its step rate, its LFO range word or the first template of its
 * published pattern. No lane is ticked and no rebuild is asked for, so a change seen in a template
 * came from the setter. A lane has no pattern until steps and beats are set, which is why the
 * tests that read template 0 set both to 4 first.
 */
#include "engine/euclidean_sequencer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace ostrilon {
namespace {

TEST(EngineSettings, ConstructionDefaults)
{
  EuclideanSequencer engine;
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    EXPECT_EQ(engine.mSteps[i].load(), 0);
    EXPECT_EQ(engine.mBeats[i].load(), 0);
    EXPECT_EQ(engine.mChannel[i].load(), 0);
    EXPECT_EQ(engine.mMode[i].load(), ModeNote);
    EXPECT_EQ(engine.mMessageNumber[i].load(), 100);
    EXPECT_EQ(engine.mMessageValue[i].load(), 100);
    EXPECT_EQ(engine.mMessageLength[i].load(), 1.0);
    EXPECT_FALSE(engine.mSequenceOn[i].load());
    // High byte 127 and low byte 0, the full range.
    EXPECT_EQ(engine.GetLane(lane).mLfoRange.load(), 0x7f00);
    // -1 stands for no step played yet, since 0 is a real step.
    EXPECT_EQ(engine.GetLane(lane).GetCurrentStep(), -1);
    EXPECT_FALSE(engine.GetLane(lane).IsArmed());
  }
  EXPECT_EQ(engine.mSoloMask.load(), 0);
}

// Range checks: the highest accepted value is stored; the first rejected one
// throws the exact text and leaves the stored setting and the lane as they were.
TEST(EngineSettings, RangeChecksThrowTheirTextAndStoreNothing)
{
  struct Case
  {
    const char* name;
    // Both functions work in double so that one table can hold the integer settings and the
    // fractional length; the integers here are small enough to convert exactly.
    std::function<void(EuclideanSequencer&, double)> set;
    std::function<double(const EuclideanSequencer&)> stored;
    double accepted;
    double rejected;
    const char* text;
  };
  const Case cases[] = {
    {"channel", [](EuclideanSequencer& e, double v) { e.SetChannel(0, static_cast<int32_t>(v)); },
     [](const EuclideanSequencer& e) { return double(e.mChannel[0].load()); }, 16, 17, "MIDI channel number cannot be larger than 16"},
    {"number", [](EuclideanSequencer& e, double v) { e.SetMessageNumber(0, static_cast<int32_t>(v)); },
     [](const EuclideanSequencer& e) { return double(e.mMessageNumber[0].load()); }, 127, 128, "Note or Controller number cannot be larger than 127"},
    {"value", [](EuclideanSequencer& e, double v) { e.SetMessageValue(0, static_cast<int32_t>(v)); },
     [](const EuclideanSequencer& e) { return double(e.mMessageValue[0].load()); }, 127, 128, "Note or Controller value cannot be larger than 127"},
    {"length", [](EuclideanSequencer& e, double v) { e.SetMessageLength(0, v); },
     [](const EuclideanSequencer& e) { return e.mMessageLength[0].load(); }, 1.0, 1.0000001, "Message lenght cannot be greater than 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EuclideanSequencer engine;
    engine.SetSteps(0, 4);
    engine.SetBeats(0, 4);
    c.set(engine, c.accepted);
    EXPECT_EQ(c.stored(engine), c.accepted);
    // Taken after the accepted value went in, so the comparison below shows whether the rejected
    // call touched the pattern that this value produced.
    const StepEvent before = engine.GetLane(0).GetPublishedPattern().GetTemplate(0);
    try
    {
      c.set(engine, c.rejected);
      ADD_FAILURE() << "no exception";
    }
    catch (const char* text)
    {
      // The engine throws plain string literals, so this handler takes const char*; an exception
      // of another type passes it and fails the test in the framework.
      EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(c.stored(engine), c.accepted);
    const StepEvent after = engine.GetLane(0).GetPublishedPattern().GetTemplate(0);
    EXPECT_EQ(std::memcmp(&before.mMessage, &after.mMessage, sizeof(MidiMessage)), 0);
    EXPECT_EQ(before.mLength, after.mLength);
  }
}

TEST(EngineSettings, ChannelSixteenPlaysLikeChannelZero)
{
  EuclideanSequencer engine;
  engine.SetSteps(0, 4);
  engine.SetBeats(0, 4);
  // A status byte has four bits for the channel, so 16 has no code of its own. It must give 0x90,
  // not carry over into 0xA0, which is another kind of message.
  engine.SetChannel(0, 16);
  EXPECT_EQ(engine.GetLane(0).GetPublishedPattern().GetTemplate(0).mMessage.mStatus, 0x90);
  engine.SetMode(0, ModeController);
  EXPECT_EQ(engine.GetLane(0).GetPublishedPattern().GetTemplate(0).mMessage.mStatus, 0xB0);
}

TEST(EngineSettings, RateGivesStepsPerBeat)
{
  struct Case { int rate; double stepsPerBeat; };
  EuclideanSequencer engine;
  // Steps per beat are rate / 4, so 49 gives 12.25. Quarters are exact in a double, so the test
  // can compare for equality.
  for (const Case c : {Case{16, 4.0}, Case{3, 0.75}, Case{1, 0.25}, Case{49, 12.25}, Case{64, 16.0}})
  {
    engine.SetRate(2, c.rate);
    EXPECT_EQ(engine.GetLane(2).mStepsPerBeat.load(), c.stepsPerBeat) << "rate " << c.rate;
  }
}

TEST(EngineSettings, LfoRangeIsOrderedAndClamped)
{
  struct Case { int a, b, word; };
  EuclideanSequencer engine;
  // The word is larger × 256 + smaller after both ends are clamped to 0..127: 100 and 20 give 0x64
  // and 0x14 in either order, -5 and 300 become 0 and 127, and 200 and 130 both become 127.
  for (const Case c : {Case{100, 20, 0x6414}, Case{20, 100, 0x6414}, Case{-5, 300, 0x7f00}, Case{50, 50, 0x3232}, Case{200, 130, 0x7f7f}})
  {
    engine.SetLfoRange(1, c.a, c.b);
    EXPECT_EQ(engine.GetLane(1).mLfoRange.load(), c.word) << c.a << ", " << c.b;
  }
}

TEST(EngineSettings, SwitchesAndModulationNeedNoRebuild)
{
  EuclideanSequencer engine;
  engine.SetSequenceOn(3, true);
  EXPECT_TRUE(engine.mSequenceOn[3].load());
  engine.SetLaneModulation(3, 0.25);
  EXPECT_EQ(engine.GetLane(3).mModulation.load(), 0.25);
  engine.SetRate(3, 16);
  engine.SetLfoRange(3, 1, 2);
  EXPECT_EQ(engine.GetLane(3).GetPatternLength(), 0);
  EXPECT_EQ(engine.mHitMask[3].load(), 0);
}

} // namespace
} // namespace ostrilon
