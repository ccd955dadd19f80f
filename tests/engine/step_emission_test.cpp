/*
 * Checks which MIDI messages one sequencer lane queues for a single step, down to note, velocity
 * and channel. The fixture prepares lane 0; a test then sets its pattern, accents, mode, range or
 * modulation, emits steps by hand and compares what DrainQueue takes out of the lane's queue. The
 * last test goes through a HostSession instead, because the release of a note only shows up once
 * time passes.
 */
#include "block_host.h"
#include "engine/euclidean_sequencer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ostrilon {
namespace {

// A lane ready to emit steps directly: 32 steps, every one a hit.
class StepEmission : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mEngine.SetSteps(0, 32);
    mEngine.SetBeats(0, 32);
    Lane().SetSamplesPerBeat(24000);
    mEngine.SetRate(0, 16);
  }

  SequencerLane& Lane() { return mEngine.GetLane(0); }

  // Drops messages whose high status nibble is 0x8, so a release queued along with a step does not
  // disturb the comparison. Only the status is looked at: a note-on with velocity 0 stays in the
  // result.
  std::vector<MidiMessage> Emit(int step)
  {
    Lane().EmitStep(step, 0);
    std::vector<MidiMessage> played;
    for (const MidiMessage& m : DrainQueue(Lane()))
      if ((m.mStatus & 0xF0) != 0x80)
        played.push_back(m);
    return played;
  }

  // Velocity of the lane's note-on at step 0.
  int Velocity(int step = 0)
  {
    // Anything but exactly one message gives -1, a value no unsigned data byte can equal, so a
    // silent step or a chord fails the comparison.
    const std::vector<MidiMessage> played = Emit(step);
    return played.size() == 1 ? played[0].mData2 : -1;
  }

  EuclideanSequencer mEngine;
};

TEST_F(StepEmission, CustomPatternStepsThroughTheArpeggioOnePerHit)
{
  for (const int note : {60, 62})
    mEngine.AddHeldNote(note);
  mEngine.SetMode(0, ModeArpUp);
  Lane().mCustom = true;
  // Bits 0, 1 and 3 are hits. Step 3 is the third hit, so two held notes wrap round to 60; an
  // arpeggio indexed by the step itself would give 62 there. Steps 32 and -1 lie outside the
  // 32-bit mask, where a plain shift would be undefined.
  Lane().mStepMask = 0b1011;
  struct Case { int step; std::vector<int> notes; };
  for (const Case& c : {Case{0, {60}}, Case{1, {62}}, Case{2, {}}, Case{3, {60}}, Case{32, {}}, Case{-1, {}}})
  {
    std::vector<int> notes;
    for (const MidiMessage& m : Emit(c.step))
      notes.push_back(m.mData1);
    EXPECT_EQ(notes, c.notes) << "step " << c.step;
  }
}

TEST_F(StepEmission, CustomPatternChordPlaysAllTemplatesAtEveryHit)
{
  for (const int note : {64, 60})
    mEngine.AddHeldNote(note);
  mEngine.SetMode(0, ModeChord);
  Lane().mCustom = true;
  // Bit 31 is the sign bit of the mask, hence the cast; the last step must work like the others.
  // The chord keeps the order in which the notes were added, 64 before 60.
  Lane().mStepMask = static_cast<int32_t>(0x80000001u);
  EXPECT_EQ(Emit(0), (std::vector<MidiMessage>{{0, 0x90, 64, 100}, {0, 0x90, 60, 100}}));
  EXPECT_EQ(Emit(31), (std::vector<MidiMessage>{{0, 0x90, 64, 100}, {0, 0x90, 60, 100}}));
  EXPECT_TRUE(Emit(30).empty());
}

TEST_F(StepEmission, CustomPatternWithoutTemplatesPlaysNothing)
{
  mEngine.SetMode(0, ModeArpUp);
  Lane().mCustom = true;
  // All 32 bits are set, so the silence can come only from the lack of held notes.
  Lane().mStepMask = -1;
  EXPECT_TRUE(Emit(0).empty());
}

