#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "host/hosting/aax_module.h"
#include "host/hosting/note_ledger.h"
#include "host/hosting/timed_midi.h"
#include "host/hosting/transport_clock.h"
#include "host/hosting/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// Plays an AAX host for one instance of a registered module: creates the
// instance through the effect's create procedure, initialises it with the
// host's controller, builds its render context from the fields the component
// described (audio, buffer length, MIDI and transport nodes, the data port the
// instance posts itself into), and calls the component's render procedure once
// per block. Parameter changes reach the instance before the block they are
// meant for, MIDI input travels in the input node, output MIDI is collected at
// absolute sample times (checked by a note ledger) and the audio output of the
// last block is kept.
//
// The thread that calls the host is its main (UI) thread. The periodic
// wake-ups come as an AAX host makes them: the GUI's on the main thread, the
// instance's on a thread of the host's own, both at an irregular period.
class AaxHeadlessHost final : private AAX_IController
{
public:
  // The native view kind the host's view containers carry on this platform.
  static constexpr int32_t kNativeViewType =
#if defined(__APPLE__)
    AAX_eViewContainer_Type_NSView;
#else
    AAX_eViewContainer_Type_HWND;
#endif

  struct Options
  {
    double mSampleRate = 48000.0;
    int mBlockSize = 512;
    int mVoicesPerNote = 1;
    // Output MIDI the host takes per block before it refuses more.
    int mOutputCapacity = 16384;
    // The gaps between two wake-ups, in milliseconds of the host's UI time,
    // taken in turn: roughly AAX_IEffectParameters::kTimerWakeupPeriodMs, but
    // never regular, and now and then late.
    std::vector<int> mWakeUpGapsMs = {30, 24, 37, 30, 18, 45, 30, 26, 90, 12};
  };

  // Null with a reason when the instance cannot be created or initialised.
  static std::unique_ptr<AaxHeadlessHost> Create(const AaxRegisteredPlugin& plugin, const Options& options,
                                                 std::string* error = nullptr);
  ~AaxHeadlessHost();

  AaxHeadlessHost(const AaxHeadlessHost&) = delete;
  AaxHeadlessHost& operator=(const AaxHeadlessHost&) = delete;

  // Transport, as the VST 3 headless host runs it.
  void SetTempo(double bpm) { mTransport.SetTempo(bpm, mSampleTime); }
  void SetPlaying(bool playing) { mTransport.SetPlaying(playing, mSampleTime); }
  void SetPosition(double quarterNotes) { mTransport.SetPosition(quarterNotes, mSampleTime); }
  double Position() const { return mTransport.Position(mSampleTime); }
  int64_t SampleTime() const { return mSampleTime; }

  // Parameters by name and value, delivered before the next block.
  int FindParameter(std::string_view name);
  void SetParameterNormalized(int index, double normalized);
  void SetParameterPlain(int index, double plain);
  double ParameterNormalized(int index);

