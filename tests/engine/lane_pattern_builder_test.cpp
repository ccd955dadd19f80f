/*
 * Checks what a sequencer lane publishes for playback after its settings or the held notes change:
 * the hit string, the hit mask, the templates and the events in the step slots. The tests drive an
 * engine through its setters, whose rebuilds show in the published pattern straight away, and read
 * the result back through small helpers. Held notes belong to the engine rather than to a lane, so
 * they are added before the settings that should use them, or followed by an explicit RebuildLane.
 * Some tests make a new engine per case, because held notes and settings would otherwise carry
 * over.
 */
#include "engine/euclidean_sequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Notes = std::vector<int>;

class LanePatternBuilder : public ::testing::Test
{
protected:
  // The rebuild in SetSteps still sees the previous Beats; if those are higher than the new Steps,
  // the lane keeps its old pattern until SetBeats runs. Shift comes last because SetShift clamps
  // against the Steps already stored.
  void Configure(int steps, int beats, int shift = 0, int lane = 0)
  {
    mEngine.SetSteps(lane, steps);
    mEngine.SetBeats(lane, beats);
    mEngine.SetShift(lane, shift);
  }

  void Hold(const Notes& notes)
  {
    for (const int note : notes)
      mEngine.AddHeldNote(note);
  }

  Notes Held() const
  {
    // Only the first count entries are held notes, so the copy stops there.
    HeldNotes::List list;
    const int count = mEngine.GetHeldNotes(list);
    return Notes(list.begin(), list.begin() + count);
  }

  const LanePattern& Pattern(int lane = 0) const { return mEngine.GetLane(lane).GetPublishedPattern(); }

  // The note (or controller) numbers of each step slot up to the pattern
  // length; a slot holding a single rest reads as an empty list.
  std::vector<Notes> Slots(int lane = 0) const
  {
    std::vector<Notes> slots;
    for (int step = 0; step < Pattern(lane).GetPatternLength(); ++step)
    {
      Notes notes;
      for (const StepEvent& event : Pattern(lane).SlotEvents(step))
        if (event.IsVoice())
          notes.push_back(event.mMessage.mData1);
      slots.push_back(notes);
    }
    return slots;
  }

  // GoogleTest builds a new fixture for each test, so a test starts with a fresh engine, while
  // settings carry over between the steps inside it.
  EuclideanSequencer mEngine;
};

TEST_F(LanePatternBuilder, WorkedExamplesGivePatternAndHitMask)
{
  // Bit n of the mask stands for step n, so the leftmost character is the lowest bit: "10010010"
  // hits steps 0, 3 and 6, which gives 1 + 8 + 64 = 0x49. Shift 1 moves the hits to steps 1, 4 and
  // 7, which gives 2 + 16 + 128 = 0x92.
  struct Case { int steps, beats, shift; const char* pattern; uint32_t hitMask; };
  for (const Case c : {Case{8, 3, 0, "10010010", 0x49}, Case{8, 3, 1, "01001001", 0x92}, Case{8, 5, 0, "10110110", 0x6d},
                       Case{16, 5, 0, "1001001001001000", 0x1249}, Case{16, 7, 0, "1001010100101010", 0x54a9},
                       Case{12, 5, 0, "100101001010", 0x529}, Case{16, 4, 0, "1000100010001000", 0x1111},
                       Case{4, 4, 0, "1111", 0xf}, Case{4, 0, 0, "0000", 0}, Case{0, 0, 0, "", 0}})
  {
    Configure(c.steps, c.beats, c.shift);
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(mEngine.GetPattern(0), c.pattern);
    EXPECT_EQ(static_cast<uint32_t>(mEngine.mHitMask[0].load()), c.hitMask);
    EXPECT_EQ(mEngine.GetLane(0).GetPatternLength(), c.steps);
    // Note mode: the lane's note at every hit, a rest elsewhere.
    std::vector<Notes> expected;
    // 100 is the note number a lane plays when no test step has set another.
    for (const char* p = c.pattern; *p; ++p)
      expected.push_back(*p == '1' ? Notes{100} : Notes{});
    EXPECT_EQ(Slots(), expected);
  }
}

