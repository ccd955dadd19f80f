#pragma once

#include "interfaces/vst3/base.h"

// MIDI controllers reach a plug-in as parameter changes: the host asks the
// controller which parameter a controller number maps to, and tells it which
// controller moved while learning.

namespace ostrilon::vst3 {

using CtrlNumber = int16_t;

enum ControllerNumbers : int16_t
{
  kCtrlBankSelectMSB = 0,
  kCtrlModWheel = 1,
  kCtrlPan = 10,
  kCtrlVibratoDelay = 78,
  kCtrlAllNotesOff = 123,
  kAfterTouch = 128,
  kPitchBend = 129,
  kCountCtrlNumber = 130,
  kCtrlProgramChange = 130,
  kCtrlPolyPressure = 131,
  kCtrlQuarterFrame = 132,
};

class IMidiMapping : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

  virtual tresult OSTRILON_VST3_CALL getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                                 CtrlNumber midiControllerNumber, ParamID& id) = 0;

protected:
  ~IMidiMapping() = default;
};

class IMidiLearn : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x6B2449CC, 0x419740B5, 0xAB3C79DA, 0xC5FE5C86);

  virtual tresult OSTRILON_VST3_CALL onLiveMIDIControllerInput(int32_t busIndex, int16_t channel,
                                                               CtrlNumber midiCC) = 0;

protected:
  ~IMidiLearn() = default;
};

} // namespace ostrilon::vst3
