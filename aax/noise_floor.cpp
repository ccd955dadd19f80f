#include "aax/noise_floor.h"

namespace ostrilon {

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