TEST_F(LanePatternBuilder, FreshEngineHasNoPatternUntilTheFirstRebuild)
{
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    EXPECT_EQ(mEngine.mHitMask[static_cast<size_t>(lane)].load(), 0);
    EXPECT_EQ(mEngine.GetLane(lane).GetPatternLength(), 0);
  }
}

TEST_F(LanePatternBuilder, ShiftIsClampedToThePatternLengthAndWrittenBack)
{
  // SetShift clamps against the stored Steps: 40 becomes 16, the pattern is not rotated.
  Configure(16, 5, 40);
  EXPECT_EQ(mEngine.mShift[0].load(), 16);
  EXPECT_EQ(mEngine.GetPattern(0), "1001001001001000");

  // A stored Shift above the pattern built later is replaced by that length.
  Configure(16, 3, 10);
  // The stored 10 is above the new length, so it becomes 8. That is a whole turn, which leaves the
  // pattern as it is with Shift 0.
  mEngine.SetSteps(0, 8);
  EXPECT_EQ(mEngine.mShift[0].load(), 8);
  EXPECT_EQ(mEngine.GetPattern(0), "10010010");

  // A negative Shift counts as above the length.
  mEngine.mShift[0].store(-3);
  // Storing into the field goes round SetShift and its clamp, so the correction has to come from
  // the rebuild itself.
  mEngine.RebuildLane(0);
  EXPECT_EQ(mEngine.mShift[0].load(), 8);
  EXPECT_EQ(mEngine.GetPattern(0), "10010010");
}

TEST_F(LanePatternBuilder, OnlyTheFirst32StepsSetHitMaskBits)
{
  // With a hit on all 40 steps, steps 0 to 31 fill the mask and steps 32 to 39 have no bit. Those
  // later steps still play, as slot 39 shows.
  Configure(40, 40);
  EXPECT_EQ(static_cast<uint32_t>(mEngine.mHitMask[0].load()), 0xFFFFFFFFu);
  EXPECT_EQ(Pattern().GetPatternLength(), 40);
  EXPECT_EQ(Slots()[39], Notes{100});
}

TEST_F(LanePatternBuilder, ShorterPatternLeavesNothingOfTheLongerOne)
{
  Configure(16, 16);
  // Beats drop before Steps, so neither rebuild meets Beats above Steps, which would keep the
  // longer pattern.
  mEngine.SetBeats(0, 8);
  mEngine.SetSteps(0, 8);
  ASSERT_EQ(Pattern().GetPatternLength(), 8);
  for (int step = 8; step < 16; ++step)
  {
    // These slots lie past the current length. They must hold a single rest, not the hits left
    // from the 16-step patterns.
    const auto events = Pattern().SlotEvents(step);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].IsVoice()) << "slot " << step;
  }
  // Growing back to 16 steps spreads the 8 beats over every second step, so slot 1, a hit in the
  // 8-step pattern, must now be a rest.
  mEngine.SetSteps(0, 16);
  EXPECT_EQ(mEngine.GetPattern(0), "1010101010101010");
  EXPECT_EQ(Slots()[1], Notes{});
  EXPECT_EQ(Slots()[14], Notes{100});
}

// A rebuild while Beats exceed Steps (through the setters, or through a
// rebuild after MIDI input) keeps the lane's previous pattern.
TEST_F(LanePatternBuilder, BeatsAboveStepsKeepThePreviousPattern)
{
  Configure(16, 5);
  mEngine.SetBeats(0, 20);
  EXPECT_EQ(mEngine.mBeats[0].load(), 20);
  EXPECT_EQ(mEngine.GetPattern(0), "1001001001001000");

  mEngine.AddHeldNote(60);
  mEngine.RebuildLane(0);
  EXPECT_EQ(mEngine.GetPattern(0), "1001001001001000");
  EXPECT_EQ(mEngine.mHitMask[0].load(), 0x1249);
  EXPECT_EQ(Pattern().GetPatternLength(), 16);

  // 24 steps have room for the 20 beats stored earlier, so this rebuild goes through and uses
  // them.
  mEngine.SetSteps(0, 24);
  EXPECT_EQ(Pattern().GetPatternLength(), 24);
  EXPECT_EQ(std::count(mEngine.GetPattern(0).begin(), mEngine.GetPattern(0).end(), '1'), 20);

  // Steps lowered below Beats: stored, but the lane keeps playing 24 steps.
  Configure(16, 12);
  // The lane plays 16 steps at this point: Configure kept the 24-step pattern while Beats were
  // still 20, then built a new one once Beats became 12. With 12 beats over 8 steps, that 16-step
  // pattern stays.
  mEngine.SetSteps(0, 8);
  EXPECT_EQ(mEngine.GetSteps(0), 8);
  EXPECT_EQ(Pattern().GetPatternLength(), 16);
  mEngine.RebuildLane(0);
  EXPECT_EQ(Pattern().GetPatternLength(), 16);
}

