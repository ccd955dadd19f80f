#pragma once

#include "framework/midi_message.h"
#include "framework/vst3/all.h"
#include "host/event_list.h"
#include "host/host_application.h"
#include "host/host_object.h"
#include "host/note_ledger.h"
#include "host/parameter_changes.h"
#include "host/timed_midi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// Plays the DAW for one plug-in instance over the VST 3 binary interface:
// creates it through a factory, initialises it with a host context (name and
// run loop), sets up processing, runs a transport whose musical position
// follows the sample count exactly, hands parameter changes and MIDI input to
// each block, collects the output MIDI at absolute sample times (checking it
// with a note ledger), records the edits the plug-in reports, and runs the UI
// thread's run loop, on which the plug-in's timers fire.
class HeadlessHost final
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
    std::function<void(vst3::IAudioProcessor&)> mBeforeInitialize;
  };

  // A value the plug-in reported back in a block's output parameter changes
  // (the value it keeps after correcting one), at its absolute sample time.
  struct ParameterOutput
  {
    int64_t mSample = 0;
    int32_t mId = 0;
    double mValue = 0.0;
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
  static std::unique_ptr<HeadlessHost> Create(vst3::IPluginFactory& factory, const Options& options,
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

  // The UI thread's clock: fires the run loop's timers due within elapsedMs.
  int AdvanceUiTime(int elapsedMs);
  // The host context the plug-in was initialised with (its run loop included).
  HostApplication& Context() { return *mContext; }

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
  // The output parameter changes of every block; the host applies each to
  // the edit controller as it arrives, as a DAW shows what the plug-in reports.
  const std::vector<ParameterOutput>& ParameterOutputs() const { return mParameterOutputs; }
  // How often the plug-in asked the host to restart the component, by flag.
  int Restarts(int32_t flag) const;
  int64_t RefusedEvents() const { return mRefusedEvents; }
  // True when every output channel held only zeros after the last block, and
  // the plug-in said so with the bus's silence flags.
  bool LastBlockSilent() const { return mLastBlockSilent; }
  // What the plug-in's process call answered last.
  vst3::tresult LastProcessResult() const { return mLastProcessResult; }

  vst3::IComponent& Component() { return *mComponent; }
  vst3::IAudioProcessor& Processor() { return *mProcessor; }
  vst3::IEditController& Controller() { return *mController; }
  double SampleRate() const { return mOptions.mSampleRate; }
  int BlockSize() const { return mOptions.mBlockSize; }

private:
  class EditRecorder;

  HeadlessHost(const Options& options, vst3::IComponent* component);
  bool SetUp(std::string* error);
  bool SetUpProcessing();
  void SizeBuffers();
  void Reanchor();

  Options mOptions;
  Owned<HostApplication> mContext;
  Owned<EditRecorder> mHandler;
  Owned<vst3::IComponent> mComponent;
  Owned<vst3::IAudioProcessor> mProcessor;
  Owned<vst3::IEditController> mController;
  bool mInitialized = false;

  double mTempo = 120.0;
  bool mPlaying = false;
  bool mReportTempo = true;
  bool mReportPosition = true;
  double mAnchorPosition = 0.0;
  int64_t mAnchorSample = 0;
  int64_t mSampleTime = 0;

  Owned<ParameterChanges> mParameterChanges;
  Owned<ParameterChanges> mOutputParameterChanges;
  std::vector<ParameterOutput> mParameterOutputs;
  std::vector<int32_t> mRestartFlags;
  Owned<EventList> mInputEvents;
  Owned<EventList> mOutputEvents;

  std::vector<std::vector<float>> mAudio;
  std::vector<float*> mAudioPointers;

  std::vector<TimedMidi> mOutput;
  NoteLedger mLedger;
  std::vector<Edit> mEdits;
  int64_t mRefusedEvents = 0;
  bool mLastBlockSilent = true;
  vst3::tresult mLastProcessResult = vst3::kResultOk;
};

} // namespace ostrilon
