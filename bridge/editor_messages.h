#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrilon {

// The JSON messages the plug-in sends its editor. Each is one object; all but
// the product information carry their kind in "id".

// The lane a MIDI-learn word concerns: -1 idle, the armed lane, or the lane of
// a learned note.
int LaneOfLearnWord(uint64_t word);

struct PluginInfo
{
  std::string mName;
  std::string mVersion;
  std::string mCopyright;
  std::string mBuildDate;
  int mDark = 2;
  bool mTooltips = true;
};
nlohmann::json PluginInfoMessage(const PluginInfo& info);

// Start-up form: "armed" while the word is not idle (a learned note not yet
// taken counts as armed).
nlohmann::json ShortMidiLearnStatusMessage(int32_t request, uint64_t word);
nlohmann::json FullMidiLearnStatusMessage(int32_t request, int lane, int note, const char* status);

nlohmann::json PresetListMessage(const std::vector<std::string>& names, const std::string& selected);

// The reply to a preset load or save. A name longer than kMaxReplyNameBytes
// (an over-long or garbled request) is cut there, never inside a UTF-8
// sequence, so the reply always fits a page call.
inline constexpr size_t kMaxReplyNameBytes = 256;
nlohmann::json PresetOperationReply(const char* action, bool success, const std::string& name);
std::string ReplyName(const std::string& name);

// One lane of the sequencer display.
struct LaneDisplay
{
  int32_t mSteps = 0;
  uint32_t mMask = 0;    // hits, limited to the lane's steps
  uint32_t mAccents = 0; // not limited
  int32_t mCurrent = -1;
  bool mPlaying = false;
};
using SequencerDisplay = std::array<LaneDisplay, 16>;

// source with every bit from bit steps upward cleared; 0 for steps ≤ 0, all of
// it for steps ≥ 32.
uint32_t LimitToSteps(uint32_t source, int32_t steps);

// The sequencer message as JSON text, written directly (it goes out 20 times a
// second): {"id":"sequencer","lanes":[{"accents":…,"current":…,"mask":…,
// "playing":…,"steps":…},…],"playing":…,"tempo":…}.
void AppendSequencerStatusText(std::string& text, bool playing, double tempo, const SequencerDisplay& lanes);

} // namespace ostrilon
