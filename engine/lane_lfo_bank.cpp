#include "engine/lane_lfo_bank.h"

#include <algorithm>

namespace ostrilon {

void LaneLfoBank::Load(const std::array<LFO, kLanes>& lfos) OSTRILON_NONBLOCKING
{
  for (int lane = 0; lane < kLanes; ++lane)
  {
    const LFO& lfo = lfos[static_cast<size_t>(lane)];
    const auto i = static_cast<size_t>(lane);
    mSmoothed[i / 2][lane % 2] = lfo.mSmoothed;
    mRise[i] = lfo.mRiseCoefficient.load(std::memory_order_relaxed);
    mFall[i] = lfo.mFallCoefficient.load(std::memory_order_relaxed);
    mCounter[i] = lfo.mPhase;
    mPeriod[i] = lfo.mPeriod.load(std::memory_order_relaxed);
  }
  PlanStretch();
}

void LaneLfoBank::Store(std::array<LFO, kLanes>& lfos) const OSTRILON_NONBLOCKING
{
  for (int lane = 0; lane < kLanes; ++lane)
  {
    LFO& lfo = lfos[static_cast<size_t>(lane)];
    lfo.mSmoothed = Value(lane);
    lfo.mPhase = mCounter[static_cast<size_t>(lane)];
  }
}

void LaneLfoBank::Advance(int64_t count) OSTRILON_NONBLOCKING
{
  while (count > 0)
  {
    if (mStretch == 0)
    {
      StepEachLane();
      --count;
      PlanStretch();
      continue;
    }
    const int64_t samples = std::min(count, mStretch);
    StepStretch(samples);
    mStretch -= samples;
    count -= samples;
  }
}

void LaneLfoBank::StepEachLane() OSTRILON_NONBLOCKING
{
  // The phase counter as block rendering keeps it, and LFO::ValueAtPhase.
  for (int lane = 0; lane < kLanes; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    int32_t& counter = mCounter[i];
    const int32_t period = mPeriod[i];
    int32_t phase = 0;
    if (counter == 0)
      counter = 1;
    else if (counter < period)
      phase = ++counter;
    else
      counter = 0;
    const double smoothed = mSmoothed[i / 2][lane % 2];
    const double target = 2 * int64_t{phase} <= period ? 1.0 : -1.0;
    const double c = target > smoothed ? mRise[i] : mFall[i];
    mSmoothed[i / 2][lane % 2] = (1.0 - c) * target + smoothed * c;
  }
}

void LaneLfoBank::PlanStretch() OSTRILON_NONBLOCKING
{
  // A lane whose counter runs from 1 up to below its period hands out phases
  // counter + 1, counter + 2, ... up to the period: high while twice the phase
  // is at most the period, low after. The stretch ends before the first
  // sample at which any lane's target changes or its counter wraps.
  int64_t stretch = INT64_MAX;
  for (int lane = 0; lane < kLanes; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    const int64_t counter = mCounter[i];
    const int64_t period = mPeriod[i];
    int64_t samples = 0;
    double target = 1.0;
    if (mRise[i] == mFall[i] && counter >= 1 && counter < period)
    {
      const bool high = 2 * (counter + 1) <= period;
      samples = high ? period / 2 - counter : period - counter;
      target = high ? 1.0 : -1.0;
    }
    stretch = std::min(stretch, samples);
    const double c = mRise[i];
    mCoefficient[i / 2][lane % 2] = c;
    mTerm[i / 2][lane % 2] = (1.0 - c) * target;
  }
  mStretch = stretch;
}

void LaneLfoBank::StepStretch(int64_t count) OSTRILON_NONBLOCKING
{
  // The same products and sums as the step of one lane: target × (1 − c) is
  // exact as a term, and the sum's operands may be swapped. Written out lane
  // pair by lane pair so that the 16 values stay in registers.
  static_assert(kVectors == 8);
  Double2 s0 = mSmoothed[0], s1 = mSmoothed[1], s2 = mSmoothed[2], s3 = mSmoothed[3];
  Double2 s4 = mSmoothed[4], s5 = mSmoothed[5], s6 = mSmoothed[6], s7 = mSmoothed[7];
  const std::array<Double2, kVectors>& c = mCoefficient;
  const std::array<Double2, kVectors>& t = mTerm;
  for (int64_t sample = 0; sample < count; ++sample)
  {
    s0 = t[0] + s0 * c[0];
    s1 = t[1] + s1 * c[1];
    s2 = t[2] + s2 * c[2];
    s3 = t[3] + s3 * c[3];
    s4 = t[4] + s4 * c[4];
    s5 = t[5] + s5 * c[5];
    s6 = t[6] + s6 * c[6];
    s7 = t[7] + s7 * c[7];
  }
  mSmoothed = {s0, s1, s2, s3, s4, s5, s6, s7};
  const auto advance = static_cast<int32_t>(count);
  for (int32_t& counter : mCounter)
    counter += advance;
}

} // namespace ostrilon
