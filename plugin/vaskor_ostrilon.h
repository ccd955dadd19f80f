#pragma once

#include "engine/euclidean_sequencer.h"
#include "engine/lfo.h"
#include "framework/instance_info.h"
#include "framework/iplug_format.h"
#include "framework/realtime.h"
#include "plugin/audio_output_fill.h"
#include "plugin/link_group_node.h"
#include "plugin/link_group_store.h"
#include "plugin/parameter_ids.h"
#include "plugin/parameter_values.h"
#include "plugin/sounding_note_table.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrilon {

// High 32 bits: the learn generation; low 32 bits: 0 idle, 1..16 armed for lane
// (value − 1), 17 and up a learned note (value − 17 = note + lane × 128).
using MidiLearnWord = std::atomic<uint64_t>;
// Bits 0 to 15: the lanes in Note mode.
using NoteModeMask = std::atomic<uint32_t>;

// The plug-in: one object per instance the host creates. Owns the sequencer
// engine and the 16 lane LFOs, turns parameter changes into engine settings,
// renders the lanes' MIDI in time with the host's transport, and shares its
// per-lane values with the other members of its link group.
class VaskorOstrilon final : public IPlug, public LinkGroupMember
{
public:
  explicit VaskorOstrilon(const InstanceInfo& info);
  ~VaskorOstrilon() override;

  // Parameter changes (any thread that delivers one).
  void HandleParameterChange(int index) override;
  void ApplyParamToEngine(int index) override;
  void SetLaneNoteModeBit(int lane, bool inNoteMode);

  // Host identification: in Ableton Live the instance enters the link
  // registry and may be given a link group and output lane.
  void HandleHostLookup() override;
  // The UI thread's pass every editor timer tick; the link-group exchange runs first.
  void RunUiPump() override;

  // Editor marks.
  void MarkParameterForEditor(int index, ParamChangeSource source) override;

  // The editor's open state (UI thread). The editor counts as open from the
  // page's parameter snapshot until the editor goes away or a new document loads.
  void HandleEditorOpened() override;
  void HandleEditorClosed() override;
  void CloseEditor() override;
  // The start-up messages: product information, parameter table, MIDI-learn status.
  void SendEditorInit();
  // The editor-init function: makes the editor document the page.
  void LoadEditorDocument();

