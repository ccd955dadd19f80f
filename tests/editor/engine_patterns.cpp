// Prints the step pattern the engine plays, one query per input line, so that
// the editor's tests can hold the page's pattern preview against it:
//
//   euclid STEPS HITS SHIFT     a Euclidean lane
//   custom STEPS LOW HIGH       a Custom lane with the two 16-bit mask halves
//
// Each answer is one line with the 32-bit mask of the steps on which the lane
// emits a note (bit s: step s), found by letting the lane emit every step of
// its pattern.
#include "engine/block_preparation.h"
#include "engine/euclidean_sequencer.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using ostrilon::EuclideanSequencer;

constexpr int kLane = 0;

// The steps of the lane's pattern that emit a note-on.
uint32_t PlayedSteps(EuclideanSequencer& engine)
{
  ostrilon::BlockClock clock;
  clock.mPosition = 0.0;
  clock.mPositionValid = true;
  clock.mSamplesPerBeat = 24000.0;
  clock.mRunning = false;
  ostrilon::PrepareLanesForBlock(engine, clock, 512, 0);

  ostrilon::SequencerLane& lane = engine.GetLane(kLane);
  const int32_t steps = engine.GetSteps(kLane);
  uint32_t played = 0;
  for (int32_t step = 0; step < steps && step < 32; ++step)
  {
    auto& queue = lane.GetOutputQueue();
    queue.Clear();
    lane.EmitStep(step, 0);
    for (; !queue.Empty(); queue.Remove())
    {
      const auto& message = queue.Peek();
      if (message.mStatus >> 4 == 0x9 && message.mData2 > 0)
        played |= uint32_t{1} << step;
    }
  }
  return played;
}

void SetPattern(EuclideanSequencer& engine, int32_t steps, int32_t hits, int32_t shift)
{
  // Beats first to 0, so that every Steps is accepted and rebuilds.
  engine.SetBeats(kLane, 0);
  engine.SetSteps(kLane, steps);
  engine.SetBeats(kLane, hits);
  engine.SetShift(kLane, shift);
  engine.CompletePendingRebuilds();
}

} // namespace

int main()
{
  auto engine = std::make_unique<EuclideanSequencer>();
  engine->SetRate(kLane, 16);
  std::string line;
  while (std::getline(std::cin, line))
  {
    std::istringstream query(line);
    std::string kind;
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = 0;
    if (!(query >> kind >> a >> b >> c) || a < 1 || a > 32)
    {
      std::cerr << "bad query: " << line << "\n";
      return 2;
    }
    const auto steps = static_cast<int32_t>(a);
    if (kind == "euclid")
    {
      engine->mCustomPattern[kLane].exchange(false);
      SetPattern(*engine, steps, static_cast<int32_t>(b), static_cast<int32_t>(c));
    }
    else if (kind == "custom")
    {
      // As the parameter layer stores them: each half as its low 16 bits.
      engine->mCustomMaskLow[kLane].exchange(static_cast<int32_t>(b & 0xFFFF));
      engine->mCustomMaskHigh[kLane].exchange(static_cast<int32_t>(c & 0xFFFF));
      engine->mCustomPattern[kLane].exchange(true);
      SetPattern(*engine, steps, 0, 0);
    }
    else
    {
      std::cerr << "bad query: " << line << "\n";
      return 2;
    }
    std::cout << PlayedSteps(*engine) << "\n";
  }
  return 0;
}
