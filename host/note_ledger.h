#pragma once

#include "host/timed_midi.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrilon {

// Keeps account of the notes a plug-in sends and records every breach of the
// rules a host relies on: no note-off without its note-on, no second note-on
// of a note already sounding on its channel, and nothing left sounding where
// the host expects silence (after a stop).
class NoteLedger
{
public:
  void Feed(const TimedMidi& message);
  // Records a breach for every note still sounding at this sample.
  void ExpectNothingSounding(int64_t sample);

  int SoundingCount() const;
  bool IsSounding(int channel, int note) const { return mSounding[Slot(channel, note)]; }
  bool Holds() const { return mViolations.empty(); }
  const std::vector<std::string>& Violations() const { return mViolations; }

private:
  static size_t Slot(int channel, int note) { return static_cast<size_t>(channel * 128 + note); }
  void Breach(const char* what, int channel, int note, int64_t sample);

  std::array<bool, 16 * 128> mSounding{};
  std::vector<std::string> mViolations;
};

} // namespace ostrilon
