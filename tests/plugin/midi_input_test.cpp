/*
 * Sends MIDI messages through a headless host and checks what the plug-in makes of them. Held
 * notes feed lanes in arpeggio and chord modes, where the notes played show which ones count as
 * held. The last test writes the MIDI learn word directly and checks which messages turn an armed
 * lane into a learned note.
 */
#include "plugin/parameter_ids.h"
#include "plugin_session.h"

namespace ostrilon {
namespace {

// Length of one step as passed to Play: six of them yield six arpeggio notes.
constexpr int64_t kStep = 6000;

std::vector<int> NotesPlayed(PluginSession& session)
{
  std::vector<int> notes;
  for (const TimedMidi& message : session.NoteOns())
    notes.push_back(message.mData1);
  return notes;
}

TEST(MidiInput, HeldNotesOnAnyChannelFeedAnArpeggioLane)
{
  PluginSession session;
  session.Set("Mode 0", 1); // Arp. Up
  session.Set("Transpose 1", 12);
  session.Host().SendMidi(0, 0x93, 67, 90); // channel 4
  session.Host().SendMidi(0, 0x90, 60, 90);
  session.Host().SendMidi(0, 0x9F, 64, 90); // channel 16
  session.Play(6 * kStep);
  // The notes arrive as 67, 60, 64 but play in rising order, each raised by 12: 72, 76, 79, then
  // round again.
  EXPECT_EQ(NotesPlayed(session), (std::vector<int>{72, 76, 79, 72, 76, 79}));
  EXPECT_TRUE(session.Host().Ledger().Holds());
}

TEST(MidiInput, AChordLanePlaysEveryHeldNoteAtOnce)
{
  PluginSession session;
  session.Set("Mode 0", 3); // Chord
  session.Host().SendMidi(0, 0x90, 60, 90);
  session.Host().SendMidi(0, 0x90, 64, 90);
  session.Host().SendMidi(0, 0x90, 67, 90);
  session.Play(kStep);
  ASSERT_EQ(session.NoteOns().size(), 3u);
  for (const TimedMidi& message : session.NoteOns())
    EXPECT_EQ(message.mSample, 0);
  EXPECT_EQ(session.NoteOffs().size(), 3u);
}

TEST(MidiInput, NoteOffAndVelocityZeroReleaseHeldNotes)
{
  PluginSession session;
  session.Set("Mode 0", 3);
  session.Host().SendMidi(0, 0x90, 60, 90);
  session.Host().SendMidi(0, 0x90, 64, 90);
  session.Host().SendMidi(0, 0x90, 67, 90);
  session.Host().SendMidi(0, 0x80, 60, 0);
  session.Host().SendMidi(0, 0x95, 64, 0); // note-on with velocity 0, other channel
  session.Play(kStep);
  EXPECT_EQ(NotesPlayed(session), (std::vector<int>{67}));
}

TEST(MidiInput, NoteNumbersBeyond127LeaveTheHeldNotesAlone)
{
  PluginSession session;
  session.Set("Mode 0", 3);
  session.Host().SendMidi(0, 0x90, 60, 90);
  // Cut to seven bits, 200 would be 72 and would sound as a second held note.
  session.Host().SendMidi(0, 0x90, 200, 90);
  session.Host().SendMidi(0, 0x80, 188, 0); // 188 − 128 = 60 must not be released
  session.Play(kStep);
  EXPECT_EQ(NotesPlayed(session), (std::vector<int>{60}));
}

TEST(MidiInput, InputMessagesNeverReachTheOutput)
{
  PluginSession session;
  // With lane 0 switched off, anything in the output would have to be a forwarded input message.
  session.Set("Seq. On 0", 0);
  session.Host().SendMidi(0, 0x90, 60, 90);
  session.Host().SendMidi(0, 0xB0, 7, 100);
  session.Play(kStep);
  EXPECT_TRUE(session.Host().Output().empty());
}

TEST(MidiInput, LearnCapturesANoteForAnArmedLaneInNoteMode)
{
  // The low half of the learn word is 0 when idle, lane + 1 when armed and note + lane * 128 + 17
  // once learned. Lane 3 is armed as 4, and note 60 learned for it gives 60 + 384 + 17 = 461.
  struct Case
  {
    const char* mWhat;
    uint32_t mArmed;    // low half of the learn word
    bool mNoteMode;     // lane 3 in Note mode
    uint8_t mStatus;
    uint8_t mNote;
    uint8_t mVelocity;
    uint32_t mExpected; // low half afterwards
  };
  const Case cases[] = {
    {"note-on on any channel completes the learn", 4, true, 0x9A, 60, 100, 60 + 3 * 128 + 17},
    {"a lane outside Note mode learns nothing", 4, false, 0x90, 60, 100, 4},
    {"velocity 0 is no note-on", 4, true, 0x90, 60, 0, 4},
    {"a note-off is no note-on", 4, true, 0x80, 60, 100, 4},
    {"no note beyond 127", 4, true, 0x90, 200, 100, 4},
    {"an idle word stays idle", 0, true, 0x90, 60, 100, 0},
    {"a learned note stays until taken", 60 + 3 * 128 + 17, true, 0x90, 62, 100, 60 + 3 * 128 + 17},
  };
  for (const Case& c : cases)
  {
    PluginSession session;
    VaskorOstrilon& plugin = session.Plugin();
    if (!c.mNoteMode)
      session.Set("Mode 3", 4);
    // The mode change must be processed before the word is stored, since a change of mode cancels
    // a learn pending for its lane.
    session.Host().ProcessBlock();
    const uint64_t generation = uint64_t{7} << 32;
    plugin.mMidiLearn.store(generation | c.mArmed);
    session.Host().SendMidi(0, c.mStatus, c.mNote, c.mVelocity);
    session.Host().ProcessBlock();
    // Comparing the whole word also shows that the generation in the upper half survives.
    EXPECT_EQ(plugin.mMidiLearn.load(), generation | c.mExpected) << c.mWhat;
  }
}

} // namespace
} // namespace ostrilon
