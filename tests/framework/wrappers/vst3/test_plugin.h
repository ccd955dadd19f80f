/*
 * Lets tests check what the framework calls on a plug-in and in which order, by having the
 * overridden hooks append a short text to one shared list. Hooks that call Fail do so before
 * anything else, so a hook made to throw leaves no entry. The two state hooks can throw too but
 * record nothing.
 */
#pragma once

#include "framework/core/byte_buffer.h"
#include "framework/wrappers/vst3/iplug_vst3.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ostrilon {

// A small plug-in on the framework that records what the framework calls.
class RecordingPlugin final : public IPlugVST3
{
public:
  static PluginConfig Config()
  {
    PluginConfig config;
    // Must match the parameters the constructor defines, indices 0 to 2.
    config.mParamCount = 3;
    config.mChannelIO = "0-2";
    config.mMidiIn = true;
    config.mMidiOut = true;
    config.mHasEditor = true;
    config.mEditorWidth = 400;
    config.mEditorHeight = 300;
    config.mMinEditorWidth = 200;
    config.mMaxEditorWidth = 800;
    config.mMinEditorHeight = 150;
    config.mMaxEditorHeight = 600;
    return config;
  }

  RecordingPlugin() : IPlugVST3(InstanceInfo{}, Config())
  {
    ++sAlive;
    GetParam(0)->DefineIntParameter("Count", 4, 0, 10);
    GetParam(1)->DefineDoubleParameter("Level", 0.5, 0.0, 1.0, 0.01);
    GetParam(2)->DefineBoolParameter("Switch", false);
    StartEditorTimer();
  }

  ~RecordingPlugin() override
  {
    // Stops the timer before the members of this class, mCalls among them, are destroyed.
    StopEditorTimer();
    --sAlive;
  }

  void* OpenEditor(void* parent) override
  {
    // Recorded before the outcome is chosen, so a failed open leaves an entry too.
    mCalls.push_back("open editor");
    return mOpenEditorFails ? nullptr : IPlugVST3::OpenEditor(parent);
  }
  void CloseEditor() override
  {
    mCalls.push_back("close editor");
    IPlugVST3::CloseEditor();
  }

  void HandleParameterChange(int index) override
  {
    Fail("change");
    mCalls.push_back("change " + std::to_string(index));
  }
  void MarkParameterForEditor(int index, ParamChangeSource source) override
  {
    mCalls.push_back("mark " + std::to_string(index) + " " + std::to_string(source));
  }
  void HandleHostLookup() override
  {
    Fail("lookup");
    mCalls.push_back("lookup " + std::to_string(GetHost()));
  }
  void RunUiPump() override { mCalls.push_back("pump"); }
  void PostParameterValue(int index, double value, bool normalized) override
  {
    // std::to_string gives a double six decimals: index 1 with a normalized 0.5 is recorded as
    // "post 1 0.500000 n".
    mCalls.push_back("post " + std::to_string(index) + " " + std::to_string(value) + (normalized ? " n" : " p"));
  }
  void PostMidiMessage(const MidiMessage& message) override
  {
    mCalls.push_back("post midi " + std::to_string(message.mData1));
  }
  void HandleMidiInput(const MidiMessage& message) override
  {
    mCalls.push_back("midi " + std::to_string(message.mData1));
  }
  void ResetProcessing() override
  {
    Fail("reset");
    mCalls.push_back("reset");
  }
  bool WriteStateChunk(ByteBuffer& chunk) override
  {
    Fail("write");
    return chunk.AppendInt32(0);
  }
  int ReadStateChunk(const ByteBuffer& chunk, int startPos) override
  {
    Fail("read");
    (void)chunk;
    // Steps over the one 32-bit word that WriteStateChunk appends: a start of 8 gives 12.
    return startPos + 4;
  }
  void RenderBlock(double** inputs, double** outputs, int frames) override
  {
    (void)inputs;
    Fail("render");
    mCalls.push_back("render " + std::to_string(frames) + " tempo " + std::to_string(GetTransport().mTempo) +
                     " position " + std::to_string(GetTransport().mMusicalPosition));
    // Writes the first sample of each connected output and leaves the others as they were, so
    // frames must be at least 1.
    for (int channel = 0; channel < ConnectedOutputCount(); ++channel)
      outputs[channel][0] = 0.0;
    // Queued with the larger first member, 7, ahead of 2, so the messages do not arrive in
    // ascending order.
    QueueMidiOutput({7, 0x90, 61, 1});
    QueueMidiOutput({2, 0x90, 60, 1});
  }

  // Grows in call order and is not cleared by this class.
  std::vector<std::string> mCalls;
  // OpenEditor finds no window to open the editor in.
  bool mOpenEditorFails = false;
  // Objects of this class not yet destroyed.
  inline static int sAlive = 0;
  // The hook that throws when the framework calls it ("change", "lookup",
  // "reset", "write", "read", "render"), as a plug-in's bug would.
  std::string mThrowIn;

private:
  void Fail(const char* hook) const
  {
    if (mThrowIn == hook)
      throw std::runtime_error(hook);
  }
};

} // namespace ostrilon
