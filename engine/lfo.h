#pragma once

#include "framework/core/realtime.h"

#include <atomic>
#include <cstdint>

namespace ostrilon {

// Base of the lane LFO. The frequency, the period and (in LFO) the smoothing
// coefficients are atomics: SetFrequency may run on the UI thread while the
// audio thread reads them every sample. mPhase belongs to the audio thread,
// which advances it; the oscillator never does.
class Oscillator
{
public:
  virtual void SetSampleRate(int32_t sampleRate);
  virtual void SetFrequency(double frequency);
  virtual double ValueAtPhase(int32_t phase);

  std::atomic<int32_t> mSampleRate{44100};
  std::atomic<double> mFrequency{1000.0};
  std::atomic<int32_t> mPeriod{0}; // samples, rounded with halves away from zero
  int32_t mPhase = 0;
};

// A square wave between -1 and +1 whose edges are softened by a one-pole
// smoothing: over one period the smoothing closes 99 % of the distance to the
// square's target. The first half of the period, its midpoint included, is high.
class LFO final : public Oscillator
{
public:
  LFO();

  // Restarts the smoothing at 0 and applies the last frequency again.
  void SetSampleRate(int32_t sampleRate) override;
  // Expects a frequency above 0. Keeps the smoothing state and the phase.
  void SetFrequency(double frequency) override;
  // One smoothing step towards the target of the phase; returns the new output.
  double ValueAtPhase(int32_t phase) OSTRILON_NONBLOCKING override
  {
    // phase <= period × 0.5, in whole numbers.
    const double target = 2 * int64_t{phase} <= mPeriod.load(std::memory_order_relaxed) ? 1.0 : -1.0;
    const double c = target > mSmoothed ? mRiseCoefficient.load(std::memory_order_relaxed)
                                        : mFallCoefficient.load(std::memory_order_relaxed);
    mSmoothed = (1.0 - c) * target + mSmoothed * c;
    return mSmoothed;
  }

  double mSmoothed = 0.0;
  std::atomic<int32_t> mSmoothingRate{44100};
  std::atomic<double> mRiseCoefficient{0.0};
  std::atomic<double> mFallCoefficient{0.0};
  std::atomic<double> mSpeed{1.0};

private:
  void UpdateCoefficients(double frequency);
};

// Advances the phase counter that block rendering keeps for an oscillator and
// returns the phase of this sample: 0 at the start of a cycle, then 2 up to the
// period (one cycle lasts period + 1 samples; phase 1 never occurs).
inline int32_t AdvanceLfoPhase(Oscillator& oscillator) OSTRILON_NONBLOCKING
{
  int32_t& counter = oscillator.mPhase;
  if (counter == 0)
  {
    counter = 1;
    return 0;
  }
  if (counter < oscillator.mPeriod.load(std::memory_order_relaxed))
    return ++counter;
  counter = 0;
  return 0;
}

} // namespace ostrilon