TEST_F(LanePatternBuilder, ArpeggioSortsTransposesAndCyclesThroughTheHits)
{
  Hold({67, 60, 64});
  mEngine.SetTranspose(0, 12);
  mEngine.SetMode(0, ModeArpUp);
  Configure(8, 5);
  // The rebuild sorts the engine's own held-note list, not a copy, so the new order is visible
  // here and to other lanes.
  EXPECT_EQ(Held(), (Notes{60, 64, 67}));
  // Pattern 10110110: hits 0, 2, 3, 5, 6.
  EXPECT_EQ(Slots(), (std::vector<Notes>{{72}, {}, {76}, {79}, {}, {72}, {76}, {}}));
  // Three templates serve five hits, so hits take templates 0, 1, 2, 0, 1. Transposing by 12 turns
  // 60, 64, 67 into 72, 76, 79.
  EXPECT_EQ(Pattern().GetTemplateCount(), 3);
  EXPECT_FALSE(Pattern().IsChord());

  mEngine.SetMode(0, ModeArpDown);
  EXPECT_EQ(Held(), (Notes{67, 64, 60}));
  EXPECT_EQ(Slots(), (std::vector<Notes>{{79}, {}, {76}, {72}, {}, {79}, {76}, {}}));
}

TEST_F(LanePatternBuilder, ChordPlacesAllHeldNotesUntransposedInListOrder)
{
  Hold({67, 60, 64});
  mEngine.SetTranspose(0, 7);
  mEngine.SetMode(0, ModeChord);
  Configure(8, 5);
  const Notes chord{67, 60, 64};
  EXPECT_EQ(Slots(), (std::vector<Notes>{chord, {}, chord, chord, {}, chord, chord, {}}));
  EXPECT_TRUE(Pattern().IsChord());

  // An arpeggio lane rebuilt since reorders the list; the chord follows.
  mEngine.SetMode(1, ModeArpUp);
  // Lane 0 takes up the new order only when it is rebuilt; the mode change on lane 1 sorted the
  // shared list.
  mEngine.RebuildLane(0);
  EXPECT_EQ(Slots()[0], (Notes{60, 64, 67}));
}

TEST_F(LanePatternBuilder, TransposedNotesAreClampedIntoMidiRange)
{
  // 120 + 12 = 132 is cut to 127, and 5 - 12 = -7 is raised to 0. The extreme transposes guard
  // against wrapping: 127 + 2147483647 does not fit in a 32-bit int. The chord case keeps 60
  // because chords ignore Transpose.
  struct Case { int mode, transpose, held, expected; };
  for (const Case c : {Case{ModeArpUp, 12, 120, 127}, Case{ModeArpDown, -12, 5, 0}, Case{ModeArpUp, 2147483647, 127, 127},
                       Case{ModeArpDown, -2147483647 - 1, 0, 0}, Case{ModeChord, 7, 60, 60}})
  {
    EuclideanSequencer engine;
    engine.AddHeldNote(c.held);
    engine.SetTranspose(0, c.transpose);
    engine.SetMode(0, c.mode);
    engine.SetSteps(0, 4);
    engine.SetBeats(0, 1);
    const auto events = engine.GetLane(0).GetPublishedPattern().SlotEvents(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mMessage.mData1, c.expected) << "mode " << c.mode << " transpose " << c.transpose;
  }
}

