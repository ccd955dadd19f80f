#pragma once

#include <cstdint>

namespace ostrilon {

// The longest pattern a lane can hold: one step slot per character.
constexpr int kMaxPatternLength = 256;

// Writes the Euclidean distribution of beats hits over steps into out as the
// characters '1' (hit) and '0' (rest) and returns its length, which is steps.
// Expects 0 <= beats <= steps <= kMaxPatternLength; out must hold
// kMaxPatternLength characters. No terminator is written.
int ComposeEuclideanPattern(int32_t steps, int32_t beats, char* out);

// Rotates the pattern to the right: its last shift characters move to the
// front. A shift of 0 or of the full length leaves it as it is.
void RotatePatternRight(char* pattern, int length, int shift);

} // namespace ostrilon
