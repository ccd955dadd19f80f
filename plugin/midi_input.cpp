#include "plugin/vaskor_ostrilon.h"

namespace ostrilon {

void VaskorOstrilon::HandleMidiInput(const MidiMessage& message) OSTRILON_NONBLOCKING
{
  const int kind = message.mStatus & 0xF0;
  const bool validNote = message.mData1 < 128;

  // MIDI learn: a note-on on any channel completes a learn armed for a lane in Note mode.
  if (kind == 0x90 && message.mData2 > 0 && validNote)
  {
    uint64_t word = mMidiLearn.load();
    const uint32_t state = static_cast<uint32_t>(word);
    if (state >= 1 && state <= 16 && (mNoteModeMask.load() >> (state - 1) & 1u) != 0)
    {
      const uint64_t learned = (word & 0xFFFFFFFF00000000ull) | (message.mData1 + (state - 1) * 128u + 17u);
      // One attempt: a word changed meanwhile keeps its new state.
      mMidiLearn.compare_exchange_strong(word, learned);
    }
  }

  // Held notes, whatever the channel. A note number beyond 127 is no note.
  bool heldNotesChanged = false;
  if (validNote)
  {
    if (kind == 0x80 || (kind == 0x90 && message.mData2 == 0))
      heldNotesChanged = mEngine.RemoveHeldNote(message.mData1);
    else if (kind == 0x90)
      heldNotesChanged = mEngine.AddHeldNote(message.mData1);
  }

  // Every message may change the lanes' patterns; the engine rebuilds what it can have changed.
  mEngine.RebuildAfterMidiInput(heldNotesChanged);
}

} // namespace ostrilon