TEST_F(LanePatternBuilder, AtMostSixteenTemplatesFromTwentyHeldNotes)
{
  // Arrival order: 80, 79, ..., 61 (twenty notes, descending).
  Notes held;
  for (int note = 80; note > 60; --note)
    held.push_back(note);
  struct Case { int mode; int first; int last; };
  // The arpeggio sorts all twenty notes before the limit applies: upwards it keeps 61 to 76.
  // Cutting to sixteen first would lose 61 to 64 and start at 65.
  for (const Case c : {Case{ModeChord, 80, 65}, Case{ModeArpUp, 61, 76}, Case{ModeArpDown, 80, 65}})
  {
    EuclideanSequencer engine;
    for (const int note : held)
      engine.AddHeldNote(note);
    engine.SetMode(0, c.mode);
    engine.SetSteps(0, 4);
    engine.SetBeats(0, 4);
    const LanePattern& pattern = engine.GetLane(0).GetPublishedPattern();
    ASSERT_EQ(pattern.GetTemplateCount(), 16) << "mode " << c.mode;
    EXPECT_EQ(pattern.GetTemplate(0).mMessage.mData1, c.first) << "mode " << c.mode;
    EXPECT_EQ(pattern.GetTemplate(15).mMessage.mData1, c.last) << "mode " << c.mode;
  }
}

TEST_F(LanePatternBuilder, NoteAndControllerPlaceTheirOneTemplateAtEveryHit)
{
  Hold({60, 61});
  mEngine.SetMessageNumber(0, 42);
  mEngine.SetMessageValue(0, 90);
  mEngine.SetChannel(0, 3);
  mEngine.SetMessageLength(0, 0.5);
  Configure(8, 3);
  EXPECT_EQ(Slots(), (std::vector<Notes>{{42}, {}, {}, {42}, {}, {}, {42}, {}}));
  const StepEvent note = Pattern().GetTemplate(0);
  // The status byte joins the message type and the channel: 0x90 for note on, or 0xB0 for a
  // controller, plus channel 3. The held notes 60 and 61 play no part in these modes.
  EXPECT_EQ(note.mMessage.mStatus, 0x93);
  EXPECT_EQ(note.mMessage.mData2, 90);
  EXPECT_EQ(note.mLength, 0.5);

  mEngine.SetMode(0, ModeController);
  EXPECT_EQ(Slots(), (std::vector<Notes>{{42}, {}, {}, {42}, {}, {}, {42}, {}}));
  const StepEvent controller = Pattern().GetTemplate(0);
  EXPECT_EQ(controller.mMessage.mStatus, 0xB3);
  EXPECT_EQ(controller.mMessage.mData2, 90);
  EXPECT_EQ(Pattern().GetTemplateCount(), 1);
}

TEST_F(LanePatternBuilder, ThreeArpeggioNotesOverFiveHitsCycle)
{
  Hold({50, 52, 54});
  mEngine.SetMode(0, ModeArpUp);
  Configure(16, 5);
  Notes played;
  // Rests add nothing, so this joins the notes in step order; the fourth hit starts again at the
  // first note.
  for (const Notes& slot : Slots())
    played.insert(played.end(), slot.begin(), slot.end());
  EXPECT_EQ(played, (Notes{50, 52, 54, 50, 52}));
}

TEST_F(LanePatternBuilder, NoTemplatesMeansEveryHitIsARest)
{
  struct Case { int mode; bool holdNotes; };
  // Modes 7 and -1 match no known mode, so they give no templates even with a note held.
  for (const Case c : {Case{ModeArpUp, false}, Case{ModeArpDown, false}, Case{ModeChord, false}, Case{7, true}, Case{-1, true}})
  {
    EuclideanSequencer engine;
    if (c.holdNotes)
      engine.AddHeldNote(60);
    engine.SetMode(0, c.mode);
    engine.SetSteps(0, 8);
    engine.SetBeats(0, 8);
    const LanePattern& pattern = engine.GetLane(0).GetPublishedPattern();
    EXPECT_EQ(pattern.GetTemplateCount(), 0) << "mode " << c.mode;
    for (int step = 0; step < 8; ++step)
      for (const StepEvent& event : pattern.SlotEvents(step))
        EXPECT_FALSE(event.IsVoice()) << "mode " << c.mode << " step " << step;
    // The mask follows Steps and Beats alone, so all eight hits stay set although nothing sounds.
    EXPECT_EQ(engine.mHitMask[0].load(), 0xFF);
  }
}

} // namespace
} // namespace ostrilon
