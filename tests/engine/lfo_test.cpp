/*
 * Checks the LFO, a square wave softened by one-pole smoothing, and the silent Oscillator base.
 * Setting a frequency or sample rate derives the period and the smoothing coefficients, and
 * ValueAtPhase then moves the smoothed state one step towards the target for the given phase. The
 * caller supplies the phase, but the state lives in the object, so the result depends on earlier
 * calls too.
 */
#include "engine/lfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrilon {
namespace {

TEST(Lfo, PeriodIsTheRoundedNumberOfSamplesPerCycle)
{
  // The period is rate divided by frequency, rounded to nearest: 44100 / 6.4 = 6890.625 gives
  // 6891, and 96000 / 7 = 13714.29 gives 13714.
  struct Case { int rate; double frequency; int period; };
  for (const Case c : {Case{44100, 0.5, 88200}, Case{44100, 20.0, 2205}, Case{44100, 6.4, 6891}, Case{48000, 10.0, 4800}, Case{44100, 10.0, 4410},
                       Case{96000, 7.0, 13714}})
  {
    LFO lfo;
    lfo.SetSampleRate(c.rate);
    lfo.SetFrequency(c.frequency);
    EXPECT_EQ(lfo.mPeriod.load(), c.period) << c.rate << " Hz sample rate, " << c.frequency << " Hz";
    EXPECT_EQ(lfo.mFrequency.load(), c.frequency);
  }
}

TEST(Lfo, CoefficientClosesNinetyNinePercentOverOnePeriod)
{
  LFO lfo;
  lfo.SetSampleRate(48000);
  lfo.SetFrequency(10.0);
  const double c = lfo.mRiseCoefficient.load();
  EXPECT_NEAR(c, 0.999041, 1e-6);
  EXPECT_EQ(lfo.mFallCoefficient.load(), c);
  // The coefficient is the share of the gap left after one sample, so c to the power of the period
  // is the 1 % left after a full cycle.
  EXPECT_NEAR(std::pow(c, 4800), 0.01, 1e-12);

  // From 0 the first value is (1 - c); after the 2401 high phases 0..2400, 90 % of the way up.
  const double first = lfo.ValueAtPhase(0);
  EXPECT_DOUBLE_EQ(first, 1.0 - c);
  double value = first;
  for (int phase = 1; phase <= 2400; ++phase)
    value = lfo.ValueAtPhase(phase);
  EXPECT_NEAR(value, 1.0 - std::pow(c, 2401), 1e-12);
  EXPECT_NEAR(value, 0.9, 0.001);
}

TEST(Lfo, FirstHalfOfThePeriodIncludingItsMidpointIsHigh)
{
  struct Case { double frequency; int phase; bool high; };
  // 10 Hz gives a period of 4800, 9.998 Hz one of 4801 (midpoint 2400.5).
  for (const Case c : {Case{10.0, 2400, true}, Case{10.0, 2401, false}, Case{9.998, 2400, true}, Case{9.998, 2401, false},
                       Case{10.0, 0, true}, Case{10.0, 4800, false}})
  {
    // A new LFO per case keeps the state at 0, so the sign of one step shows which target the
    // phase chose.
    LFO lfo;
    lfo.SetSampleRate(48000);
    lfo.SetFrequency(c.frequency);
    // From a smoothing state of 0, one step moves towards the target.
    EXPECT_EQ(lfo.ValueAtPhase(c.phase) > 0.0, c.high) << "period " << lfo.mPeriod.load() << ", phase " << c.phase;
  }
}

TEST(Lfo, NewFrequencyContinuesTheCurveAndNewSampleRateRestartsIt)
{
  LFO lfo;
  lfo.SetSampleRate(48000);
  lfo.SetFrequency(10.0);
  for (int phase = 0; phase < 1000; ++phase)
    lfo.ValueAtPhase(phase);
  const double reached = lfo.mSmoothed;
  lfo.SetFrequency(2.0);
  EXPECT_EQ(lfo.mSmoothed, reached);
  const double c = lfo.mRiseCoefficient.load();
  // At phase 0 the target is 1, so the step starts from the value reached before the change,
  // without a jump.
  EXPECT_DOUBLE_EQ(lfo.ValueAtPhase(0), (1.0 - c) + reached * c);

  lfo.SetSampleRate(44100);
  EXPECT_EQ(lfo.mSmoothed, 0.0);
  // The last frequency is applied again with the new sample rate.
  EXPECT_EQ(lfo.mPeriod.load(), 22050);
  EXPECT_NEAR(std::pow(lfo.mRiseCoefficient.load(), 22050), 0.01, 1e-12);
}

TEST(Lfo, FrequencyBeforeTheSampleRateIsAppliedAgainWithIt)
{
  LFO lfo;
  EXPECT_EQ(lfo.mSpeed.load(), 1.0);
  EXPECT_EQ(lfo.mPeriod.load(), 0);
  lfo.SetFrequency(10.0);
  // No sample rate has been set yet, so the period comes from the default of 44100.
  EXPECT_EQ(lfo.mPeriod.load(), 4410);
  lfo.SetSampleRate(48000);
  EXPECT_EQ(lfo.mPeriod.load(), 4800);
}

// Settled, each half period closes 90 % of the gap from the other side's
// extreme, so the softened square swings between -9/11 and +9/11.
TEST(Lfo, SettledOutputSwingsInsidePlusMinusOne)
{
  LFO lfo;
  lfo.SetSampleRate(48000);
  lfo.SetFrequency(20.0);
  double lowest = 0.0;
  double highest = 0.0;
  int phase = 0;
  for (int sample = 0; sample < 48000; ++sample)
  {
    // The counter reaches the period itself before returning to 0, so a cycle is 2401 samples long
    // for a period of 2400.
    phase = phase < lfo.mPeriod.load() ? phase + 1 : 0;
    const double value = lfo.ValueAtPhase(phase);
    EXPECT_LE(std::fabs(value), 1.0);
    // The first half second lets the swing settle; the bound above is checked from the first
    // sample on.
    if (sample < 24000)
      continue;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  // For a settled peak x, 10 % of the gap to the target remains: x = 1 - 0.1 * (1 + x), so x = 0.9
  // / 1.1 = 9/11.
  EXPECT_NEAR(lowest, -9.0 / 11.0, 0.001);
  EXPECT_NEAR(highest, 9.0 / 11.0, 0.001);
}

TEST(Lfo, BaseOscillatorIsSilent)
{
  Oscillator oscillator;
  oscillator.SetSampleRate(48000);
  oscillator.SetFrequency(10.0);
  EXPECT_EQ(oscillator.mPeriod.load(), 4800);
  // The base class computes a period but returns 0 for these phases, including one below the
  // range.
  for (const int phase : {0, 1, 2400, 4800, -5})
    EXPECT_EQ(oscillator.ValueAtPhase(phase), 0.0);
}

} // namespace
} // namespace ostrilon
