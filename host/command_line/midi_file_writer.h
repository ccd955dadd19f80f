#pragma once

#include "host/hosting/timed_midi.h"

#include <cstdint>
#include <vector>

namespace ostrilon {

// A Standard MIDI File of format 0: one track with the tempo and every channel
// message at its time, samples converted to ticks at the given tempo and rate.
std::vector<uint8_t> BuildMidiFile(const std::vector<TimedMidi>& messages, double tempoBpm, double sampleRate,
                                   int ticksPerQuarterNote = 960);

} // namespace ostrilon
