#pragma once

#include "framework/host_stream.h"
#include "framework/midi_message.h"

#include <cstdint>
#include <cstring>

namespace ostrilon {

// The VST 3 shapes the host talks to: result codes, the reference-counted
// interface root, the component, processor and edit-controller interfaces, and
// the records that cross them. Interfaces are identified by their names.

using tresult = int32_t;

enum : tresult
{
  kResultOk = 0,
  kResultTrue = 0,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
  kNoInterface = 7,
};

inline constexpr char kFUnknownIid[] = "FUnknown";
inline constexpr char kIComponentIid[] = "IComponent";
inline constexpr char kIAudioProcessorIid[] = "IAudioProcessor";
inline constexpr char kIEditControllerIid[] = "IEditController";

inline bool SameIid(const char* a, const char* b)
{
  return a && b && std::strcmp(a, b) == 0;
}

class FUnknown
{
public:
  // On success *obj holds the interface with one reference added.
  virtual tresult QueryInterface(const char* iid, void** obj) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~FUnknown() = default;
};

enum MediaType : int32_t
{
  kAudio = 0,
  kEvent = 1,
};

enum BusDirection : int32_t
{
  kInput = 0,
  kOutput = 1,
};

struct BusInfo
{
  MediaType mMediaType = kAudio;
  BusDirection mDirection = kInput;
  int32_t mChannelCount = 0;
  char mName[128] = {};
};

// The host's side of parameter edits made inside the plug-in (its editor).
class IComponentHandler
{
public:
  virtual tresult BeginEdit(int32_t id) = 0;
  virtual tresult PerformEdit(int32_t id, double normalizedValue) = 0;
  virtual tresult EndEdit(int32_t id) = 0;

protected:
  ~IComponentHandler() = default;
};

class IComponent : public FUnknown
{
public:
  // The host hands over its name; the framework identifies the host from it.
  virtual tresult Initialize(const char* hostName) = 0;
  virtual tresult Terminate() = 0;
  virtual int32_t GetBusCount(MediaType type, BusDirection direction) = 0;
  virtual tresult GetBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info) = 0;
  virtual tresult SetActive(bool state) = 0;
  // The host saves the component's state into its stream, or restores it from
  // the stream's current position.
  virtual tresult GetState(HostStream& state) = 0;
  virtual tresult SetState(HostStream& state) = 0;

protected:
  ~IComponent() = default;
};

struct ProcessSetup
{
  double mSampleRate = 0.0;
  int32_t mMaxSamplesPerBlock = 0;
};

struct ProcessContext
{
  enum StatesAndFlags : uint32_t
  {
    kPlaying = 1 << 1,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
  };

  uint32_t mState = 0;
  double mTempo = 0.0;
  double mProjectTimeMusic = 0.0;
  int64_t mProjectTimeSamples = 0;
};

// One point of a parameter's automation within a block.
struct ParamValuePoint
{
  int32_t mSampleOffset = 0;
  double mValue = 0.0; // normalised
};

struct ParamValueQueue
{
  int32_t mId = 0;
  const ParamValuePoint* mPoints = nullptr;
  int32_t mPointCount = 0;
};

// A host-owned list of output events with a fixed capacity; a full list refuses more.
class MidiEventList
{
public:
  MidiEventList(MidiMessage* storage, int32_t capacity) : mEvents(storage), mCapacity(capacity) {}

  tresult AddEvent(const MidiMessage& event)
  {
    if (mCount >= mCapacity)
    {
      ++mRefused;
      return kResultFalse;
    }
    mEvents[mCount++] = event;
    return kResultOk;
  }

  int32_t GetEventCount() const { return mCount; }
  const MidiMessage& GetEvent(int32_t index) const { return mEvents[index]; }
  int32_t RefusedCount() const { return mRefused; }
  void Clear() { mCount = 0; mRefused = 0; }

private:
  MidiMessage* mEvents;
  int32_t mCapacity;
  int32_t mCount = 0;
  int32_t mRefused = 0;
};

struct ProcessData
{
  int32_t mNumSamples = 0;
  int32_t mNumOutputChannels = 0;
  double** mOutputs = nullptr;
  const ProcessContext* mContext = nullptr;
  const ParamValueQueue* mParamChanges = nullptr;
  int32_t mParamChangeCount = 0;
  const MidiMessage* mInputEvents = nullptr;
  int32_t mInputEventCount = 0;
  MidiEventList* mOutputEvents = nullptr;
};

class IAudioProcessor : public FUnknown
{
public:
  virtual tresult SetupProcessing(const ProcessSetup& setup) = 0;
  virtual tresult SetProcessing(bool state) = 0;
  virtual tresult Process(ProcessData& data) = 0;

protected:
  ~IAudioProcessor() = default;
};

struct ParameterInfo
{
  enum ParameterFlags : int32_t
  {
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsList = 1 << 3,
  };

  int32_t mId = 0;
  char mTitle[128] = {};
  char mUnits[128] = {};
  int32_t mStepCount = 0;
  double mDefaultNormalizedValue = 0.0;
  int32_t mFlags = 0;
};

class IEditController : public FUnknown
{
public:
  virtual int32_t GetParameterCount() = 0;
  virtual tresult GetParameterInfo(int32_t index, ParameterInfo& info) = 0;
  virtual double GetParamNormalized(int32_t id) = 0;
  virtual tresult SetParamNormalized(int32_t id, double value) = 0;
  virtual double NormalizedParamToPlain(int32_t id, double normalized) = 0;
  virtual double PlainParamToNormalized(int32_t id, double plain) = 0;
  virtual tresult SetComponentHandler(IComponentHandler* handler) = 0;
  // After restoring the component, the host hands the controller the same state.
  virtual tresult SetComponentState(HostStream& state) = 0;

protected:
  ~IEditController() = default;
};

} // namespace ostrilon
