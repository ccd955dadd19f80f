// The host's side of an instance under any input: parameter values of any
// index and any double, through the block's automation or the edit controller,
// in any order, interleaved with blocks of any length, MIDI input of any
// bytes, transport jumps, tempo and set-up changes and editor timer ticks.
// After every block every parameter is finite, inside its range and coupled
// as it should be, the output stays silent and the host's note ledger holds;
// at the end the stop releases every note and the engine agrees with a fresh
// instance restored from the same values.

#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>

using namespace ostrilon;

namespace {

// Samples one input may render, so that every run stays short.
constexpr int64_t kFrameBudget = 1 << 12;

enum Operation : int
{
  kAutomate,
  kControllerValue,
  kMidiInput,
  kBlock,
  kPlayStop,
  kJump,
  kTempo,
  kReportTransport,
  kEditorTick,
  kReconfigure,
  kOperationCount,
};

int ConsumeIndex(FuzzedDataProvider& data)
{
  // Mostly the parameters of two lanes, so that changes meet on one lane and
  // its couplings; now and then any parameter, or any index at all.
  switch (data.ConsumeIntegralInRange(0, 15))
  {
  case 0: return data.ConsumeIntegral<int32_t>();
  case 1:
  case 2: return data.ConsumeIntegralInRange(0, kParamCount - 1);
  case 3: return data.ConsumeBool() ? kLinkGroup : kOutputLane;
  default:
  {
    const int lane = data.ConsumeIntegralInRange(0, 1);
    const int kind = data.ConsumeIntegralInRange(0, kLaneStride + kLaneBlockCount - 1);
    return kind < kLaneStride ? LaneParam(lane, static_cast<LaneSetting>(kind))
                              : kSoloStart + (kind - kLaneStride) * kParamLaneCount + lane;
  }
  }
}

double ConsumeNormalisedValue(FuzzedDataProvider& data, HeadlessHost& host, int index)
{
  // Either a normalised value as such, or a plain one the host converts first.
  if (data.ConsumeBool())
    return host.Controller().plainParamToNormalized(static_cast<vst3::ParamID>(index), fuzz::ConsumeAnyDouble(data));
  return fuzz::ConsumeAnyDouble(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider data(bytes, size);
  // Small blocks and dense steps to begin with keep a run cheap and sounding;
  // the input may set up anything else.
  std::unique_ptr<HeadlessHost> host = fuzz::CreatePlayingPlugin();
  VaskorOstrilon& plugin = fuzz::PluginOf(*host);
  int64_t frames = 0;

  while (data.remaining_bytes() > 0 && frames < kFrameBudget)
  {
    switch (data.ConsumeIntegralInRange(0, kOperationCount - 1))
    {
    case kAutomate:
    {
      const int index = ConsumeIndex(data);
      const double value = ConsumeNormalisedValue(data, *host, index);
      host->SetParameterNormalized(index, value, data.ConsumeIntegral<int32_t>());
      break;
    }
    case kControllerValue:
    {
      const int index = ConsumeIndex(data);
      host->Controller().setParamNormalized(static_cast<vst3::ParamID>(index), ConsumeNormalisedValue(data, *host, index));
      fuzz::Expect(fuzz::ParameterBreaches(plugin), "after a value from the edit controller");
      break;
    }
    case kMidiInput:
    {
      const int32_t offset = data.ConsumeIntegral<int32_t>();
      const uint8_t status = data.ConsumeIntegral<uint8_t>();
      const uint8_t data1 = data.ConsumeIntegral<uint8_t>();
      host->SendMidi(offset, status, data1, data.ConsumeIntegral<uint8_t>());
      break;
    }
    case kBlock:
    {
      const int length = data.ConsumeIntegralInRange(0, std::max(host->BlockSize(), 0));
      host->ProcessBlock(length);
      frames += length;
      fuzz::Expect(fuzz::ParameterBreaches(plugin), "after a block");
      fuzz::Expect(host->Ledger().Violations(), "after a block");
      fuzz::ExpectLedgerMatchesSoundingNotes(*host, "after a block");
      fuzz::Expect(host->LastBlockSilent(), "the audio output carried a signal");
      fuzz::Expect(host->RefusedEvents() == 0, "the host's event list overflowed");
      break;
    }
    case kPlayStop: host->SetPlaying(!host->Playing()); break;
    case kJump: host->SetPosition(fuzz::ConsumeAnyDouble(data)); break;
    case kTempo: host->SetTempo(fuzz::ConsumeAnyDouble(data)); break;
    case kReportTransport:
      host->ReportTempo(data.ConsumeBool());
      host->ReportPosition(data.ConsumeBool());
      break;
    case kEditorTick:
      host->AdvanceUiTime(data.ConsumeIntegralInRange(1, 200));
      fuzz::Expect(fuzz::ParameterBreaches(plugin), "after an editor timer tick");
      break;
    case kReconfigure:
    {
      static constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 22050.0, 1.0, 0.5};
      const double rate = data.ConsumeBool() ? data.PickValueInArray(kRates) : fuzz::ConsumeAnyDouble(data);
      const int blockSize = data.ConsumeBool() ? data.ConsumeIntegralInRange(1, 4096) : data.ConsumeIntegral<int32_t>();
      // A host may set up anything; it only plays the blocks it set up.
      if (blockSize <= 4096)
        host->Reconfigure(rate, blockSize);
      break;
    }
    default: break;
    }
  }

  // Restored value by value: the state document's own target checks that a
  // restore through it holds the same.
  fuzz::ExpectSettledInstance(*host, "at the end of the input", false, test::RestoreBy::kValueByValue);
  return 0;
}
