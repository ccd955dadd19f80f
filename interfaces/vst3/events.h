/*
 * Defines one fixed-size record for the musical events of a block and the list interface that
 * carries such records. Event holds the common placement fields, and its type says which union
 * member is valid. Longer payloads such as SysEx bytes and texts stay outside the record behind
 * pointers. The size and offset checks keep both sides of the binary boundary in agreement.
 */
#pragma once

#include "interfaces/vst3/base.h"

#include <cstddef>

// Note and data events at sample offsets within a block, and the host's lists
// that carry them in and out of process().

namespace ostrilon::vst3 {

#pragma pack(push, 16)

struct NoteOnEvent
{
  int16_t channel;
  int16_t pitch;
  float tuning;
  float velocity;
  int32_t length;
  int32_t noteId;
};

// velocity and tuning swap places compared with NoteOnEvent: velocity is at offset 4 here but at 8
// there, so one struct cannot be read as the other.
struct NoteOffEvent
{
  int16_t channel;
  int16_t pitch;
  float velocity;
  int32_t noteId;
  float tuning;
};

struct DataEvent
{
  enum DataTypes : uint32_t
  {
    kMidiSysEx = 0,
  };

  uint32_t size;
  uint32_t type;
  // Copying the event copies this address only; whoever keeps the data longer must copy size
  // bytes.
  const uint8_t* bytes;
};

struct PolyPressureEvent
{
  int16_t channel;
  int16_t pitch;
  float pressure;
  int32_t noteId;
};

struct ChordEvent
{
  int16_t root;
  int16_t bassNote;
  int16_t mask;
  uint16_t textLen;
  const char16* text;
};

struct ScaleEvent
{
  int16_t root;
  int16_t mask;
  uint16_t textLen;
  const char16* text;
};

struct LegacyMIDICCOutEvent
{
  uint8_t controlNumber;
  char channel;
  char value;
  char value2;
};

// Carries neither channel nor pitch, so noteId is the only link to the note it shapes.
struct NoteExpressionValueEvent
{
  uint32_t typeId;
  int32_t noteId;
  double value;
};

struct NoteExpressionTextEvent
{
  uint32_t typeId;
  int32_t noteId;
  uint32_t textLen;
  const char16* text;
};

struct Event
{
  enum EventFlags : uint16_t
  {
    kIsLive = 1 << 0,
    kUserReserved1 = 1 << 14,
    kUserReserved2 = 1 << 15,
  };

  enum EventTypes : uint16_t
  {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535,
  };

  int32_t busIndex;
  int32_t sampleOffset;
  TQuarterNotes ppqPosition;
  uint16_t flags;
  uint16_t type;
  // Write type together with the member it names; reading another member would reinterpret
  // unrelated bytes.
  union
  {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
    NoteExpressionValueEvent noteExpressionValue;
    NoteExpressionTextEvent noteExpressionText;
    ChordEvent chord;
    ScaleEvent scale;
    LegacyMIDICCOutEvent midiCCOut;
  };
};

#pragma pack(pop)

static_assert(sizeof(NoteOnEvent) == 20 && alignof(NoteOnEvent) == 4);
static_assert(sizeof(NoteOffEvent) == 16 && alignof(NoteOffEvent) == 4);
// Holds only with 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(DataEvent) == 16 && alignof(DataEvent) == 8);
static_assert(sizeof(PolyPressureEvent) == 12 && alignof(PolyPressureEvent) == 4);
static_assert(sizeof(ChordEvent) == 16 && alignof(ChordEvent) == 8);
// Three 2-byte fields end at 6, and two padding bytes bring text to 8.
static_assert(sizeof(ScaleEvent) == 16 && alignof(ScaleEvent) == 8 && offsetof(ScaleEvent, text) == 8);
static_assert(sizeof(LegacyMIDICCOutEvent) == 4 && alignof(LegacyMIDICCOutEvent) == 1);
static_assert(sizeof(NoteExpressionValueEvent) == 16 && alignof(NoteExpressionValueEvent) == 8);
static_assert(sizeof(NoteExpressionTextEvent) == 24 && alignof(NoteExpressionTextEvent) == 8);
static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
// The fields before the union end at 20, its 8-byte alignment moves it to 24, and its largest
// member, 24 bytes, brings Event to 48.
static_assert(offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 &&
              offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24 && offsetof(Event, midiCCOut) == 24);

class IEventList : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

  virtual int32_t OSTRILON_VST3_CALL getEventCount() = 0;
  // index runs from 0 to getEventCount() - 1, and e receives the event.
  virtual tresult OSTRILON_VST3_CALL getEvent(int32_t index, Event& e) = 0;
  virtual tresult OSTRILON_VST3_CALL addEvent(Event& e) = 0;

protected:
  ~IEventList() = default;
};

} // namespace ostrilon::vst3