TEST_F(StepEmission, AccentsApplyToTheCustomPatternOnly)
{
  struct Case { int value; int accented; };
  // An accent makes the velocity half as large again, rounds a half up and stops at 127: 84 gives
  // 126, 85 gives 127.5 and sends 127, and 1 gives 1.5 and sends 2.
  for (const Case c : {Case{80, 120}, Case{84, 126}, Case{85, 127}, Case{127, 127}, Case{1, 2}, Case{0, 0}})
  {
    mEngine.SetMessageValue(0, c.value);
    Lane().mAccentMask = 0b10;
    Lane().mStepMask = 0b11;
    Lane().mCustom = true;
    EXPECT_EQ(Velocity(1), c.accented) << "value " << c.value;
    EXPECT_EQ(Velocity(0), c.value) << "value " << c.value << ", step without accent";
    Lane().mCustom = false;
    EXPECT_EQ(Velocity(1), c.value) << "value " << c.value << ", Euclidean";
  }
}

TEST_F(StepEmission, ModulationAndRangeShapeTheVelocity)
{
  struct Case { int value; double modulation; int min, max; int velocity; };
  // The value is scaled by 1 - modulation, held to min..max and cut to a whole number: 99 at 0.5
  // is 49.5 and sends 49, and 100 at 0.9 is 10, raised to the minimum 20. With huge modulation the
  // product must be limited before it becomes an int, as converting it directly would be
  // undefined. NaN ends at 90, as an unmodulated 100 would.
  for (const Case c : {Case{100, 0.5, 0, 127, 50}, Case{100, -0.5, 0, 127, 127}, Case{100, 0.9, 20, 127, 20}, Case{100, 1.0, 0, 127, 0},
                       Case{100, 0.0, 30, 90, 90}, Case{10, 0.0, 30, 90, 30}, Case{99, 0.5, 0, 127, 49}, Case{100, 0.0, 0, 127, 100},
                       Case{100, std::numeric_limits<double>::quiet_NaN(), 10, 90, 90}, Case{100, -1e300, 10, 90, 90}, Case{100, 1e300, 10, 90, 10}})
  {
    mEngine.SetMessageValue(0, c.value);
    mEngine.SetLfoRange(0, c.min, c.max);
    mEngine.SetLaneModulation(0, c.modulation);
    EXPECT_EQ(Velocity(), c.velocity) << c.value << " with " << c.modulation << " in " << c.min << ".." << c.max;
  }
}

TEST_F(StepEmission, ModulationAndRangeShapeTheControllerValue)
{
  mEngine.SetMode(0, ModeController);
  mEngine.SetMessageNumber(0, 7);
  mEngine.SetChannel(0, 5);
  struct Case { int value; double modulation; int min, max; int sent; };
  for (const Case c : {Case{100, 0.25, 0, 127, 75}, Case{100, 0.5, 0, 127, 50}, Case{100, 0.0, 0, 127, 100}, Case{127, 0.0, 0, 127, 127},
                       Case{100, -1.0, 0, 127, 127}, Case{100, 0.0, 20, 60, 60}, Case{10, 0.0, 20, 60, 20}, Case{0, 0.0, 0, 127, 0}})
  {
    mEngine.SetMessageValue(0, c.value);
    mEngine.SetLfoRange(0, c.min, c.max);
    mEngine.SetLaneModulation(0, c.modulation);
    // Accents never apply to controllers.
    Lane().mCustom = true;
    Lane().mStepMask = 1;
    Lane().mAccentMask = 1;
    // Status 0xB5 is a control change on zero-based channel 5. The accent bit of step 0 is set,
    // yet a value of 100 without modulation still sends 100.
    EXPECT_EQ(Emit(0), (std::vector<MidiMessage>{{0, 0xB5, 7, static_cast<uint8_t>(c.sent)}})) << c.value << " with " << c.modulation;
  }
  EXPECT_EQ(Lane().GetSoundingCount(), 0);
}

TEST_F(StepEmission, SilentNoteOnIsStillReleased)
{
  // Full modulation brings the velocity to 0. Receivers take such a note-on as a release, but the
  // lane must still send its own 0x80, which falls on sample 5999, the last of the 6000 rendered.
  mEngine.SetLaneModulation(0, 1.0);
  mEngine.SetSequenceOn(0, true);
  HostSession session(mEngine, 24000);
  session.Render(6000, 256);
  ASSERT_EQ(session.mPlayed.size(), 2u);
  EXPECT_EQ(session.mPlayed[0].mMessage, (MidiMessage{0, 0x90, 100, 0}));
  EXPECT_EQ(session.mPlayed[1].mSample, 5999);
  EXPECT_EQ(session.mPlayed[1].mMessage.mStatus, 0x80);
}

} // namespace
} // namespace ostrilon
