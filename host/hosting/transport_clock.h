#pragma once

#include <cstdint>

namespace ostrilon {

// The host's transport: tempo, play state and a musical position that follows
// the sample count exactly while playing, counted from the last jump, tempo
// change or start.
class TransportClock
{
public:
  explicit TransportClock(double sampleRate) : mSampleRate(sampleRate) {}

  void SetTempo(double bpm, int64_t sampleTime);
  void SetPlaying(bool playing, int64_t sampleTime);
  void SetPosition(double quarterNotes, int64_t sampleTime);
  // The sample rate changes; the position goes on from where the old one left it.
  void SetSampleRate(double sampleRate, int64_t sampleTime);

  double Position(int64_t sampleTime) const;
  double Tempo() const { return mTempo; }
  bool Playing() const { return mPlaying; }

private:
  void Reanchor(int64_t sampleTime);

  double mSampleRate;
  double mTempo = 120.0;
  bool mPlaying = false;
  double mAnchorPosition = 0.0;
  int64_t mAnchorSample = 0;
};

} // namespace ostrilon
