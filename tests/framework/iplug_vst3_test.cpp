/*
 * Drives a plug-in through the calls a VST 3 host makes: initialisation, processing setup, audio
 * blocks and parameter edits. RecordingPlugin logs its callbacks as text in mCalls, so the tests
 * compare both which callbacks ran and their order. Several tests clear that log after the
 * preparation, leaving only the calls under test. Each plug-in is created with new and ended with
 * Release.
 */
#include "test_plugin.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrilon {
namespace {

// Logs the host side of an edit as text. std::to_string writes six decimals, so 0.25 appears as
// "0.250000" in the expected calls.
class RecordingHandler final : public IComponentHandler
{
public:
  tresult BeginEdit(int32_t id) override { mEdits.push_back("begin " + std::to_string(id)); return kResultOk; }
  tresult PerformEdit(int32_t id, double value) override
  {
    mEdits.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
    return kResultOk;
  }
  tresult EndEdit(int32_t id) override { mEdits.push_back("end " + std::to_string(id)); return kResultOk; }
  std::vector<std::string> mEdits;
};

std::vector<std::string> Calls(std::initializer_list<const char*> calls)
{
  return std::vector<std::string>(calls.begin(), calls.end());
}

TEST(IPlugVST3, InitialisationIdentifiesTheHostThenResetsEveryParameter)
{
  auto* plugin = new RecordingPlugin;
  plugin->Initialize("REAPER");
  EXPECT_EQ(plugin->GetHost(), kHostReaper);
  // Each of the three parameters gets its change and then its mark before the next one is touched.
  EXPECT_EQ(plugin->mCalls, Calls({"lookup 1", "lookup 1", "change 0", "mark 0 0", "change 1", "mark 1 0", "change 2",
                                   "mark 2 0"}));
  EXPECT_DOUBLE_EQ(plugin->GetParamNormalized(0), 0.4);
  plugin->Release();
}

TEST(IPlugVST3, HostTableMatchesByName)
{
  // Case and extra text around the name do not matter, as "reaper64" and "Ableton Live 11 Suite"
  // show; an unlisted or empty name gives kHostUnknown.
  EXPECT_EQ(IdentifyHost("REAPER"), kHostReaper);
  EXPECT_EQ(IdentifyHost("reaper64"), kHostReaper);
  EXPECT_EQ(IdentifyHost("Live"), kHostAbletonLive);
  EXPECT_EQ(IdentifyHost("Ableton Live 11 Suite"), kHostAbletonLive);
  EXPECT_EQ(IdentifyHost("Bitwig Studio"), kHostUnknown);
  EXPECT_EQ(IdentifyHost(""), kHostUnknown);
}

TEST(IPlugVST3, ABlockAppliesTheLastPointOfEachChangeThenMidiThenRendersThenDelivers)
{
  auto* plugin = new RecordingPlugin;
  ASSERT_EQ(plugin->SetupProcessing({48000.0, 64}), kResultOk);
  plugin->mCalls.clear();

  const ParamValuePoint countPoints[] = {{0, 0.1}, {20, 0.75}};
  const ParamValuePoint badPoints[] = {{0, std::numeric_limits<double>::quiet_NaN()}};
  // Parameter 0 skips its point 0.1 and takes the last, 0.75. Parameter 1 has only a NaN, and 9 is
  // no parameter of this plug-in; neither may cause a change call.
  const ParamValueQueue queues[] = {{0, countPoints, 2}, {1, badPoints, 1}, {9, countPoints, 1}};
  const MidiMessage input[] = {{5, 0x90, 60, 100}, {0, 0x80, 61, 0}};
  ProcessContext context;
  context.mState = ProcessContext::kPlaying | ProcessContext::kTempoValid;
  context.mTempo = 90.0;
  MidiMessage storage[8];
  MidiEventList output(storage, 8);
  // The 1.0 in the first sample shows whether the block overwrites what the host left in its
  // output buffers.
  double left[64] = {1.0};
  double right[64] = {1.0};
  double* channels[] = {left, right};

  ProcessData data;
  data.mNumSamples = 64;
  data.mNumOutputChannels = 2;
  data.mOutputs = channels;
  data.mContext = &context;
  data.mParamChanges = queues;
  data.mParamChangeCount = 3;
  data.mInputEvents = input;
  data.mInputEventCount = 2;
  data.mOutputEvents = &output;
  ASSERT_EQ(plugin->Process(data), kResultOk);

  // MIDI arrives in the order of the input list, 60 before 61, although 61 has the smaller offset.
  // The context flags no position, and the render sees -1.
  EXPECT_EQ(plugin->mCalls, Calls({"change 0", "midi 60", "midi 61", "render 64 tempo 90.000000 position -1.000000"}));
  EXPECT_EQ(plugin->GetParam(0)->Value(), 8.0);   // 0.75 of 0..10, rounded
  EXPECT_EQ(plugin->GetParam(1)->Value(), 0.5);   // not finite: unchanged
  // The host reads back the rounded value: 0.75 of 10 is 7.5, stored as 8, hence 0.8.
  EXPECT_DOUBLE_EQ(plugin->GetParamNormalized(0), 0.8);
  ASSERT_EQ(output.GetEventCount(), 2);
  EXPECT_EQ(output.GetEvent(0).mData1, 60) << "delivered in offset order";
  EXPECT_EQ(output.GetEvent(1).mData1, 61);
  EXPECT_EQ(left[0], 0.0);
  EXPECT_EQ(right[0], 0.0);

  // The editor timer passes the audio thread's values and MIDI, then pumps.
  plugin->mCalls.clear();
  plugin->EditorTimerTick();
  EXPECT_EQ(plugin->mCalls, Calls({"post 0 8.000000 p", "post midi 60", "post midi 61", "pump"}));
  plugin->Release();
}

TEST(IPlugVST3, EditsFromTheEditorReachTheHostAndThePlugin)
{
  auto* plugin = new RecordingPlugin;
  // The handler is a local without a count of its own references here, so the plug-in is released
  // before it goes out of scope.
  RecordingHandler handler;
  plugin->SetComponentHandler(&handler);
  plugin->mCalls.clear();

  plugin->BeginParameterEdit(1);
  plugin->SetParameterFromEditor(1, 0.25);
  // An infinite value and the unknown parameter 7 must leave no trace, neither in the host's log
  // nor in the plug-in's.
  plugin->SetParameterFromEditor(1, std::numeric_limits<double>::infinity());
  plugin->SetParameterFromEditor(7, 0.5);
  plugin->EndParameterEdit(1);

  EXPECT_EQ(handler.mEdits, Calls({"begin 1", "perform 1 0.250000", "end 1"}));
  EXPECT_EQ(plugin->mCalls, Calls({"change 1", "mark 1 3"}));
  EXPECT_EQ(plugin->GetParam(1)->Value(), 0.25);
  EXPECT_EQ(plugin->GetParamNormalized(1), 0.25);
  plugin->Release();
}

TEST(IPlugVST3, SetupRejectsUnusableRatesAndResetsProcessing)
{
  auto* plugin = new RecordingPlugin;
  plugin->mCalls.clear();
  EXPECT_EQ(plugin->SetupProcessing({0.0, 512}), kInvalidArgument);
  EXPECT_EQ(plugin->SetupProcessing({std::numeric_limits<double>::quiet_NaN(), 512}), kInvalidArgument);
  EXPECT_EQ(plugin->SetupProcessing({44100.0, -1}), kInvalidArgument);
  // A refused setup must not reset the plug-in. The two resets below come from the accepted setup,
  // where a block size of 0 is allowed, and from switching processing off.
  EXPECT_TRUE(plugin->mCalls.empty());
  EXPECT_EQ(plugin->SetupProcessing({44100.0, 0}), kResultOk);
  EXPECT_EQ(plugin->GetSampleRate(), 44100.0);
  plugin->SetProcessing(false);
  EXPECT_EQ(plugin->mCalls, Calls({"reset", "reset"}));
  EXPECT_EQ(plugin->GetBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(plugin->GetBusCount(kAudio, kInput), 0);
  plugin->Release();
}

TEST(IPlugProcessor, SamplesPerBeatNeedsATempoAboveZero)
{
  auto* plugin = new RecordingPlugin;
  plugin->SetupProcessing({48000.0, 16});
  double* none = nullptr;
  ProcessContext context;
  ProcessData data;
  data.mContext = &context;
  data.mOutputs = &none;
  // At 48000 samples a second and tempo 120, a beat is 48000 * 60 / 120 = 24000 samples. A tempo
  // of zero or below gives 0, which also avoids dividing by it.
  for (const auto& [tempo, expected] : std::vector<std::pair<double, double>>{{120.0, 24000.0}, {0.0, 0.0}, {-5.0, 0.0}})
  {
    context.mState = ProcessContext::kTempoValid;
    context.mTempo = tempo;
    plugin->Process(data);
    EXPECT_EQ(plugin->HostSamplesPerBeat(), expected) << tempo;
  }
  // The flag decides, not the number: the same 120 that gave 24000 above now gives 0.
  context.mState = 0; // tempo not reported
  context.mTempo = 120.0;
  plugin->Process(data);
  EXPECT_EQ(plugin->HostSamplesPerBeat(), 0.0);
  plugin->Release();
}

} // namespace
} // namespace ostrilon
