/*
 * Checks the order of the engine's held notes as notes come and go and as lane 0 is rebuilt in
 * different modes. The engine keeps one list, and an arpeggio rebuild sorts that list itself, so
 * what a test reads depends on the rebuilds before it as well as on the notes.
 */
#include "engine/euclidean_sequencer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrilon {
namespace {

using Notes = std::vector<int>;

Notes Read(const EuclideanSequencer& engine)
{
  HeldNotes::List list;
  const int count = engine.GetHeldNotes(list);
  // Only the first count entries are held notes. Comparing the vectors checks their order too.
  return Notes(list.begin(), list.begin() + count);
}

class HeldNoteList : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (int lane = 0; lane < 3; ++lane)
    {
      mEngine.SetSteps(lane, 4);
      mEngine.SetBeats(lane, 2);
    }
  }

  void Add(const Notes& notes)
  {
    for (const int note : notes)
      mEngine.AddHeldNote(note);
  }

  void RebuildAs(int mode)
  {
    // Setting the mode rebuilds the lane, so no separate rebuild call is needed.
    mEngine.SetMode(0, mode);
  }

  EuclideanSequencer mEngine;
};

TEST_F(HeldNoteList, KeepsArrivalOrderWithoutDuplicates)
{
  // The second 60 is ignored and the first keeps its place; removing 61, which is not held,
  // changes nothing.
  Add({64, 60, 67, 60});
  mEngine.RemoveHeldNote(61);
  EXPECT_EQ(Read(mEngine), (Notes{64, 60, 67}));
  for (const int mode : {ModeNote, ModeChord, ModeController})
  {
    RebuildAs(mode);
    EXPECT_EQ(Read(mEngine), (Notes{64, 60, 67})) << "mode " << mode;
  }
  mEngine.RemoveHeldNote(60);
  EXPECT_EQ(Read(mEngine), (Notes{64, 67}));
  mEngine.AddHeldNote(60);
  EXPECT_EQ(Read(mEngine), (Notes{64, 67, 60}));
}

TEST_F(HeldNoteList, ArpeggioRebuildSortsAndLaterNotesFollowInArrivalOrder)
{
  Add({64, 60, 67});
  RebuildAs(ModeArpUp);
  EXPECT_EQ(Read(mEngine), (Notes{60, 64, 67}));

  Add({62, 50});
  EXPECT_EQ(Read(mEngine), (Notes{60, 64, 67, 62, 50}));
  mEngine.RemoveHeldNote(64);
  EXPECT_EQ(Read(mEngine), (Notes{60, 67, 62, 50}));

  // A chord lane rebuilt now keeps that order.
  RebuildAs(ModeChord);
  EXPECT_EQ(Read(mEngine), (Notes{60, 67, 62, 50}));

  // The next arpeggio rebuild orders the whole list again.
  RebuildAs(ModeArpDown);
  EXPECT_EQ(Read(mEngine), (Notes{67, 62, 60, 50}));
  Add({55});
  EXPECT_EQ(Read(mEngine), (Notes{67, 62, 60, 50, 55}));
  mEngine.RemoveHeldNote(62);
  // A note released and pressed again counts as new, so 62 goes to the end and not back to its
  // sorted place.
  mEngine.AddHeldNote(62);
  EXPECT_EQ(Read(mEngine), (Notes{67, 60, 50, 55, 62}));
}

TEST_F(HeldNoteList, NotesOutsideMidiRangeAreNeverHeld)
{
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  Add({128, 200, -1, 2147483647, -2147483647 - 1, 127, 0});
  EXPECT_EQ(Read(mEngine), (Notes{127, 0}));
  mEngine.RemoveHeldNote(128);
  mEngine.RemoveHeldNote(-1);
  EXPECT_EQ(Read(mEngine), (Notes{127, 0}));
  // A chord built from them holds only valid notes.
  RebuildAs(ModeChord);
  // A chord has one template per held note, here for 127 and 0.
  EXPECT_EQ(mEngine.GetLane(0).GetPublishedPattern().GetTemplateCount(), 2);
}

TEST_F(HeldNoteList, EveryNoteCanBeHeldAtOnce)
{
  // Added from the top down, so that the ascending rebuild below has to reverse all 128 notes.
  for (int note = 127; note >= 0; --note)
    mEngine.AddHeldNote(note);
  Notes expected;
  for (int note = 127; note >= 0; --note)
    expected.push_back(note);
  EXPECT_EQ(Read(mEngine), expected);
  RebuildAs(ModeArpUp);
  EXPECT_EQ(Read(mEngine).front(), 0);
  EXPECT_EQ(Read(mEngine).back(), 127);
}

} // namespace
} // namespace ostrilon
