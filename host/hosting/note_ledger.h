#pragma once

#include "host/hosting/timed_midi.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrilon {

// Keeps account of the notes a plug-in sends and records every breach of the
// rules a host relies on: no note-off without its note-on, no more note-ons of
// one note on one channel sounding at once than the ledger allows, and nothing
// left sounding where the host expects silence (after a stop).
//
// By default one note sounds once per channel. A plug-in whose voices may
// share a channel (lanes set to one channel that play the same note) sounds a
// note once per voice, each note-on with its own note-off; such a ledger
// allows that many at once and counts them.
class NoteLedger
{
public:
  explicit NoteLedger(int voicesPerNote = 1) : mVoicesPerNote(voicesPerNote < 1 ? 1 : voicesPerNote) {}

  void Feed(const TimedMidi& message);
  // Records a breach for every note still sounding at this sample.
  void ExpectNothingSounding(int64_t sample);

  // The note-ons sounding now, counted once per voice.
  int SoundingCount() const;
  bool IsSounding(int channel, int note) const { return mSounding[Slot(channel, note)] > 0; }
  // How many note-ons of the note sound now on the channel.
  int Voices(int channel, int note) const { return mSounding[Slot(channel, note)]; }
  bool Holds() const { return mViolations.empty(); }
  const std::vector<std::string>& Violations() const { return mViolations; }

private:
  static size_t Slot(int channel, int note) { return static_cast<size_t>(channel * 128 + note); }
  void Breach(const char* what, int channel, int note, int64_t sample);

  int mVoicesPerNote;
  std::array<int, 16 * 128> mSounding{};
  std::vector<std::string> mViolations;
};

} // namespace ostrilon