  // MIDI input for the next block.
  void SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2);

  // One block of frames samples (the block size when negative or larger).
  void ProcessBlock(int frames = -1);
  void Run(int64_t samples);

  // The host's UI time moves on by elapsedMs. At each moment a wake-up falls
  // due (by the gaps of the options) the instance's wake-up is handed to the
  // host's wake-up thread and the GUI's, while there is one, is made on this
  // thread; the two run side by side. Returns when the wake-up thread has made
  // its calls too, with the number of wake-ups.
  int AdvanceUiTime(int elapsedMs);
  // The host's UI time in milliseconds: 0 at creation, the moment of the
  // wake-up while one is made.
  int64_t UiTimeMs() const { return mUiTimeMs; }
  // The host's controller of the instance, as a GUI's Initialize receives it.
  AAX_IACFUnknown& ControllerReference() { return *static_cast<AAX_IController*>(this); }

  // The instance's editor, driven as an AAX host drives it on its main thread.
  // CreateGui makes the GUI with the effect's GUI procedure and initialises it
  // with the host's controller of the instance (AAX_ERROR_NULL_OBJECT when the
  // module made none).
  AAX_Result CreateGui();
  // The host's view container around window (of the given kind) handed to the
  // GUI: the editor opens in it. A null window is a container without one.
  AAX_Result ShowGui(void* window, int32_t type = kNativeViewType);
  // The container taken away: the editor closes.
  AAX_Result HideGui();
  // The host lets go of the GUI: uninitialised first, or, as a careless host
  // does, released while its container is still in place.
  void ReleaseGui(bool uninitializeFirst = true);
  // The GUI's view size; nothing when it answered with a failure.
  std::optional<AAX_Point> GuiViewSize() const;
  AAX_IEffectGUI* Gui() { return mGui; }
  // Every size the editor asked the container for, in order.
  const std::vector<AAX_Point>& ViewSizeRequests() const;

  // The host lets go of the instance itself (uninitialised and released) while
  // a GUI may still hold it. Nothing else may be asked of the instance then.
  void ReleaseInstance();

  // The instance's one state chunk, and a restore from one. Empty or false on failure.
  std::vector<uint8_t> SaveChunk();
  bool RestoreChunk(const std::vector<uint8_t>& chunk);

  const std::vector<TimedMidi>& Output() const { return mOutput; }
  void ClearOutput() { mOutput.clear(); }
  const NoteLedger& Ledger() const { return mLedger; }
  int64_t RefusedEvents() const { return mRefusedEvents; }
  // Every output channel's samples of the last block.
  const std::vector<std::vector<float>>& LastBlockAudio() const { return mOutputAudio; }

  AAX_IEffectParameters& Parameters() { return *mParameters; }
  double SampleRate() const { return mOptions.mSampleRate; }
  int BlockSize() const { return mOptions.mBlockSize; }

private:
  class MidiNode;
  class Transport;
  class ViewContainer;

  AaxHeadlessHost(const AaxRegisteredPlugin& plugin, const Options& options);
  bool SetUp(std::string* error);

  // The controller's interface query answers itself and the instance's
  // effect parameters; its references are counted, the host owns it.
  AAX_Result QueryInterface(uint32_t id, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  AAX_Result GetSampleRate(float* sampleRate) const override;
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) override;

  const AaxRegisteredPlugin& mPlugin;
  Options mOptions;
  AAX_IEffectParameters* mParameters = nullptr;
  TransportClock mTransport;
  int64_t mSampleTime = 0;

  std::unique_ptr<Transport> mHostTransport;
  std::unique_ptr<MidiNode> mInputNode;
  std::unique_ptr<MidiNode> mOutputNode;
  std::unique_ptr<MidiNode> mTransportNode;
  std::unique_ptr<MidiNode> mSilentNode;

  // The render context: one pointer per field, and what the pointers point at.
  std::vector<void*> mContext;
  std::vector<std::vector<uint8_t>> mPackets; // by field
  std::vector<std::vector<float>> mInputAudio;
  std::vector<std::vector<float>> mOutputAudio;
  std::vector<std::vector<float>> mScratchAudio;
  std::vector<float*> mInputPointers;
  std::vector<float*> mOutputPointers;
  std::vector<float*> mScratchPointers;
  int32_t mNumSamples = 0;
  int64_t mUiTimeMs = 0;
  int64_t mNextWakeUpMs = 0;
  size_t mNextGap = 0;
  std::atomic<uint32_t> mControllerReferences{0};

  std::vector<std::pair<int, double>> mPendingParameters;
  std::vector<AAX_CMidiPacket> mPendingMidi;

  std::vector<TimedMidi> mOutput;
  NoteLedger mLedger;
  int64_t mRefusedEvents = 0;

  AAX_IEffectGUI* mGui = nullptr;
  std::unique_ptr<ViewContainer> mContainer;
  bool mContainerShown = false;

  // Last: it ends before anything its calls reach goes.
  WorkerThread mWakeUpThread;
};

} // namespace ostrilon
