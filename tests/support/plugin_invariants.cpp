/*
 * Checks a plug-in instance and returns one text for each breach found. Parameter values and
 * couplings are read straight from the instance. The engine check restores a second instance from
 * the same values, plays the held notes into it, and compares what both derived, first by lane and
 * then for the whole plug-in, with Comparison turning mismatches into text. Its order matters:
 * sample rate, values, second save, held notes, comparison. The ledger check counts lanes per
 * channel and note instead.
 */
#include "tests/support/plugin_invariants.h"

#include "host/hosting/note_ledger.h"
#include "framework/core/byte_buffer.h"
#include "plugin/parameter_ids.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <sstream>

namespace ostrilon::test {

namespace {

// Gives the instance up through release() on its IComponent base instead of delete. unique_ptr
// skips the deleter for null, so RestoredCopyOf can return nullptr on failure.
struct ReleasePlugin
{
  void operator()(VaskorOstrilon* plugin) const { static_cast<vst3::IComponent*>(plugin)->release(); }
};
using PluginPtr = std::unique_ptr<VaskorOstrilon, ReleasePlugin>;

std::string TextOf(const ByteBuffer& state)
{
  return std::string(reinterpret_cast<const char*>(state.Data()), static_cast<size_t>(state.Size()));
}

// A fresh instance at plugin's sample rate, restored from plugin's saved
// state (kept in saved), the way a host restores a saved project into a new instance.
PluginPtr RestoredCopyOf(VaskorOstrilon& plugin, std::string& saved, RestoreBy restore)
{
  PluginPtr fresh(CreatePluginObject(InstanceInfo{}));
  // The block size only sizes the lane queues, which the check does not look
  // at; the smallest keeps the copy cheap.
  vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 1, plugin.GetSampleRate()};
  // Set to plugin's own rate before the values arrive, because CompareLaneModulation compares the
  // LFO sample rates too.
  fresh->setupProcessing(setup);
  if (restore == RestoreBy::kValueByValue)
  {
    // All values are copied before the broadcast, so a dispatch that reads another parameter finds
    // its final value. saved stays untouched on this path.
    for (int index = 0; index < kParamCount; ++index)
      fresh->GetParam(index)->Set(plugin.GetParam(index)->Value());
    fresh->BroadcastParameterReset(ParamSourcePresetRecall);
    return fresh;
  }
  ByteBuffer state;
  // The read has to end exactly at the chunk's size; one that stops earlier counts as a failed
  // restore, which the caller reports as its single breach.
  if (!plugin.WriteStateChunk(state) || fresh->ReadStateChunk(state, 0) != state.Size())
    return nullptr;
  saved = TextOf(state);
  return fresh;
}

std::string LaneText(int lane, const char* what)
{
  return "lane " + std::to_string(lane) + " " + what;
}

class Comparison
{
public:
  explicit Comparison(std::vector<std::string>& breaches) : mBreaches(breaches) {}

  template <typename T>
  void Same(const char* what, int lane, const T& found, const T& expected)
  {
    // The lane text is built after a mismatch, so equal values cost no string. A NaN differs from
    // itself and is reported even when both instances hold it.
    if (found != expected)
      Same(LaneText(lane, what), found, expected);
  }

