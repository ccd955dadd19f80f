#include "engine/euclidean_sequencer.h"
#include "tests/support/test_random.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrilon {
namespace {

// Everything a lane plays from, as text: pattern length, templates and the
// events of every step slot.
std::string PatternOf(const EuclideanSequencer& engine, int lane)
{
  const LanePattern& pattern = engine.GetLane(lane).GetPublishedPattern();
  std::string text = std::to_string(pattern.GetPatternLength()) + (pattern.IsChord() ? " chord:" : ":");
  for (int step = 0; step < pattern.GetPatternLength(); ++step)
  {
    text += "|";
    for (const StepEvent& event : pattern.SlotEvents(step))
      if (event.IsVoice())
        text += std::to_string(event.mMessage.mStatus) + "/" + std::to_string(event.mMessage.mData1) + " ";
  }
  return text + "| hits " + std::to_string(engine.mHitMask[static_cast<size_t>(lane)].load());
}

void ApplySetting(EuclideanSequencer& engine, int lane, int which, int value)
{
  switch (which)
  {
  case 0: engine.SetMode(lane, value % 5); break;
  case 1: engine.SetSteps(lane, 1 + value % 24); break;
  case 2: engine.SetBeats(lane, value % 12); break;
  case 3: engine.SetTranspose(lane, value % 25 - 12); break;
  default: engine.SetShift(lane, value % 8); break;
  }
}

// The plug-in rebuilds only what a message can change; what the lanes play
// must be what rebuilding every lane in order after every message gives, the
// held-note order that arpeggio lanes sort in place included. Lanes of every
// mode, notes pressed, pressed again and released, controllers, and settings
// edited between messages.
TEST(MidiInputRebuild, RebuildingWhatAMessageCanChangeEqualsRebuildingEveryLaneInOrder)
{
  for (uint32_t seed = 1; seed <= 20; ++seed)
  {
    EuclideanSequencer partial;
    EuclideanSequencer everyLane;
    TestRandom random(seed);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      for (int which = 0; which < 5; ++which)
      {
        const int value = random.Pick(0, 200);
        ApplySetting(partial, lane, which, value);
        ApplySetting(everyLane, lane, which, value);
      }
    }
    for (int message = 0; message < 300; ++message)
    {
      if (random.Chance(0.1))
      {
        const int lane = random.Pick(0, kLaneCount - 1);
        const int which = random.Pick(0, 4);
        const int value = random.Pick(0, 200);
        ApplySetting(partial, lane, which, value);
        ApplySetting(everyLane, lane, which, value);
      }
      const int kind = random.Pick(0, 3);
      const auto note = static_cast<int32_t>(random.Pick(48, 60));
      bool changed = false;
      if (kind == 0)
      {
        changed = partial.AddHeldNote(note);
        everyLane.AddHeldNote(note);
      }
      else if (kind == 1)
      {
        changed = partial.RemoveHeldNote(note);
        everyLane.RemoveHeldNote(note);
      }
      // kind 2 and 3: a controller or pitch bend changes no held note.
      partial.RebuildAfterMidiInput(changed);
      for (int lane = 0; lane < kLaneCount; ++lane)
        everyLane.RebuildLane(lane);

      for (int lane = 0; lane < kLaneCount; ++lane)
        ASSERT_EQ(PatternOf(partial, lane), PatternOf(everyLane, lane))
          << "seed " << seed << ", message " << message << ", lane " << lane;
    }
  }
}

// A rebuild never waits: while another thread holds the pattern mutex, the
// audio thread's rebuild is left for the holder or the next block, and nothing
// of it is lost.
TEST(MidiInputRebuild, ARebuildThatFindsTheMutexTakenIsFinishedLater)
{
  EuclideanSequencer engine;
  engine.SetSteps(0, 8);
  engine.SetMode(0, ModeChord);
  engine.SetBeats(0, 4);
  ASSERT_EQ(PatternOf(engine, 0), "8 chord:||||||||| hits 85");

  ASSERT_TRUE(engine.mPatternMutex.try_lock()); // another thread is rebuilding
  engine.AddHeldNote(60);
  engine.RebuildAfterMidiInput(true);
  engine.SetBeats(0, 2);
  EXPECT_EQ(PatternOf(engine, 0), "8 chord:||||||||| hits 85") << "nothing was waited for";
  engine.mPatternMutex.unlock();

  EXPECT_TRUE(engine.CompletePendingRebuilds());
  EXPECT_EQ(PatternOf(engine, 0), "8 chord:|144/60 ||||144/60 |||| hits 17");
}

} // namespace
} // namespace ostrilon
