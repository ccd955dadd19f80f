#include "engine/lane_lfo_bank.h"
#include "engine/lfo.h"
#include "tests/support/test_random.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

namespace ostrilon {
namespace {

using Lfos = std::array<LFO, LaneLfoBank::kLanes>;

// Steps every lane the way block rendering steps one LFO: the phase counter,
// then one smoothing step.
void StepOneByOne(Lfos& lfos, int64_t samples, std::array<double, LaneLfoBank::kLanes>& values)
{
  for (int64_t sample = 0; sample < samples; ++sample)
  {
    for (size_t lane = 0; lane < lfos.size(); ++lane)
      values[lane] = lfos[lane].ValueAtPhase(AdvanceLfoPhase(lfos[lane]));
  }
}

// Every value, bit for bit, and every phase counter equal after stretches of
// random length, with frequencies changed between them: ordinary periods, odd
// ones, periods of 0 to 3 samples, and lanes whose rise and fall differ.
TEST(LaneLfoBank, EveryValueEqualsTheOneLaneStepBitForBit)
{
  const int32_t sampleRates[] = {22050, 44100, 48000, 96000};
  for (uint32_t seed = 1; seed <= 40; ++seed)
  {
    TestRandom random(seed);
    Lfos banked;
    Lfos alone;
    const int32_t sampleRate = sampleRates[random.Pick(0, 3)];
    const auto configure = [&](size_t lane) {
      double frequency = random.Real(0.5, 20.0);
      if (random.Chance(0.1))
        frequency = sampleRate / static_cast<double>(random.Pick(1, 3)); // periods of 1 to 3 samples
      if (random.Chance(0.05))
        frequency = 1e12; // a period of 0 samples
      // Rise and fall apart, as while another thread is between the two stores.
      const bool apart = random.Chance(0.1);
      for (Lfos* lfos : {&banked, &alone})
      {
        (*lfos)[lane].SetFrequency(frequency);
        if (apart)
          (*lfos)[lane].mRiseCoefficient.store(0.5);
      }
    };
    for (size_t lane = 0; lane < banked.size(); ++lane)
    {
      banked[lane].SetSampleRate(sampleRate);
      alone[lane].SetSampleRate(sampleRate);
      configure(lane);
      // Lanes start anywhere in their cycle.
      const int64_t start = random.Pick(0, 5000);
      for (Lfos* lfos : {&banked, &alone})
      {
        for (int64_t sample = 0; sample < start; ++sample)
          (*lfos)[lane].ValueAtPhase(AdvanceLfoPhase((*lfos)[lane]));
      }
    }

    std::array<double, LaneLfoBank::kLanes> values{};
    for (int stretch = 0; stretch < 30; ++stretch)
    {
      LaneLfoBank bank;
      bank.Load(banked);
      const int64_t samples = random.Chance(0.3) ? random.Pick(1, 3) : random.Pick(1, 20000);
      bank.Advance(samples);
      bank.Store(banked);
      StepOneByOne(alone, samples, values);
      for (int lane = 0; lane < LaneLfoBank::kLanes; ++lane)
      {
        const auto i = static_cast<size_t>(lane);
        ASSERT_EQ(std::bit_cast<uint64_t>(bank.Value(lane)), std::bit_cast<uint64_t>(values[i]))
          << "seed " << seed << ", stretch " << stretch << ", lane " << lane << ": " << bank.Value(lane) << " vs " << values[i];
        ASSERT_EQ(banked[i].mSmoothed, alone[i].mSmoothed);
        ASSERT_EQ(banked[i].mPhase, alone[i].mPhase);
      }
      if (random.Chance(0.3))
        configure(static_cast<size_t>(random.Pick(0, LaneLfoBank::kLanes - 1)));
    }
  }
}

} // namespace
} // namespace ostrilon
