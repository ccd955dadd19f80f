#pragma once

#include "engine/lfo.h"
#include "framework/core/realtime.h"

#include <array>
#include <cstdint>

namespace ostrilon {

// The 16 lane LFOs stepped together, sample by sample, each value equal to the
// bit to what LFO::ValueAtPhase gives for the phase that AdvanceLfoPhase
// hands out.
//
// Between the samples where a lane's square changes its target or its phase
// counter wraps, every step of the smoothing is target × (1 − c) + value × c
// with a fixed term and coefficient per lane: those stretches run for all 16
// lanes at once with vector instructions, one multiply and one add per value
// (never fused: the engine is built with floating-point contraction off). The
// samples in between, and lanes whose rise and fall coefficients differ, take
// the step one lane at a time exactly as the LFO takes it.
//
// Audio thread. Load copies the LFOs' state in at the start of a stretch of
// rendering; Store writes the phase counters and the smoothing back.
class LaneLfoBank
{
public:
  static constexpr int kLanes = 16;

  void Load(const std::array<LFO, kLanes>& lfos) OSTRILON_NONBLOCKING;
  void Store(std::array<LFO, kLanes>& lfos) const OSTRILON_NONBLOCKING;

  // Steps every lane's LFO through count samples (count above 0); Value then
  // gives each lane's output at the last of them.
  void Advance(int64_t count) OSTRILON_NONBLOCKING;
  double Value(int lane) const { return mSmoothed[lane / 2][lane % 2]; }

private:
  using Double2 = double __attribute__((vector_size(16)));
  static constexpr int kVectors = kLanes / 2;

  void StepEachLane() OSTRILON_NONBLOCKING;
  void PlanStretch() OSTRILON_NONBLOCKING;
  void StepStretch(int64_t count) OSTRILON_NONBLOCKING;

  std::array<Double2, kVectors> mSmoothed{};
  std::array<Double2, kVectors> mCoefficient{}; // the lane's coefficient in a stretch
  std::array<Double2, kVectors> mTerm{};        // target × (1 − coefficient) in a stretch
  std::array<double, kLanes> mRise{};
  std::array<double, kLanes> mFall{};
  std::array<int32_t, kLanes> mCounter{};
  std::array<int32_t, kLanes> mPeriod{};
  // Samples left that every lane steps with its fixed term and coefficient.
  int64_t mStretch = 0;
};

} // namespace ostrilon
