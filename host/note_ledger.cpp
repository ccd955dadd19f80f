/*
 * Follows note messages with one flag per channel and note, and turns each broken rule into a line
 * of text. Other messages are ignored.
 */
#include "host/note_ledger.h"

namespace ostrilon {

void NoteLedger::Feed(const TimedMidi& message)
{
  if (!message.IsNoteOn() && !message.IsNoteOff())
    return;
  const int channel = message.Channel();
  const int note = message.mData1;
  // Note 128 on channel 0 would fall into slot 128, which is note 0 of channel 1; on channel 15 it
  // would lie beyond the array.
  if (note > 127)
  {
    Breach("note number beyond 127", channel, note, message.mSample);
    return;
  }
  bool& sounding = mSounding[Slot(channel, note)];
  if (message.IsNoteOn())
  {
    if (sounding)
      Breach("second note-on of a sounding note", channel, note, message.mSample);
    // The flag is set even after a breach, so one note-off settles a doubled note-on.
    sounding = true;
  }
  else
  {
    if (!sounding)
      Breach("note-off without its note-on", channel, note, message.mSample);
    sounding = false;
  }
}

void NoteLedger::ExpectNothingSounding(int64_t sample)
{
  for (int channel = 0; channel < 16; ++channel)
  {
    for (int note = 0; note < 128; ++note)
    {
      if (mSounding[Slot(channel, note)])
        Breach("still sounding", channel, note, sample);
    }
  }
}

int NoteLedger::SoundingCount() const
{
  int count = 0;
  for (bool sounding : mSounding)
    count += sounding ? 1 : 0;
  return count;
}

void NoteLedger::Breach(const char* what, int channel, int note, int64_t sample)
{
  // Channels are counted from 0 inside and from 1 in the text.
  mViolations.push_back(std::string(what) + ": channel " + std::to_string(channel + 1) + " note " +
                        std::to_string(note) + " at sample " + std::to_string(sample));
}

} // namespace ostrilon