  // Requests from the editor, and the host context from the VST 3 view.
  bool HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data) override;
  // MIDI learn: arming waits for a note for the lane (Note mode only);
  // cancelling returns to idle. Each gives the learn word a new generation.
  bool ArmMidiLearn(uint32_t lane);
  void CancelMidiLearn();

  // Processing (audio thread, except ResetProcessing).
  void RenderBlock(double** inputs, double** outputs, int frames) OSTRILON_NONBLOCKING override;
  void HandleMidiInput(const MidiMessage& message) OSTRILON_NONBLOCKING override;
  void ResetProcessing() override;
  // The deliverable's signal on the audio outputs instead of silence (the AAX
  // deliverable's noise floor). Before processing starts.
  void SetAudioOutputFill(std::unique_ptr<AudioOutputFill> fill) noexcept { mAudioOutputFill = std::move(fill); }

  // The host's saved state: every parameter's plain value by name (the host's
  // or the framework's thread). A restore that cannot use its state changes no
  // parameter at all.
  bool WriteStateChunk(ByteBuffer& chunk) override;
  int ReadStateChunk(const ByteBuffer& chunk, int startPos) override;
  int StateChunkEnd(const ByteBuffer& chunk, int startPos) const override;

  // The editor's preferences file; also fixes and creates the Presets folder
  // (UI thread).
  void LoadPreferences();
  void SavePreferences();

  // The user's presets (UI thread). Save and load replace name by its cleaned
  // form once it is known to be valid and the Presets folder is known; both
  // report success. A load that fails changes nothing.
  std::vector<std::string> ListPresets();
  bool SavePreset(std::string& name);
  bool LoadPreset(std::string& name);

  // Members, in declaration order. Public so that the parts of the plug-in that
  // live in their own files, and the tests that play host, can reach them.
  MidiLearnWord mMidiLearn{0};
  // Wraps at 2^32, as the generation half of the word does.
  std::atomic<uint32_t> mLearnGeneration{0};
  NoteModeMask mNoteModeMask{0xFFFF};
  // mLinkSnapshot, mLinkSlot and mLinkReattach: see LinkGroupMember.
  std::atomic<int32_t> mOutputLane{0};
  int32_t mLastOutputLane = 0;
  SoundingNoteTable mSoundingNotes;
  LinkGroupNode mLinkNode;
  std::atomic<bool> mStateRestored{false};
  std::atomic<int32_t> mDark{2};
  std::atomic<bool> mTooltips{true};
  std::atomic<bool> mPrefsDirty{false};
  std::atomic<bool> mEditorOpen{false};
  std::atomic<bool> mResendEditorInit{false};
  std::atomic<bool> mPresetsDirty{false};
  std::atomic<int32_t> mPendingPresetOp{0};
  std::mutex mInstanceMutex;
  std::string mPendingPresetName;
  std::string mSelectedPreset;
  std::string mPresetsFolder;
  int32_t mLearnRequest = 0;
  uint64_t mLastSentLearnWord = 0;
  std::array<double, kParamCount> mLastSentValues{};
  std::array<std::atomic<bool>, kParamCount> mParamDirty{};
  EuclideanSequencer mEngine;
  std::array<LFO, kLaneCount> mLfo;
  std::array<std::atomic<double>, kLaneCount> mLfoAmount{};
  std::atomic<double> mHostTempo{120.0};
  std::atomic<bool> mHostRunning{false};
  // Null: the audio outputs carry silence.
  std::unique_ptr<AudioOutputFill> mAudioOutputFill;

protected:
  // The parameters as the link-group exchange sees them.
  double LinkedValue(int index) const override;
  double ConstrainLinkedValue(int index, double plain) const override;
  double LinkedValueToNormalised(int index, double plain) const override;
  double LinkedValueFromNormalised(int index, double normalised) const override;
  bool ReplaceLinkedValue(int index, double expected, double desired) override;
  void MirrorLinkedValue(int index, double normalised) override;
  double LinkGroupValue() const override;
  double OutputLaneValue() const override;
  std::atomic<int32_t>& LinkWord() override;

private:
  ParameterNames NamesOfParameters() const;

  // UI pump steps and the editor messages they send.
  bool RunPendingPresetOperation();
  void ApplyLearnedNote(bool& learned, int& learnedLane, int& learnedNote);
  void SendChangedParameterValues();
  void SendPresetList();
  void SendSequencerStatus();
  bool HandlePresetRequest(int messageTag, int dataSize, const void* data);
  bool HandleJsonRequest(int messageTag, int dataSize, const void* data);
  void ApplyRestoredState(const std::vector<ParamAssignment>& values);
  void ApplyPresetValues(const std::vector<ParamAssignment>& values);

  // A parameter's value set in place with its own constraint; when that
  // changes it, the framework tells the host the value kept.
  void CorrectParameter(int index, double value);
  double ParamValue(int index) const { return GetParam(index)->Value(); }

  // The sequencer message's text, kept between pump passes so that its
  // storage is reused.
  std::string mSequencerText;

  // Block rendering steps.
  void ReleaseOutputLane(int32_t outputLane) OSTRILON_NONBLOCKING;
  void RenderSamples(int32_t from, int32_t to, bool hasClock, int32_t outputLane) OSTRILON_NONBLOCKING;
  void DrainLane(int lane, bool forward) OSTRILON_NONBLOCKING;
  void SoundingNoteFilter(int lane, const MidiMessage& message) OSTRILON_NONBLOCKING;
};

static_assert(kParamLaneCount == kLaneCount, "the parameter table names one set of parameters per engine lane");

} // namespace ostrilon
