/*
 * Composes patterns as text, '1' for a hit and '0' for a rest, and checks them in two ways:
 * against fixed strings for chosen inputs, and by length, hit count and spacing over whole ranges
 * of steps and beats. Each test goes through one helper that composes, rotates and trims.
 */
#include "engine/euclidean_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

std::string Compose(int steps, int beats, int shift = 0)
{
  // The composer writes into a raw buffer, so the buffer has the maximum length from the start. A
  // slot it failed to write would show as '?' in the string comparisons.
  std::string out(kMaxPatternLength, '?');
  const int length = ComposeEuclideanPattern(steps, beats, out.data());
  RotatePatternRight(out.data(), length, shift);
  out.resize(static_cast<size_t>(length));
  return out;
}

TEST(EuclideanPattern, WorkedExamples)
{
  struct Case { int steps, beats, shift; const char* pattern; };
  for (const Case c : {Case{8, 3, 0, "10010010"}, Case{8, 3, 1, "01001001"}, Case{8, 5, 0, "10110110"},
                       Case{16, 5, 0, "1001001001001000"}, Case{16, 7, 0, "1001010100101010"},
                       Case{12, 5, 0, "100101001010"}, Case{16, 4, 0, "1000100010001000"}, Case{4, 4, 0, "1111"},
                       Case{4, 0, 0, "0000"}, Case{0, 0, 0, ""}, Case{1, 1, 0, "1"}, Case{1, 0, 0, "0"}})
    EXPECT_EQ(Compose(c.steps, c.beats, c.shift), c.pattern) << c.steps << "/" << c.beats << " shift " << c.shift;
}

TEST(EuclideanPattern, RotationMovesTheLastCharactersToTheFront)
{
  struct Case { int shift; const char* pattern; };
  // Shift 3 moves the final 010 of 10010010 to the front, giving 01010010; shift 8 is a full turn
  // and changes nothing.
  for (const Case c : {Case{0, "10010010"}, Case{1, "01001001"}, Case{3, "01010010"}, Case{7, "00100101"}, Case{8, "10010010"}})
    EXPECT_EQ(Compose(8, 3, c.shift), c.pattern) << "shift " << c.shift;
}

// Every Steps 2..32 and Beats 0..Steps: the exact length, Beats hits, and hits
// spread as evenly as possible (gaps between hits, around the cycle, differ by
// at most one).
TEST(EuclideanPattern, EveryStepsAndBeatsGivesAnEvenDistribution)
{
  for (int steps = 2; steps <= 32; ++steps)
  {
    for (int beats = 0; beats <= steps; ++beats)
    {
      const std::string pattern = Compose(steps, beats);
      // Stops the test on a wrong length, because the loop below indexes the string up to steps.
      ASSERT_EQ(static_cast<int>(pattern.size()), steps) << steps << "/" << beats;
      ASSERT_EQ(std::count(pattern.begin(), pattern.end(), '1'), beats) << pattern;
      // Without hits the gap list would be empty and minmax_element would return end iterators,
      // which must not be dereferenced; a single hit has no second gap to compare.
      if (beats < 2)
        continue;
      std::vector<int> hits;
      for (int i = 0; i < steps; ++i)
        if (pattern[static_cast<size_t>(i)] == '1')
          hits.push_back(i);
      std::vector<int> gaps;
      // The last hit's gap runs round the end to the first hit: for 8/3 the hits 0, 3, 6 give 3, 3
      // and 0 + 8 - 6 = 2.
      for (size_t h = 0; h < hits.size(); ++h)
        gaps.push_back(h + 1 < hits.size() ? hits[h + 1] - hits[h] : hits[0] + steps - hits[h]);
      const auto [smallest, largest] = std::minmax_element(gaps.begin(), gaps.end());
      EXPECT_LE(*largest - *smallest, 1) << steps << "/" << beats << ": " << pattern;
    }
  }
}

TEST(EuclideanPattern, LongestPatternFillsAllSlots)
{
  for (const int beats : {0, 1, 100, 255, 256})
  {
    const std::string pattern = Compose(kMaxPatternLength, beats);
    EXPECT_EQ(static_cast<int>(pattern.size()), kMaxPatternLength);
    EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '1'), beats);
  }
}

} // namespace
} // namespace ostrilon
