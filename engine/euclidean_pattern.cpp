#include "engine/euclidean_pattern.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ostrilon {

namespace {

// A short text on fixed storage, so that composing a pattern never allocates.
// While the distribution runs, a holds at most max(steps, 2) characters and b
// at most steps.
struct PatternPiece
{
  std::array<char, kMaxPatternLength + 2> mChars{};
  int mLength = 0;

  void Assign(const PatternPiece& other)
  {
    std::memcpy(mChars.data(), other.mChars.data(), static_cast<size_t>(other.mLength));
    mLength = other.mLength;
  }

  void Append(const PatternPiece& other)
  {
    const int room = static_cast<int>(mChars.size()) - mLength;
    const int count = std::min(other.mLength, room);
    std::memcpy(mChars.data() + mLength, other.mChars.data(), static_cast<size_t>(count));
    mLength += count;
  }
};

} // namespace

int ComposeEuclideanPattern(int32_t steps, int32_t beats, char* out)
{
  PatternPiece a;
  PatternPiece b;
  PatternPiece rememberedB;
  a.mChars[0] = '1';
  a.mLength = 1;
  b.mChars[0] = '0';
  b.mLength = 1;
  int32_t k = beats;
  int32_t m = steps - beats;
  do
  {
    rememberedB.Assign(b);
    if (k >= m)
    {
      b.Assign(a);
      const int32_t previousK = k;
      k = m;
      m = previousK - m;
    }
    else
    {
      m -= k;
    }
    a.Append(rememberedB);
  } while (k >= 2 && m > 1);

  // k copies of a then m copies of b; their lengths always add up to steps.
  int length = 0;
  const auto copy = [&](const PatternPiece& piece, int32_t times) {
    for (int32_t i = 0; i < times && length + piece.mLength <= kMaxPatternLength; ++i)
    {
      std::memcpy(out + length, piece.mChars.data(), static_cast<size_t>(piece.mLength));
      length += piece.mLength;
    }
  };
  copy(a, k);
  copy(b, m);
  return length;
}

void RotatePatternRight(char* pattern, int length, int shift)
{
  if (length <= 0 || shift <= 0 || shift >= length)
    return;
  std::rotate(pattern, pattern + (length - shift), pattern + length);
}

} // namespace ostrilon