  template <typename T>
  void Same(const std::string& what, const T& found, const T& expected)
  {
    if (found == expected)
      return;
    std::ostringstream text;
    // 17 significant digits tell any two different doubles apart, so a mismatch in the last bit
    // does not print as two equal numbers.
    text.precision(17);
    text << what << ": " << found << ", a restored instance holds " << expected;
    mBreaches.push_back(text.str());
  }

private:
  std::vector<std::string>& mBreaches;
};

std::vector<uint64_t> EventKeys(std::span<const StepEvent> events, bool sorted)
{
  std::vector<uint64_t> keys;
  keys.reserve(events.size());
  for (const StepEvent& event : events)
  {
    // The three message bytes end up above the low 32 bits, which take the length in millionths.
    // Status 0x90 with data 0x3C and 0x64 and length 0.25 (250000, or 0x3D090) gives
    // 0x903C640003D090. Lengths that round to the same millionth count as equal.
    uint64_t key = uint64_t{event.mMessage.mStatus} << 16 | uint64_t{event.mMessage.mData1} << 8 | event.mMessage.mData2;
    key = key << 32 | static_cast<uint32_t>(std::lround(event.mLength * 1e6));
    keys.push_back(key);
  }
  // Sorting makes the order irrelevant while duplicates still count: two equal events do not match
  // one.
  if (sorted)
    std::sort(keys.begin(), keys.end());
  return keys;
}

std::string KeysText(const std::vector<uint64_t>& keys)
{
  std::ostringstream text;
  text << std::hex;
  for (uint64_t key : keys)
    text << key << ' ';
  return text.str();
}

// step -1 stands for the lane's templates.
void SameEvents(Comparison& same, int lane, int step, std::span<const StepEvent> found,
                std::span<const StepEvent> expected, bool sorted)
{
  const std::vector<uint64_t> a = EventKeys(found, sorted);
  const std::vector<uint64_t> b = EventKeys(expected, sorted);
  // Different key lists give different texts, since a space ends each key, so Same reports
  // whatever reaches it here.
  if (a != b)
    same.Same(LaneText(lane, step < 0 ? "templates" : ("step " + std::to_string(step)).c_str()), KeysText(a), KeysText(b));
}

void CompareLane(Comparison& same, int lane, VaskorOstrilon& plugin, VaskorOstrilon& fresh)
{
  const auto i = static_cast<size_t>(lane);
  EuclideanSequencer& a = plugin.mEngine;
  EuclideanSequencer& b = fresh.mEngine;
  same.Same("steps", lane, a.mSteps[i].load(), b.mSteps[i].load());
  same.Same("beats", lane, a.mBeats[i].load(), b.mBeats[i].load());
  same.Same("shift", lane, a.mShift[i].load(), b.mShift[i].load());
  same.Same("transpose", lane, a.mTranspose[i].load(), b.mTranspose[i].load());
  same.Same("channel", lane, a.mChannel[i].load(), b.mChannel[i].load());
  same.Same("mode", lane, a.mMode[i].load(), b.mMode[i].load());
  same.Same("message number", lane, a.mMessageNumber[i].load(), b.mMessageNumber[i].load());
  same.Same("message value", lane, a.mMessageValue[i].load(), b.mMessageValue[i].load());
  same.Same("message length", lane, a.mMessageLength[i].load(), b.mMessageLength[i].load());
  same.Same("sequence on", lane, a.mSequenceOn[i].load(), b.mSequenceOn[i].load());
  same.Same("hit mask", lane, a.mHitMask[i].load(), b.mHitMask[i].load());
  same.Same("custom mask low", lane, a.mCustomMaskLow[i].load(), b.mCustomMaskLow[i].load());
  same.Same("custom mask high", lane, a.mCustomMaskHigh[i].load(), b.mCustomMaskHigh[i].load());
  same.Same("custom pattern", lane, a.mCustomPattern[i].load(), b.mCustomPattern[i].load());
  same.Same("accent mask low", lane, a.mAccentMaskLow[i].load(), b.mAccentMaskLow[i].load());
  same.Same("accent mask high", lane, a.mAccentMaskHigh[i].load(), b.mAccentMaskHigh[i].load());
  if (a.GetPattern(lane) != b.GetPattern(lane))
    same.Same(LaneText(lane, "pattern"), std::string(a.GetPattern(lane)), std::string(b.GetPattern(lane)));

  const SequencerLane& laneA = a.GetLane(lane);
  const SequencerLane& laneB = b.GetLane(lane);
  same.Same("steps per beat", lane, laneA.mStepsPerBeat.load(), laneB.mStepsPerBeat.load());
  same.Same("LFO range", lane, laneA.mLfoRange.load(), laneB.mLfoRange.load());
  same.Same("pattern length", lane, laneA.GetPatternLength(), laneB.GetPatternLength());

  // A chord lane plays the held notes in the order the list had at its last
  // rebuild, which depends on when arpeggio lanes sorted it: compare chords as
  // sets, and only their size when more notes are held than a chord takes.
  const LanePattern& patternA = laneA.GetPublishedPattern();
  const LanePattern& patternB = laneB.GetPublishedPattern();
  // The restored side decides how events are compared. If plugin's pattern disagrees, the next
  // line reports it and both are still treated alike.
  const bool chord = patternB.IsChord();
  same.Same("chord", lane, patternA.IsChord(), chord);
  same.Same("template count", lane, patternA.GetTemplateCount(), patternB.GetTemplateCount());
  same.Same("published length", lane, patternA.GetPatternLength(), patternB.GetPatternLength());
  HeldNotes::List held;
  if (chord && a.GetHeldNotes(held) > LanePattern::kMaxTemplates)
    return;
  SameEvents(same, lane, -1, patternA.GetTemplates(), patternB.GetTemplates(), chord);
  // The clamp keeps the index within the slots of both patterns; a length of 0 or less compares no
  // step. Differing lengths have been reported by now.
  const int length = std::clamp(patternB.GetPatternLength(), 0, LanePattern::kSlotCount);
  for (int step = 0; step < length; ++step)
    SameEvents(same, lane, step, patternA.SlotEvents(step), patternB.SlotEvents(step), chord);
}

void CompareLaneModulation(Comparison& same, int lane, VaskorOstrilon& plugin, VaskorOstrilon& fresh)
{
  const auto i = static_cast<size_t>(lane);
  const LFO& lfoA = plugin.mLfo[i];
  const LFO& lfoB = fresh.mLfo[i];
  same.Same("LFO frequency", lane, lfoA.mFrequency.load(), lfoB.mFrequency.load());
  same.Same("LFO speed", lane, lfoA.mSpeed.load(), lfoB.mSpeed.load());
  same.Same("LFO period", lane, lfoA.mPeriod.load(), lfoB.mPeriod.load());
  same.Same("LFO sample rate", lane, lfoA.mSampleRate.load(), lfoB.mSampleRate.load());
  same.Same("LFO rise", lane, lfoA.mRiseCoefficient.load(), lfoB.mRiseCoefficient.load());
  same.Same("LFO fall", lane, lfoA.mFallCoefficient.load(), lfoB.mFallCoefficient.load());
  same.Same("LFO amount", lane, plugin.mLfoAmount[i].load(), fresh.mLfoAmount[i].load());
}

} // namespace

