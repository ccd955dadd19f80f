#pragma once

#include <cstdint>
#include <random>

namespace ostrilon {

// The seeded random source of the randomised tests, the fuzz support and the
// soak: the same seed gives the same run.
class TestRandom
{
public:
  explicit TestRandom(uint32_t seed) : mEngine(seed) {}

  bool Chance(double probability) { return Real(0.0, 1.0) < probability; }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(mEngine); }
  std::mt19937& Engine() { return mEngine; }

private:
  std::mt19937 mEngine;
};

} // namespace ostrilon
