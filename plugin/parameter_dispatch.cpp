/*
 * Carries parameter changes into the engine and keeps dependent parameters consistent.
 * HandleParameterChange deals with the two instance-wide parameters itself and passes the per-lane
 * ones to ApplyParamToEngine, which works out lane and setting from the index. For Steps, Beats
 * and Shift, CorrectParameter may first rewrite the parameter, and the engine then gets the value
 * read back from it. Taking a lane out of Note mode also ends its MIDI learn.
 */
#include "plugin/vaskor_ostrilon.h"

#include "engine/numeric_conversion.h"

#include <cmath>
#include <cstdint>

namespace ostrilon {

namespace {

bool IsOn(double value)
{
  return value >= 0.5; // not-a-number counts as off
}

} // namespace

// Compares the values read back rather than the one passed in, because the parameter may constrain
// what it is given. An unchanged parameter is not reported.
void VaskorOstrilon::CorrectParameter(int index, double value)
{
  IParam* param = GetParam(index);
  const double before = param->Value();
  param->Set(value);
  if (param->Value() != before)
    ReportCorrectedParameter(index);
}

void VaskorOstrilon::HandleParameterChange(int index)
{
  if (index == kLinkGroup || index == kOutputLane)
  {
    const int32_t outputLane = TruncateToInt32(ParamValue(kOutputLane));
    // Lane and group share one integer, so a change of either rebuilds the word from both. Group 3
    // with lane 5 gives 3 × 32 + 5 = 101.
    mLinkNode.mLinkWord.exchange(MakeLinkWord(outputLane, TruncateToInt32(ParamValue(kLinkGroup))));
    if (index == kOutputLane)
      mOutputLane.exchange(outputLane);
    return;
  }
  if (index >= 0 && index < kLinkedParamCount)
    ApplyParamToEngine(index);
}

void VaskorOstrilon::ApplyParamToEngine(int index)
{
  if (index < 0 || index >= kLinkedParamCount)
    return;
  const double value = ParamValue(index);

  if (index < kSoloStart)
  {
    // Index 40 is lane 3 with offset 4, its Mode.
    const int lane = index / kLaneStride;
    switch (static_cast<LaneSetting>(index % kLaneStride))
    {
    case kLaneSteps:
    {
      // Steps cannot go below Beats: 4 entered while Beats is 7 becomes 7. The local value is then
      // out of date, so the parameter is read again for the engine.
      const double beats = ParamValue(LaneParam(lane, kLaneBeats));
      if (beats > value)
        CorrectParameter(index, beats);
      mEngine.SetSteps(lane, TruncateToInt32(ParamValue(index)));
      // The engine limits Shift to Steps when Shift is set; give it the Shift
      // parameter again so the rotation follows the control once Steps allows it.
      const int32_t shift = TruncateToInt32(ParamValue(LaneParam(lane, kLaneShift)));
      if (mEngine.mShift[lane].load() != shift)
        mEngine.SetShift(lane, shift);
      break;
    }
    case kLaneBeats:
    {
      // Here Beats gives way instead: of the two, the one being changed is the one corrected.
      const double steps = ParamValue(LaneParam(lane, kLaneSteps));
      if (value > steps)
        CorrectParameter(index, steps);
      mEngine.SetBeats(lane, TruncateToInt32(ParamValue(index)));
      break;
    }
    case kLaneShift:
    {
      const double steps = ParamValue(LaneParam(lane, kLaneSteps));
      if (value > steps)
        CorrectParameter(index, steps);
      mEngine.SetShift(lane, TruncateToInt32(ParamValue(index)));
      break;
    }
    // The control counts channels from 1, the engine from 0.
    case kLaneChannel: mEngine.SetChannel(lane, TruncateToInt32(value) - 1); break;
    case kLaneMode:
      SetLaneNoteModeBit(lane, TruncateToInt32(value) == 0);
      mEngine.SetMode(lane, TruncateToInt32(value));
      break;
    case kLaneRate: mEngine.SetRate(lane, TruncateToInt32(value)); break;
    case kLaneMsgNum: mEngine.SetMessageNumber(lane, TruncateToInt32(value)); break;
    case kLaneMsgVal: mEngine.SetMessageValue(lane, TruncateToInt32(value)); break;
    case kLaneMsgLen: mEngine.SetMessageLength(lane, value / 100.0); break;
    case kLaneLFOSpeed: mLfo[static_cast<size_t>(lane)].SetFrequency(value); break;
    case kLaneLFOAmount: mLfoAmount[static_cast<size_t>(lane)].store(value / 100.0); break;
    case kLaneSeqOn: mEngine.SetSequenceOn(lane, IsOn(value)); break;
    }
    return;
  }

  // Index 230 is 38 past the start, so block 2, lane 6; the switch then sees 192 + 2 × 16 = 224,
  // the high step mask.
  const int block = (index - kSoloStart) / kParamLaneCount;
  const int lane = (index - kSoloStart) % kParamLaneCount;
  const int32_t bit = int32_t{1} << lane;
  switch (kSoloStart + block * kParamLaneCount)
  {
  case kSoloStart:
    if (IsOn(value))
      mEngine.mSoloMask.fetch_or(bit);
    else
      mEngine.mSoloMask.fetch_and(~bit);
    break;
  case kStepMaskLowStart: mEngine.mCustomMaskLow[lane].exchange(TruncateToInt32(value) & 0xFFFF); break;
  case kStepMaskHighStart: mEngine.mCustomMaskHigh[lane].exchange(TruncateToInt32(value) & 0xFFFF); break;
  case kCustomPatternStart:
    // A pattern that is on must also be marked as stored. The Custom stored case below keeps the
    // other side of this rule by raising the flag again while the pattern is on.
    if (IsOn(value))
      CorrectParameter(kCustomStoredStart + lane, 1.0);
    mEngine.mCustomPattern[lane].exchange(IsOn(value));
    break;
  case kAccentMaskLowStart: mEngine.mAccentMaskLow[lane].exchange(TruncateToInt32(value) & 0xFFFF); break;
  case kAccentMaskHighStart: mEngine.mAccentMaskHigh[lane].exchange(TruncateToInt32(value) & 0xFFFF); break;
  case kCustomStoredStart:
    if (IsOn(ParamValue(kCustomPatternStart + lane)))
      CorrectParameter(index, 1.0);
    break;
  case kTransposeStart: mEngine.SetTranspose(lane, TruncateToInt32(value)); break;
  case kLFOMinStart:
  case kLFOMaxStart:
    // The engine takes the range as a pair, so a change of either end sends both.
    mEngine.SetLfoRange(lane, TruncateToInt32(ParamValue(kLFOMinStart + lane)), TruncateToInt32(ParamValue(kLFOMaxStart + lane)));
    break;
  default: break;
  }
}

void VaskorOstrilon::SetLaneNoteModeBit(int lane, bool inNoteMode)
{
  if (lane < 0 || lane >= kLaneCount)
    return;
  const uint32_t bit = uint32_t{1} << lane;
  if (inNoteMode)
  {
    mNoteModeMask.fetch_or(bit);
    return;
  }
  // The bit is cleared before the learn word is read, while ArmMidiLearn writes the word before it
  // reads the bit. Whichever way the two overlap, at least one of them sees the other's change.
  mNoteModeMask.fetch_and(~bit);

  // A MIDI learn of this lane, armed or learned, returns to idle with its generation.
  auto laneOf = [](uint64_t word) -> int {
    const uint32_t state = static_cast<uint32_t>(word);
    if (state == 0)
      return -1;
    if (state <= 16)
      return static_cast<int>(state) - 1;
    // A learned state is lane × 128 + note + 17. Lane 2 with note 60 is 333; 333 - 17 = 316, and
    // shifting by 7 gives lane 2 again.
    return static_cast<int>((state - 17) >> 7);
  };
  uint64_t word = mMidiLearn.load();
  if (laneOf(word) != lane)
    return;
  const uint64_t idle = word & 0xFFFFFFFF00000000ull;
  if (mMidiLearn.compare_exchange_strong(word, idle))
    return;
  // word now holds what was found instead.
  if ((word & 0xFFFFFFFF00000000ull) == idle && laneOf(word) == lane)
    mMidiLearn.compare_exchange_strong(word, idle);
}

} // namespace ostrilon
