/*
 * Derives the square's period in whole samples and its smoothing coefficient from one frequency,
 * so the edges soften in proportion to the speed.
 */
#include "engine/lfo.h"

#include "engine/numeric_conversion.h"

#include <cmath>

namespace ostrilon {

void Oscillator::SetSampleRate(int32_t sampleRate)
{
  mSampleRate.store(sampleRate);
}

void Oscillator::SetFrequency(double frequency)
{
  mFrequency.store(frequency);
  mPeriod.store(RoundToInt32(mSampleRate.load() * (1.0 / frequency)));
}

double Oscillator::ValueAtPhase(int32_t /*phase*/)
{
  return 0.0;
}

LFO::LFO()
{
  mSpeed.store(1.0);
  UpdateCoefficients(mSpeed.load());
}

void LFO::SetSampleRate(int32_t sampleRate)
{
  mSampleRate.store(sampleRate);
  mSmoothed = 0.0;
  mSmoothingRate.store(sampleRate);
  // Comes last because the period and the coefficients are computed from the two rates stored
  // above.
  SetFrequency(mSpeed.load());
}

void LFO::SetFrequency(double frequency)
{
  mSpeed.store(frequency);
  Oscillator::SetFrequency(frequency);
  UpdateCoefficients(frequency);
}

void LFO::UpdateCoefficients(double frequency)
{
  // The exponent's denominator is the number of samples in one period, so the
  // coefficient to that power is 0.01.
  const double periodMs = (1.0 / frequency) * 1000.0;
  // At 1 Hz and 44100 samples per second the exponent is 1/44100, giving about 0.9999.
  const double coefficient = std::pow(0.01, 1.0 / (mSmoothingRate.load() * periodMs * 0.001));
  mRiseCoefficient.store(coefficient);
  // Equal to the rise, which lets LaneLfoBank step lanes in vector stretches.
  mFallCoefficient.store(coefficient);
}

} // namespace ostrilon
