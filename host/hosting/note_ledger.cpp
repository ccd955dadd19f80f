/*
 * Counts sounding note-ons per channel and note, and turns each broken rule into a line of text
 * instead of stopping. Messages other than note-on and note-off are ignored.
 */
#include "host/hosting/note_ledger.h"

namespace ostrilon {

void NoteLedger::Feed(const TimedMidi& message)
{
  if (!message.IsNoteOn() && !message.IsNoteOff())
    return;
  const int channel = message.Channel();
  const int note = message.mData1;
  // A larger number would land in another channel's slots: channel 0 note 130 is slot 130, which
  // belongs to channel 1 note 2.
  if (note > 127)
  {
    Breach("note number beyond 127", channel, note, message.mSample);
    return;
  }
  int& sounding = mSounding[Slot(channel, note)];
  if (message.IsNoteOn())
  {
    // A refused note-on is not counted: with one voice, on, on, off, off records two breaches, at
    // the second on and the second off.
    if (sounding >= mVoicesPerNote)
      Breach(mVoicesPerNote == 1 ? "second note-on of a sounding note" : "more note-ons of a note than voices",
             channel, note, message.mSample);
    else
      ++sounding;
  }
  else
  {
    if (sounding == 0)
      Breach("note-off without its note-on", channel, note, message.mSample);
    else
      --sounding;
  }
}

void NoteLedger::ExpectNothingSounding(int64_t sample)
{
  for (int channel = 0; channel < 16; ++channel)
  {
    for (int note = 0; note < 128; ++note)
    {
      if (mSounding[Slot(channel, note)] > 0)
        Breach("still sounding", channel, note, sample);
    }
  }
}

int NoteLedger::SoundingCount() const
{
  int count = 0;
  for (int sounding : mSounding)
    count += sounding;
  return count;
}

void NoteLedger::Breach(const char* what, int channel, int note, int64_t sample)
{
  mViolations.push_back(std::string(what) + ": channel " + std::to_string(channel + 1) + " note " +
                        std::to_string(note) + " at sample " + std::to_string(sample));
}

} // namespace ostrilon
