#pragma once

#include "framework/core/editor_timer.h"
#include "framework/core/host_id.h"
#include "framework/core/iplug_preset.h"
#include "framework/core/param_change_source.h"
#include "framework/core/plugin_config.h"
#include "framework/core/spsc_queue.h"
#include "bridge/web_view_editor_delegate.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrilon {

class ByteBuffer;

// What every format wrapper shares: the configuration, the parameter-change
// entry and the edits made in the editor, the host's identity, the state
// hooks and the 50 ms editor timer with the queues that carry MIDI between the
// audio thread and the editor.
class IPlugAPIBase : public WebViewEditorDelegate
{
public:
  static constexpr int kEditorTimerPeriodMs = 50;

  explicit IPlugAPIBase(const PluginConfig& config);
  ~IPlugAPIBase() override;

  const PluginConfig& GetConfig() const { return mConfig; }
  HostId GetHost() const { return mHost; }
  const std::string& GetHostName() const { return mHostName; }

  // The parameter-change entry: every change the framework delivers passes here
  // and reaches the plug-in as HandleParameterChange(index).
  void OnParameterChange(int index, ParamChangeSource source, int sampleOffset);
  // For every parameter in index order: the parameter-change entry, then MarkParameterForEditor.
  void BroadcastParameterReset(ParamChangeSource source);

  // An edit made in the editor: the value with the parameter's shape, step and
  // limits, the parameter-change entry, the host's perform edit with the value
  // the plug-in kept (so the gesture records what plays), then the mark for the
  // editor; the host learns of other parameters the edit corrected. A value
  // that is not finite or an unknown index changes nothing.
  void SetParameterFromEditor(int index, double normalized) override;
  void BeginParameterEdit(int index) override;
  void EndParameterEdit(int index) override;
  // MIDI from the editor for the processor (32 places; a message that finds
  // the queue full is dropped). The processor takes it at its next block.
  void QueueMidiFromEditor(const MidiMessage& message) override;

  // One tick of the editor timer (UI thread): passes the MIDI queued by the
  // audio thread to the editor, then runs the plug-in's UI pump, whose
  // comparison with the values last sent brings every changed value to the
  // page, the audio thread's as well (in every format; a value sent from a
  // queue too would reach the page twice). Nothing thrown escapes into the
  // platform's timer.
  void EditorTimerTick();
  EditorTimer& GetEditorTimer() { return mEditorTimer; }

  // Plug-in hooks; the framework's own versions do nothing.
  virtual void HandleParameterChange(int index) { (void)index; }
  virtual void HandleHostLookup() {}
  virtual void RunUiPump() {}
  // Appends the plug-in's state; a plug-in without state of its own appends nothing.
  virtual bool WriteStateChunk(ByteBuffer& chunk) { (void)chunk; return false; }
  // Restores from the state at startPos; returns the position behind what was read.
  virtual int ReadStateChunk(const ByteBuffer& chunk, int startPos) { (void)chunk; return startPos; }
  // Where the state at startPos ends, as ReadStateChunk would return it, with
  // nothing restored: a wrapper checks its own framing behind the state first.
  virtual int StateChunkEnd(const ByteBuffer& chunk, int startPos) const { (void)chunk; return startPos; }

  // The framework's preset slots (as many as the configuration asks for).
  // Fills up to count slots that are still empty, first to last, each with the
  // current state (WriteStateChunk) under name, or "Empty" when name is null.
  void StoreStateInFreePreset(const char* name, int count);
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  // A copy of a slot; an empty slot for an index outside the slots.
  IPreset GetPreset(int index) const;

protected:
  // A plug-in's state restore reports that the state it was handed could not
  // be used; the format wrapper then tells the host that the restore failed.
  void ReportUnusableState() { mUnusableState = true; }
  // Clears the report before a restore; true afterwards when one was made.
  void ClearUnusableState() { mUnusableState = false; }
  bool StateWasUnusable() const { return mUnusableState; }

  // The plug-in changed a parameter's value itself because it cannot keep the
  // value it was given (any thread, lock-free). The host is told what the
  // plug-in keeps: within the block that caused it on the audio thread, else
  // by InformHostOfCorrections.
  void ReportCorrectedParameter(int index);
  // Takes the corrections reported so far, calling each(index) in index order.
  template <typename Each>
  void TakeCorrectedParameters(Each&& each)
  {
    for (size_t word = 0; word < mCorrectedWords; ++word)
    {
      uint64_t bits = mCorrected[word].exchange(0);
      while (bits != 0)
      {
        const int bit = std::countr_zero(bits);
        bits &= bits - 1;
        each(static_cast<int>(word * 64) + bit);
      }
    }
  }
  // UI thread: tells the host the values of the corrections reported so far.
  virtual void InformHostOfCorrections() { TakeCorrectedParameters([](int) {}); }

  // Identifies the host by name, then runs HandleHostLookup.
  void SetHost(const char* hostName);

  bool EditorHostIsReaper() const override { return mHost == kHostReaper; }

  // Host notification of edits; the format wrapper passes them to its host.
  virtual void InformHostOfBeginEdit(int index) { (void)index; }
  virtual void InformHostOfParamChange(int index, double normalized) { (void)index; (void)normalized; }
  virtual void InformHostOfEndEdit(int index) { (void)index; }

  // The editor timer starts when the plug-in object is complete and stops
  // before its teardown begins.
  void StartEditorTimer() { mEditorTimer.Start(); }
  void StopEditorTimer() { mEditorTimer.Stop(); }

  // Filled on the audio thread, drained by EditorTimerTick.
  SpscQueue<MidiMessage> mMidiToEditor{1024};
  // Filled on the UI thread, drained by the processor at the start of a block.
  SpscQueue<MidiMessage> mMidiFromEditor{32};

private:
  PluginConfig mConfig;
  HostId mHost = kHostUninit;
  std::string mHostName;
  EditorTimer mEditorTimer;
  mutable std::mutex mPresetsMutex;
  std::vector<IPreset> mPresets;
  bool mUnusableState = false;
  // One bit per parameter: corrected, and the host not told yet.
  size_t mCorrectedWords = 0;
  std::unique_ptr<std::atomic<uint64_t>[]> mCorrected;
};

} // namespace ostrilon
