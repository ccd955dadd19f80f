#pragma once

#include "framework/vst3_factory.h"
#include "framework/vst3_interfaces.h"
#include "host/note_ledger.h"
#include "host/timed_midi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// Plays the DAW for one plug-in instance: creates it through a VST 3 factory,
// initialises it with a host name, sets up processing, runs a transport whose
// musical position follows the sample count exactly, hands parameter changes and
// MIDI input to each block, collects the output MIDI at absolute sample times
// (checking it with a note ledger), records the edits the plug-in reports, and
// runs the UI thread's editor timer.
class HeadlessHost final : private IComponentHandler
{
public:
  struct Options
  {
    std::string mHostName = "Headless";
    double mSampleRate = 48000.0;
    int mBlockSize = 512;
    // How many note-ons of one note may sound at once on one channel (see
    // NoteLedger): 1 unless the plug-in's voices may share a channel.
    int mVoicesPerNote = 1;
    // Runs on the new instance before the host initialises it (and so before
    // the host is identified), as a host restoring a saved project does.
    std::function<void(IAudioProcessor&)> mBeforeInitialize;
  };

  struct Edit
  {
    enum Kind
    {
      kBegin,
      kPerform,
      kEnd,
    };
    Kind mKind = kBegin;
    int32_t mId = 0;
    double mValue = 0.0;
  };

  // Creates the factory's first "Audio Module Class" class. Null with a reason
  // in error when the factory has none or creation or set-up fails.
  static std::unique_ptr<HeadlessHost> Create(IPluginFactory& factory, const Options& options,
                                              std::string* error = nullptr);
  ~HeadlessHost();

  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Transport. The position moves only while playing, by tempo / 60 / sample
  // rate quarter notes per sample, counted from the last jump or tempo change.
  void SetTempo(double bpm);
  void SetPlaying(bool playing);
  void SetPosition(double quarterNotes);
  // Leaves tempo or position out of the transport the plug-in sees.
  void ReportTempo(bool report) { mReportTempo = report; }
  void ReportPosition(bool report) { mReportPosition = report; }
  double Position() const;
  double Tempo() const { return mTempo; }
  bool Playing() const { return mPlaying; }
  int64_t SampleTime() const { return mSampleTime; }

  // Parameters, delivered with the next block the way host automation arrives.
  int FindParameter(std::string_view name);
  void SetParameterNormalized(int id, double normalized, int offset = 0);
  void SetParameterPlain(int id, double plain, int offset = 0);
  double ParameterNormalized(int id);

  // MIDI input for the next block.
  void SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2);

  // One block of frames samples (the block size when negative), then the
  // transport moves on. A block with the transport stopped must leave nothing sounding.
  void ProcessBlock(int frames = -1);
  // Blocks of the block size (the last one shorter) until samples have passed.
  void Run(int64_t samples);

  // The host changes its audio set-up: processing stops, the component is
  // deactivated, the new sample rate and block size are set up and processing
  // starts again. The transport keeps its position. False when the plug-in
  // refuses the set-up; the host then keeps its old one.
  bool Reconfigure(double sampleRate, int blockSize);

  // The UI thread's clock: fires the editor timers due within elapsedMs.
  int AdvanceUiTime(int elapsedMs);

  // The project's saved state: the component's state stream as it wrote it.
  // Empty when the plug-in could not save.
  std::vector<uint8_t> SaveState();
  // Hands a saved stream to the component and then to the controller, as a
  // project is reopened. False when the plug-in reports that it could not use it.
  bool RestoreState(const std::vector<uint8_t>& state);

  const std::vector<TimedMidi>& Output() const { return mOutput; }
  void ClearOutput() { mOutput.clear(); }
  const NoteLedger& Ledger() const { return mLedger; }
  const std::vector<Edit>& Edits() const { return mEdits; }
  int64_t RefusedEvents() const { return mRefusedEvents; }
  // True when every output channel held only zeros after the last block.
  bool LastBlockSilent() const { return mLastBlockSilent; }

  IComponent& Component() { return *mComponent; }
  IAudioProcessor& Processor() { return *mProcessor; }
  IEditController& Controller() { return *mController; }
  double SampleRate() const { return mOptions.mSampleRate; }
  int BlockSize() const { return mOptions.mBlockSize; }

private:
  HeadlessHost(const Options& options, IComponent* component, IAudioProcessor* processor,
               IEditController* controller);
  bool SetUp(std::string* error);
  void SizeBuffers();

  tresult BeginEdit(int32_t id) override;
  tresult PerformEdit(int32_t id, double normalizedValue) override;
  tresult EndEdit(int32_t id) override;

  void Reanchor();

  Options mOptions;
  IComponent* mComponent = nullptr;
  IAudioProcessor* mProcessor = nullptr;
  IEditController* mController = nullptr;

  double mTempo = 120.0;
  bool mPlaying = false;
  bool mReportTempo = true;
  bool mReportPosition = true;
  double mAnchorPosition = 0.0;
  int64_t mAnchorSample = 0;
  int64_t mSampleTime = 0;

  std::vector<ParamValuePoint> mPendingPoints;
  std::vector<int32_t> mPendingIds;
  std::vector<MidiMessage> mPendingMidi;

  std::vector<std::vector<double>> mAudio;
  std::vector<double*> mAudioPointers;
  std::vector<MidiMessage> mEventStorage;
  std::vector<ParamValueQueue> mQueues;

  std::vector<TimedMidi> mOutput;
  NoteLedger mLedger;
  std::vector<Edit> mEdits;
  int64_t mRefusedEvents = 0;
  bool mLastBlockSilent = true;
};

} // namespace ostrilon
