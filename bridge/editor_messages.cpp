/*
 * Turns plug-in state into the editor's messages. Most builders return a json object that the
 * caller still has to serialise, while the sequencer status is appended to the caller's string as
 * finished text. The short MIDI-learn message reads its lane through LaneOfLearnWord, and the
 * preset reply shortens its name through ReplyName. No state is kept between calls.
 */
#include "bridge/editor_messages.h"

#include <charconv>
#include <cmath>

namespace ostrilon {

using nlohmann::json;

int LaneOfLearnWord(uint64_t word)
{
  // The lane depends on the low 32 bits alone; the upper half of the word is dropped here.
  const auto state = static_cast<uint32_t>(word);
  if (state == 0)
    return -1;
  // States 1 to 16 are armed lanes 0 to 15.
  if (state <= 16)
    return static_cast<int>(state) - 1;
  // From 17 on, each lane spans 128 values: 17 to 144 give lane 0, 145 gives lane 1.
  return static_cast<int>((state - 17) / 128);
}

json PluginInfoMessage(const PluginInfo& info)
{
  return {
    {"name", info.mName},
    {"version", info.mVersion},
    {"copyright", info.mCopyright},
    {"buildDate", info.mBuildDate},
    {"dark", info.mDark},
    {"tooltips", info.mTooltips},
    {"standalone", false},
  };
}

json ShortMidiLearnStatusMessage(int32_t request, uint64_t word)
{
  // Lane and status test the same low 32 bits, so "idle" comes with lane -1 and "armed" with a
  // lane of 0 or more.
  return {
    {"id", "midi-learn"},
    {"request", request},
    {"lane", LaneOfLearnWord(word)},
    {"status", static_cast<uint32_t>(word) != 0 ? "armed" : "idle"},
  };
}

json FullMidiLearnStatusMessage(int32_t request, int lane, int note, const char* status)
{
  return {
    {"id", "midi-learn"}, {"request", request}, {"lane", lane}, {"note", note}, {"status", status},
  };
}

json PresetListMessage(const std::vector<std::string>& names, const std::string& selected)
{
  return {{"id", "presets"}, {"presets", names}, {"selected", selected}};
}

std::string ReplyName(const std::string& name)
{
  if (name.size() <= kMaxReplyNameBytes)
    return name;
  // name[end] is the first byte left out. If a two-byte character occupies bytes 255 and 256, byte
  // 256 is a continuation, so end moves to 255 and the whole character goes.
  size_t end = kMaxReplyNameBytes;
  // Back off over continuation bytes to the start of the sequence that the cut
  // would split (at most three of them).
  for (int step = 0; step < 3 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80; ++step)
    --end;
  if ((static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
    end = kMaxReplyNameBytes; // no sequence start nearby: the bytes are not UTF-8 anyway
  return name.substr(0, end);
}

json PresetOperationReply(const char* action, bool success, const std::string& name)
{
  return {{"id", "preset-operation"}, {"action", action}, {"success", success}, {"name", ReplyName(name)}};
}

uint32_t LimitToSteps(uint32_t source, int32_t steps)
{
  if (steps <= 0)
    return 0;
  // Shifting a 32-bit value by 32 or more is undefined, so this case must return before the mask
  // is built.
  if (steps >= 32)
    return source;
  // For 5 steps the mask is 0x1F, which keeps bits 0 to 4.
  return source & ((uint32_t{1} << steps) - 1);
}

namespace {

template <typename Number>
void AppendNumber(std::string& text, Number value)
{
  char digits[32];
  // to_chars writes no terminating zero, so the text ends at result.ptr. It also ignores the
  // locale.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// A floating-point number as the JSON library writes one: the shortest form
// that reads back exactly, with ".0" for a whole number; null when not finite.
void AppendFloat(std::string& text, double value)
{
  if (!std::isfinite(value))
  {
    text += "null";
    return;
  }
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view written(digits, static_cast<size_t>(result.ptr - digits));
  text += written;
  // 120.0 is written as "120" and becomes "120.0"; "0.5" and "1e+30" stay as they are.
  if (written.find_first_of(".e") == std::string_view::npos)
    text += ".0";
}

} // namespace

// Appends without clearing text, so a caller that reuses its buffer must empty it first. The keys
// are laid out by hand in ascending order, and a new key has to keep that order.
void AppendSequencerStatusText(std::string& text, bool playing, double tempo, const SequencerDisplay& lanes)
{
  text += "{\"id\":\"sequencer\",\"lanes\":[";
  for (size_t lane = 0; lane < lanes.size(); ++lane)
  {
    const LaneDisplay& display = lanes[lane];
    text += lane == 0 ? "{\"accents\":" : ",{\"accents\":";
    AppendNumber(text, display.mAccents);
    text += ",\"current\":";
    AppendNumber(text, display.mCurrent);
    text += ",\"mask\":";
    AppendNumber(text, display.mMask);
    text += display.mPlaying ? ",\"playing\":true,\"steps\":" : ",\"playing\":false,\"steps\":";
    AppendNumber(text, display.mSteps);
    text += '}';
  }
  text += playing ? "],\"playing\":true,\"tempo\":" : "],\"playing\":false,\"tempo\":";
  AppendFloat(text, tempo);
  text += '}';
}

} // namespace ostrilon
