/*
 * Extrapolates a musical position from an anchor, a position paired with a sample; changing tempo,
 * rate or play state moves the anchor first.
 */
#include "host/hosting/transport_clock.h"

namespace ostrilon {

void TransportClock::Reanchor(int64_t sampleTime)
{
  // Position reads the old anchor sample, so this comes before the sample moves.
  mAnchorPosition = Position(sampleTime);
  mAnchorSample = sampleTime;
}

void TransportClock::SetTempo(double bpm, int64_t sampleTime)
{
  Reanchor(sampleTime);
  mTempo = bpm;
}

void TransportClock::SetPlaying(bool playing, int64_t sampleTime)
{
  Reanchor(sampleTime);
  mPlaying = playing;
}

void TransportClock::SetPosition(double quarterNotes, int64_t sampleTime)
{
  mAnchorPosition = quarterNotes;
  mAnchorSample = sampleTime;
}

void TransportClock::SetSampleRate(double sampleRate, int64_t sampleTime)
{
  Reanchor(sampleTime);
  mSampleRate = sampleRate;
}

double TransportClock::Position(int64_t sampleTime) const
{
  if (!mPlaying)
    return mAnchorPosition;
  // 24000 samples at 120 bpm and 48000 Hz add 1 quarter note.
  return mAnchorPosition + static_cast<double>(sampleTime - mAnchorSample) * mTempo / (60.0 * mSampleRate);
}

} // namespace ostrilon
