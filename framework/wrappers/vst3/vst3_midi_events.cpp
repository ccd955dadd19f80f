/*
 * Translates one event at a time between the plug-in format's Event structure and three-byte MIDI
 * messages, keeping no state between calls. MidiFromEvent branches on the event type and checks
 * ranges before it packs the status byte; EventFromMidi branches on the upper half of the status
 * byte and unpacks the rest. Both answer with their return value, and their output argument may
 * already be partly written when that is false. A velocity n sent out as n/127 comes back as n,
 * because SevenBits rounds to the nearest step.
 */
#include "framework/wrappers/vst3/vst3_midi_events.h"

#include "interfaces/vst3/midi_mapping.h"

#include <cmath>
#include <cstring>

namespace ostrilon {

using namespace vst3;

namespace {

// Must pass before the values are cast and packed: channel 16 ORed into 0x80 would give 0x90,
// turning a note-off into a note-on of channel 0.
bool InMidiRange(int16_t channel, int16_t pitch)
{
  return channel >= 0 && channel < 16 && pitch >= 0 && pitch < 128;
}

// A fraction 0..1 to 0..127; anything not a number counts as 0.
uint8_t SevenBits(float fraction)
{
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends
  // here and never reaches lround.
  if (!(fraction > 0.0f))
    return 0;
  // Keeps the result within seven bits; 1.5 would otherwise scale to 191.
  if (fraction >= 1.0f)
    return 127;
  return static_cast<uint8_t>(std::lround(fraction * 127.0f));
}

} // namespace

bool MidiFromEvent(const Event& event, MidiMessage& message)
{
  // Set before the type is known, so the offset changes even when the event is refused.
  message.mOffset = event.sampleOffset;
  switch (event.type)
  {
  case Event::kNoteOnEvent:
  {
    if (!InMidiRange(event.noteOn.channel, event.noteOn.pitch))
      return false;
    uint8_t velocity = SevenBits(event.noteOn.velocity);
    // A velocity of 0.003 scales to 0.38 and rounds to 0, and a MIDI note-on of velocity 0 means
    // note-off. Such a quiet note is raised to 1 so that it still sounds.
    if (velocity == 0 && event.noteOn.velocity > 0.0f)
      velocity = 1;
    message.mStatus = static_cast<uint8_t>(0x90 | event.noteOn.channel);
    message.mData1 = static_cast<uint8_t>(event.noteOn.pitch);
    message.mData2 = velocity;
    return true;
  }
  case Event::kNoteOffEvent:
    if (!InMidiRange(event.noteOff.channel, event.noteOff.pitch))
      return false;
    message.mStatus = static_cast<uint8_t>(0x80 | event.noteOff.channel);
    message.mData1 = static_cast<uint8_t>(event.noteOff.pitch);
    message.mData2 = SevenBits(event.noteOff.velocity);
    return true;
  case Event::kPolyPressureEvent:
    if (!InMidiRange(event.polyPressure.channel, event.polyPressure.pitch))
      return false;
    message.mStatus = static_cast<uint8_t>(0xA0 | event.polyPressure.channel);
    message.mData1 = static_cast<uint8_t>(event.polyPressure.pitch);
    message.mData2 = SevenBits(event.polyPressure.pressure);
    return true;
  case Event::kLegacyMIDICCOutEvent:
  {
    const LegacyMIDICCOutEvent& cc = event.midiCCOut;
    // Negative values are refused before the casts below, which would turn them into bytes above
    // 127.
    if (cc.channel < 0 || cc.channel > 15 || cc.value < 0 || cc.value2 < 0)
      return false;
    const auto channel = static_cast<uint8_t>(cc.channel);
    const auto value = static_cast<uint8_t>(cc.value);
    const auto value2 = static_cast<uint8_t>(cc.value2);
    // Numbers below 128 are real controllers; those from 128 on select another kind of message.
    // Kinds with a single data byte get 0 as the second.
    if (cc.controlNumber < 128)
      message = {event.sampleOffset, static_cast<uint8_t>(0xB0 | channel), cc.controlNumber, value};
    else if (cc.controlNumber == kAfterTouch)
      message = {event.sampleOffset, static_cast<uint8_t>(0xD0 | channel), value, 0};
    else if (cc.controlNumber == kPitchBend)
      message = {event.sampleOffset, static_cast<uint8_t>(0xE0 | channel), value, value2};
    else if (cc.controlNumber == kCtrlProgramChange)
      message = {event.sampleOffset, static_cast<uint8_t>(0xC0 | channel), value, 0};
    else if (cc.controlNumber == kCtrlPolyPressure)
      message = {event.sampleOffset, static_cast<uint8_t>(0xA0 | channel), value, value2};
    else
      return false;
    return true;
  }
  default:
    return false;
  }
}

bool EventFromMidi(const MidiMessage& message, Event& event)
{
  // Fields that no branch below assigns stay zero. The caller's event is overwritten even when the
  // message is then refused.
  std::memset(&event, 0, sizeof(event));
  event.busIndex = 0;
  event.sampleOffset = message.mOffset;
  const uint8_t kind = message.mStatus & 0xF0;
  const auto channel = static_cast<int16_t>(message.mStatus & 0x0F);
  // Notes go as they are (a receiver refuses pitches beyond 127); a
  // controller-like message with a data byte beyond 127 is no MIDI at all.
  const auto pitch = static_cast<int16_t>(message.mData1);
  const auto data1 = static_cast<char>(message.mData1);
  const auto data2 = static_cast<char>(message.mData2);
  // The casts above may have made such bytes negative, but they are not used before this check.
  if (kind >= 0xB0 && (message.mData1 > 127 || message.mData2 > 127))
    return false;
  // Fills in the controller event and returns true, so that each case below can return its result
  // directly.
  auto legacy = [&](uint8_t controlNumber, char value, char value2) {
    event.type = Event::kLegacyMIDICCOutEvent;
    event.midiCCOut.controlNumber = controlNumber;
    event.midiCCOut.channel = static_cast<char>(channel);
    event.midiCCOut.value = value;
    event.midiCCOut.value2 = value2;
    return true;
  };
  switch (kind)
  {
  case 0x90:
    // A note-on of velocity 0 falls through and becomes a note-off of velocity 0.
    if (message.mData2 > 0)
    {
      event.type = Event::kNoteOnEvent;
      event.noteOn.channel = channel;
      event.noteOn.pitch = pitch;
      event.noteOn.velocity = static_cast<float>(message.mData2) / 127.0f;
      // -1 tells the receiver that the note has no ID and is matched by channel and pitch.
      event.noteOn.noteId = -1;
      return true;
    }
    [[fallthrough]];
  case 0x80:
    event.type = Event::kNoteOffEvent;
    event.noteOff.channel = channel;
    event.noteOff.pitch = pitch;
    event.noteOff.velocity = static_cast<float>(message.mData2) / 127.0f;
    event.noteOff.noteId = -1;
    return true;
  case 0xA0:
    event.type = Event::kPolyPressureEvent;
    event.polyPressure.channel = channel;
    event.polyPressure.pitch = pitch;
    event.polyPressure.pressure = static_cast<float>(message.mData2) / 127.0f;
    event.polyPressure.noteId = -1;
    return true;
  case 0xB0:
    return legacy(message.mData1, data2, 0);
  case 0xC0:
    return legacy(static_cast<uint8_t>(kCtrlProgramChange), data1, 0);
  case 0xD0:
    return legacy(static_cast<uint8_t>(kAfterTouch), data1, 0);
  case 0xE0:
    return legacy(static_cast<uint8_t>(kPitchBend), data1, data2);
  // Reached by system messages (0xF0 and up) and by a status below 0x80.
  default:
    return false;
  }
}

} // namespace ostrilon
