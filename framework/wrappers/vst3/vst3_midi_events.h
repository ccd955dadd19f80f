#pragma once

#include "framework/core/midi_message.h"
#include "interfaces/vst3/events.h"

namespace ostrilon {

// Short MIDI messages and the format's events, both ways. Note velocities
// cross as fractions of 127 (a note-on above 0 never becomes one of 0);
// controllers, channel pressure, pitch bend and program changes leave as
// legacy controller-output events, as the format carries them out of a block.

// The message an input event stands for. False for events that carry no short
// message (data, expression, chord and scale events) and for channels or
// notes outside MIDI's range.
bool MidiFromEvent(const vst3::Event& event, MidiMessage& message);

// The event for an output message at its offset, on event bus 0. False for
// messages the format has no event for (system messages).
bool EventFromMidi(const MidiMessage& message, vst3::Event& event);

} // namespace ostrilon
