#include "aax/noise_floor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrilon {
namespace {

TEST(NoiseFloor, GeneratorValuesMapOntoThePeakExactly)
{
  EXPECT_EQ(NoiseFloor::SampleFor(0), -1.000000000000229e-05);
  EXPECT_EQ(NoiseFloor::SampleFor(32767), 1.000000000000229e-05);
  // The middle value lands next to zero, not on it: the scale is single precision.
  EXPECT_LT(std::fabs(NoiseFloor::SampleFor(16384)), 1e-9);
}

TEST(NoiseFloor, OneBlockStaysInsideThePeakAndIsNeverSilent)
{
  NoiseFloor noise;
  std::vector<double> block(64, 1.0);
  noise.Fill(block.data(), 64);
  int nonZero = 0;
  for (double sample : block)
  {
    EXPECT_GE(sample, -NoiseFloor::kPeak);
    EXPECT_LE(sample, NoiseFloor::kPeak);
    nonZero += sample != 0.0 ? 1 : 0;
  }
  EXPECT_GT(nonZero, 60);
}

TEST(NoiseFloor, LongRunIsUniformAtTheStatedLevel)
{
  NoiseFloor noise(12345);
  constexpr int kSamples = 1 << 20;
  double sum = 0.0;
  double sumOfSquares = 0.0;
  int seenLow = 0;
  int seenHigh = 0;
  for (int i = 0; i < kSamples; ++i)
  {
    const int random = noise.NextRandom();
    ASSERT_GE(random, 0);
    ASSERT_LE(random, NoiseFloor::kRandomMax);
    seenLow += random < 1024 ? 1 : 0;
    seenHigh += random > 32767 - 1024 ? 1 : 0;
    const double sample = NoiseFloor::SampleFor(random);
    sum += sample;
    sumOfSquares += sample * sample;
  }
  const double mean = sum / kSamples;
  const double rmsDb = 10.0 * std::log10(sumOfSquares / kSamples);
  EXPECT_LT(std::fabs(mean), 1e-7);
  EXPECT_NEAR(rmsDb, -104.77, 0.05);
  // Both ends of the range are reached about as often as uniform noise reaches them.
  EXPECT_NEAR(seenLow, kSamples / 32, kSamples / 320);
  EXPECT_NEAR(seenHigh, kSamples / 32, kSamples / 320);
}

TEST(NoiseFloor, EachGeneratorIsItsOwnSequence)
{
  NoiseFloor first(7);
  NoiseFloor second(7);
  std::vector<int> alone;
  for (int i = 0; i < 100; ++i)
    alone.push_back(first.NextRandom());

  // Another generator running in between changes nothing of a fresh one's sequence.
  NoiseFloor third(7);
  for (int i = 0; i < 100; ++i)
  {
    third.NextRandom();
    EXPECT_EQ(second.NextRandom(), alone[static_cast<size_t>(i)]) << i;
  }

  NoiseFloor reseeded(99);
  const int firstOf99 = reseeded.NextRandom();
  reseeded.NextRandom();
  reseeded.Seed(99);
  EXPECT_EQ(reseeded.NextRandom(), firstOf99);
}

} // namespace
} // namespace ostrilon
