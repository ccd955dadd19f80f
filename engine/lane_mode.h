#pragma once

#include <cstdint>

namespace ostrilon {

// What a hit of a lane plays. Any other stored value makes the lane silent.
enum LaneMode : int32_t
{
  ModeNote = 0,   // one note-on: the lane's number and value
  ModeArpUp,      // the held notes in ascending order, transposed, one per hit
  ModeArpDown,    // the held notes in descending order, transposed, one per hit
  ModeChord,      // all held notes (at most 16) at once, not transposed
  ModeController  // one controller message: the lane's number and value
};

} // namespace ostrilon
