#include "engine/block_preparation.h"

#include <cmath>

namespace ostrilon {

namespace {

uint32_t LimitToSteps(uint32_t mask, int32_t steps) OSTRILON_NONBLOCKING
{
  if (steps <= 0)
    return 0;
  if (steps >= 32)
    return mask;
  return mask & ((uint32_t{1} << steps) - 1);
}

uint32_t Halves(int32_t low, int32_t high) OSTRILON_NONBLOCKING
{
  return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}

// The first sample of the block at which a negative position reaches 0, or -1
// when it does not within the block. A ten-thousandth of a sample early counts
// as on time, as it does for the lane clock's steps.
int32_t DownbeatOffset(double position, double samplesPerBeat, int32_t frames) OSTRILON_NONBLOCKING
{
  const double offset = std::ceil(-position * samplesPerBeat - 1e-4);
  if (!(offset < static_cast<double>(frames)))
    return -1;
  return offset > 0.0 ? static_cast<int32_t>(offset) : 0;
}

} // namespace

PreparedBlock PrepareLanesForBlock(EuclideanSequencer& engine, const BlockClock& clock, int32_t frames, int32_t soloMask)
  OSTRILON_NONBLOCKING
{
  PreparedBlock block;
  // A block has a clock only with a usable samples-per-beat (a whole number
  // from 1 to the int32 limit: no tempo, one that is not finite or one so slow
  // that a beat overflows 32 bits gives none) and a finite position.
  const double position = clock.mPositionValid && std::isfinite(clock.mPosition) ? clock.mPosition : 0.0;
  if (std::isfinite(clock.mPosition))
    block.mSamplesPerBeat = SamplesPerBeatFromHost(clock.mSamplesPerBeat);
  const bool hasClock = block.mSamplesPerBeat > 0;
  const bool countIn = hasClock && clock.mRunning && clock.mPositionValid && position < 0.0;
  const int32_t downbeat = countIn ? DownbeatOffset(position, clock.mSamplesPerBeat, frames) : -1;
  const bool mayRun = hasClock && clock.mRunning && clock.mPositionValid && position >= 0.0;

  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    SequencerLane& target = engine.GetLane(lane);
    target.SetBeatPosition(hasClock ? position : 0.0);
    if (hasClock)
      target.SetSamplesPerBeat(block.mSamplesPerBeat);

    const bool custom = engine.mCustomPattern[i].load();
    const uint32_t stepMask = custom ? Halves(engine.mCustomMaskLow[i].load(), engine.mCustomMaskHigh[i].load())
                                     : static_cast<uint32_t>(engine.mHitMask[i].load());
    target.mCustom = custom;
    target.mStepMask = static_cast<int32_t>(LimitToSteps(stepMask, engine.mSteps[i].load()));
    target.mAccentMask = static_cast<int32_t>(Halves(engine.mAccentMaskLow[i].load(), engine.mAccentMaskHigh[i].load()));

    const bool wanted = engine.mSequenceOn[i].load() && (soloMask == 0 || (soloMask >> lane & 1) != 0);
    if (wanted && mayRun)
      target.ArmLane();
    else
    {
      target.StopLane();
      if (wanted && downbeat >= 0)
        block.mLanesAtDownbeat |= 1u << lane;
    }
  }
  if (block.mLanesAtDownbeat != 0)
    block.mDownbeatOffset = downbeat;
  return block;
}

void ArmLanesAtDownbeat(EuclideanSequencer& engine, uint32_t lanes) OSTRILON_NONBLOCKING
{
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    if ((lanes >> lane & 1u) == 0)
      continue;
    engine.GetLane(lane).ArmLane();
  }
}

} // namespace ostrilon