std::vector<std::string> CheckParameterValues(const VaskorOstrilon& plugin)
{
  std::vector<std::string> breaches;
  for (int index = 0; index < kParamCount; ++index)
  {
    const IParam& param = *plugin.GetParam(index);
    const double value = param.Value();
    const char* breach = nullptr;
    // Finiteness comes first because a NaN compares false with both bounds and would pass the
    // range test. The chain stops at the first breach, so a parameter yields at most one text.
    if (!std::isfinite(value))
      breach = ", not finite";
    else if (value < param.GetMin() || value > param.GetMax())
      breach = ", outside its range";
    else if (param.IsStepped() && param.Constrain(value) != value)
      breach = ", between two steps";
    if (!breach)
      continue;
    std::ostringstream text;
    text.precision(17);
    text << "parameter " << index << " \"" << param.GetName() << "\" holds " << value << breach;
    breaches.push_back(text.str());
  }
  return breaches;
}

std::vector<std::string> CheckParameterCouplings(const VaskorOstrilon& plugin)
{
  std::vector<std::string> breaches;
  for (int lane = 0; lane < kParamLaneCount; ++lane)
  {
    const double steps = plugin.GetParam(LaneParam(lane, kLaneSteps))->Value();
    const double beats = plugin.GetParam(LaneParam(lane, kLaneBeats))->Value();
    if (beats > steps)
      breaches.push_back("lane " + std::to_string(lane) + ": Beats " + std::to_string(beats) + " above Steps " +
                         std::to_string(steps));
    // Switches are doubles read against 0.5. The coupling runs one way: Custom stored may be on
    // while Custom pattern is off.
    if (plugin.GetParam(kCustomPatternStart + lane)->Value() >= 0.5 &&
        plugin.GetParam(kCustomStoredStart + lane)->Value() < 0.5)
      breaches.push_back("lane " + std::to_string(lane) + ": Custom pattern on with Custom stored off");
  }
  return breaches;
}

