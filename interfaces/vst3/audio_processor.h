/*
 * Fixes the memory layout and the virtual call order through which a host and a VST 3 plug-in
 * exchange blocks of audio. The host settles bus arrangements and a ProcessSetup first, then
 * switches processing on and passes one ProcessData to each process call. That record holds only
 * counts and pointers; the samples, parameter changes, events and time context lie elsewhere.
 * Field order, padding and method order are all part of the binary contract, and the assertions
 * check the record layouts at compile time.
 */
#pragma once

#include "interfaces/vst3/events.h"
#include "interfaces/vst3/parameter_changes.h"
#include "interfaces/vst3/process_context.h"

#include <cstddef>

// The audio processor: bus arrangements, processing set-up and the block call.

namespace ostrilon::vst3 {

enum ProcessModes : int32_t
{
  kRealtime = 0,
  kPrefetch = 1,
  kOffline = 2,
};

enum SymbolicSampleSizes : int32_t
{
  kSample32 = 0,
  kSample64 = 1,
};

inline constexpr uint32_t kNoTail = 0;
inline constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = 1ull << 19;
inline constexpr SpeakerArrangement kStereo = 0x3;
} // namespace SpeakerArr

// Each speaker is one bit, and each pass clears the lowest set bit: kStereo goes 0x3, 0x2, 0 and
// counts 2, kMono counts 1, and kEmpty skips the loop and counts 0.
inline int32_t ChannelCountOf(SpeakerArrangement arrangement)
{
  int32_t count = 0;
  for (; arrangement != 0; arrangement &= arrangement - 1)
    ++count;
  return count;
}

#pragma pack(push, 16)

struct ProcessSetup
{
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers
{
  int32_t numChannels;
  uint64_t silenceFlags;
  // Both members share one pointer slot; symbolicSampleSize in ProcessData tells which of them to
  // read.
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct ProcessData
{
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t numSamples;
  int32_t numInputs;
  int32_t numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

#pragma pack(pop)

// Three 4-byte integers end at 12, so 4 bytes of padding put the 8-byte sample rate at 16.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
              offsetof(AudioBusBuffers, channelBuffers64) == 16);
// Five 4-byte integers end at 20 and are padded to 24; seven 8-byte pointers then make 80. The
// sizes hold only for 64-bit pointers.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

class IAudioProcessor : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

  // inputs/outputs hold numIns/numOuts arrangements; either may be null when its
  // count is 0.
  virtual tresult OSTRILON_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                        SpeakerArrangement* outputs, int32_t numOuts) = 0;
  virtual tresult OSTRILON_VST3_CALL getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
  virtual tresult OSTRILON_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) = 0;
  virtual uint32_t OSTRILON_VST3_CALL getLatencySamples() = 0;
  virtual tresult OSTRILON_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult OSTRILON_VST3_CALL setProcessing(TBool state) = 0;
  virtual tresult OSTRILON_VST3_CALL process(ProcessData& data) = 0;
  virtual uint32_t OSTRILON_VST3_CALL getTailSamples() = 0;

protected:
  // Protected and not virtual: it adds no slot to the method table, and nobody can delete the
  // object through this interface.
  ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

  // Each flag is a bit of its own, so needs combine with OR: kNeedTempo (64) and
  // kNeedTransportState (1024) give 1088.
  enum Flags : uint32_t
  {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
  };

  virtual uint32_t OSTRILON_VST3_CALL getProcessContextRequirements() = 0;

protected:
  ~IProcessContextRequirements() = default;
};

} // namespace ostrilon::vst3
