#pragma once

#include "framework/core/realtime.h"

#include <cstdint>

namespace ostrilon {

// The AAX deliverable's audio output: uniform noise of peak 1.000000000000229e-05
// (-100 dBFS, about -104.8 dBFS RMS), so hosts never see a silent plug-in. Each
// instance owns its generator: the C library's classic linear congruential
// sequence of values 0 to 32767, in a word of its own, so no lock, no shared
// state and the same sequence for the same seed.
class NoiseFloor
{
public:
  static constexpr int kRandomMax = 32767;
  static constexpr double kPeak = 1.000000000000229e-05;

  // A seed of its own: the floors of several instances on one mix bus add up
  // as noise, not as one signal made louder.
  NoiseFloor();
  explicit NoiseFloor(uint32_t seed) : mState(seed) {}

  void Seed(uint32_t seed) { mState = seed; }
  // The next value of the sequence, 0 to kRandomMax.
  int NextRandom() OSTRILON_NONBLOCKING;
  // The sample a generator value gives: 0 the lowest, kRandomMax the highest.
  static double SampleFor(int random) OSTRILON_NONBLOCKING;
  // Writes frames samples of the floor.
  void Fill(double* output, int frames) OSTRILON_NONBLOCKING;

private:
  uint32_t mState;
};

} // namespace ostrilon