std::vector<std::string> CheckEngineAgreesWithParameters(VaskorOstrilon& plugin, bool stateRestoresToItself,
                                                         RestoreBy restore)
{
  std::vector<std::string> breaches;
  std::string saved;
  PluginPtr fresh = RestoredCopyOf(plugin, saved, restore);
  if (!fresh)
    return {"the instance's saved state does not restore"};
  if (stateRestoresToItself && restore == RestoreBy::kSavedState)
  {
    ByteBuffer state;
    // Saved before the held notes go in, so the fresh instance has seen nothing but the restore. A
    // failed save is compared as an empty text.
    const std::string again = fresh->WriteStateChunk(state) ? TextOf(state) : std::string();
    if (saved != again)
      breaches.push_back("a restored copy saves another state:\n    " + saved + "\n    " + again);
  }

  // The same notes held, in the order the list has now.
  HeldNotes::List held;
  const int count = plugin.mEngine.GetHeldNotes(held);
  // 0x90 is a note-on for the first MIDI channel; its velocity must not be 0, which would mean
  // note-off. Published chords depend on the held notes, so these go in before the lanes are
  // compared.
  for (int n = 0; n < count; ++n)
    fresh->HandleMidiInput({0, 0x90, static_cast<uint8_t>(held[static_cast<size_t>(n)]), 100});

  Comparison same(breaches);
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    CompareLane(same, lane, plugin, *fresh);
    CompareLaneModulation(same, lane, plugin, *fresh);
  }
  same.Same("solo mask", plugin.mEngine.mSoloMask.load(), fresh->mEngine.mSoloMask.load());
  same.Same("output lane", plugin.mOutputLane.load(), fresh->mOutputLane.load());
  same.Same("link word", plugin.mLinkNode.mLinkWord.load(), fresh->mLinkNode.mLinkWord.load());
  same.Same("note mode mask", plugin.mNoteModeMask.load(), fresh->mNoteModeMask.load());
  return breaches;
}

std::vector<std::string> CheckLedgerMatchesSoundingNotes(const NoteLedger& ledger, const VaskorOstrilon& plugin)
{
  std::vector<std::string> breaches;
  const SoundingNoteTable& table = plugin.mSoundingNotes;
  for (int channel = 0; channel < SoundingNoteTable::kChannels; ++channel)
  {
    for (int note = 0; note < SoundingNoteTable::kNotes; ++note)
    {
      int held = 0;
      // A lane counts once per note. Two lanes holding note 60 on channel 0 against one voice in
      // the ledger are reported as channel 1, 1 times at the host, 2 lanes; a voice that no lane
      // holds is a breach too.
      for (int lane = 0; lane < SoundingNoteTable::kLanes; ++lane)
        held += table.Test(lane, channel, note) ? 1 : 0;
      const int voices = ledger.Voices(channel, note);
      if (held != voices)
        breaches.push_back("channel " + std::to_string(channel + 1) + " note " + std::to_string(note) + " sounds " +
                           std::to_string(voices) + " times at the host, held by " + std::to_string(held) + " lanes");
    }
  }
  return breaches;
}

std::vector<std::string> CheckPluginInvariants(VaskorOstrilon& plugin)
{
  std::vector<std::string> breaches = CheckParameterValues(plugin);
  // The engine check runs with its defaults: restored through a saved state, without comparing a
  // second save. The ledger check is not part of this, as it needs the host's NoteLedger.
  for (auto& more : {CheckParameterCouplings(plugin), CheckEngineAgreesWithParameters(plugin)})
    breaches.insert(breaches.end(), more.begin(), more.end());
  return breaches;
}

} // namespace ostrilon::test
