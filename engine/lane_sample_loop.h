#pragma once

#include "engine/euclidean_sequencer.h"
#include "engine/lane_lfo_bank.h"
#include "engine/lfo.h"
#include "framework/core/realtime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace ostrilon {

// The sample loop of one stretch of a block (samples from .. to − 1), with the
// outcome of visiting every lane at every sample: its LFO steps, its
// modulation is set from the LFO's value and the lane's LFO amount, it ticks
// (when the block has a clock), and drain(lane) empties its queue, lanes in
// order within a sample.
//
// The cost follows the events instead: the 16 LFOs step together every sample
// (a lane switched on later needs its LFO exactly where it would be), and a
// lane ticks only at the samples where it has something to do; in between its
// clock jumps (SequencerLane::QuietSamples). Only a tick can queue a message,
// so a lane is drained after its ticks, and every lane once at the first
// sample, where the block set-up may have queued its note-offs. The LFO
// amounts are read once per stretch; every lane's modulation is left at its
// value of the last sample.
//
// Drain: callable as drain(lane); must leave the lane's queue empty.
template <typename Drain>
void RenderLaneSamples(EuclideanSequencer& engine, std::array<LFO, kLaneCount>& lfos,
                       const std::array<std::atomic<double>, kLaneCount>& lfoAmounts, int32_t from, int32_t to,
                       bool hasClock, Drain&& drain) OSTRILON_NONBLOCKING
{
  if (from >= to)
    return;
  LaneLfoBank bank;
  bank.Load(lfos);
  std::array<double, kLaneCount> amounts;
  std::array<int64_t, kLaneCount> due;     // the next sample at which the lane ticks
  std::array<int64_t, kLaneCount> counted; // the first sample not yet counted by the lane
  constexpr int64_t kNotInStretch = INT64_MAX;
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    amounts[i] = lfoAmounts[i].load(std::memory_order_relaxed);
    due[i] = hasClock ? from + std::min<int64_t>(engine.GetLane(lane).QuietSamples(), to) : kNotInStretch;
    counted[i] = from;
  }

  const auto tick = [&](int lane, int64_t sample) OSTRILON_NONBLOCKING {
    const auto i = static_cast<size_t>(lane);
    SequencerLane& target = engine.GetLane(lane);
    engine.SetLaneModulation(lane, bank.Value(lane) * amounts[i]);
    target.SkipQuietSamples(sample - counted[i]);
    target.TickLane(static_cast<int32_t>(sample));
    counted[i] = sample + 1;
    due[i] = sample + 1 + std::min<int64_t>(target.QuietSamples(), to);
  };

  // The first sample: every lane is drained.
  bank.Advance(1);
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    if (due[static_cast<size_t>(lane)] == from)
      tick(lane, from);
    drain(lane);
  }

  // From one lane's tick to the next.
  int64_t stepped = from + 1; // the first sample whose LFO step is still to come
  for (;;)
  {
    const int64_t next = *std::min_element(due.begin(), due.end());
    if (next >= to)
      break;
    bank.Advance(next + 1 - stepped);
    stepped = next + 1;
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      if (due[static_cast<size_t>(lane)] != next)
        continue;
      tick(lane, next);
      drain(lane);
    }
  }
  if (to > stepped)
    bank.Advance(to - stepped);

  bank.Store(lfos);
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    engine.SetLaneModulation(lane, bank.Value(lane) * amounts[i]);
    if (hasClock)
      engine.GetLane(lane).SkipQuietSamples(to - counted[i]);
  }
}

} // namespace ostrilon
