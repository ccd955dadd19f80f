#include "aax/noise_floor.h"

#include <atomic>

namespace ostrilon {

namespace {

// Seeds far apart on the generator's cycle for consecutive instances: the
// instance count passed through an integer hash.
uint32_t NextInstanceSeed()
{
  static std::atomic<uint32_t> instances{0};
  uint32_t x = instances.fetch_add(1) + 1u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

} // namespace

NoiseFloor::NoiseFloor() : mState(NextInstanceSeed()) {}

int NoiseFloor::NextRandom() OSTRILON_NONBLOCKING
{
  mState = mState * 1103515245u + 12345u;
  return static_cast<int>((mState / 65536u) % 32768u);
}

double NoiseFloor::SampleFor(int random) OSTRILON_NONBLOCKING
{
  // The division runs in single precision: 32767 / 16383.5 is exactly 2.
  const float scaled = static_cast<float>(random) / 16383.5f;
  return (static_cast<double>(scaled) - 1.0) * kPeak;
}

void NoiseFloor::Fill(double* output, int frames) OSTRILON_NONBLOCKING
{
  for (int i = 0; i < frames; ++i)
    output[i] = SampleFor(NextRandom());
}

} // namespace ostrilon
