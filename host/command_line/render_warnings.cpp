/*
 * Turns a render's parameter values, held notes and instance lanes into sentences for the user.
 * SilenceReason explains an output with no notes by asking LaneSilence about the output lane or
 * about the 16 lanes in turn, HeldNoteWarnings checks the lanes that play held notes, and
 * SharedLaneWarnings groups instances by slot. Values are looked up by parameter name, and a name
 * that is absent reads as 0.
 */
#include "host/command_line/render_warnings.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace ostrilon {

namespace {

constexpr int kLanes = 16;
constexpr int kNotesPerLane = 16;
const char* const kModeNames[] = {"Note", "Arp. Up", "Arp. Dwn", "Chord", "Contr."};

double ValueOf(const std::map<std::string, double>& values, const std::string& name)
{
  const auto found = values.find(name);
  return found == values.end() ? 0.0 : found->second;
}

// "1, 2, 5 to 9": instance numbers, runs joined.
std::string NumberList(const std::vector<int>& numbers)
{
  // Needs ascending numbers, since a run grows while the next number is one higher: 1, 2, 5, 6, 7
  // splits into the runs 1-2 and 5-7 and gives "1, 2, 5 to 7".
  std::string text;
  for (size_t i = 0; i < numbers.size();)
  {
    size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1)
      ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (end > i)
      text += (end == i + 1 ? ", " : " to ") + std::to_string(numbers[end]);
    i = end + 1;
  }
  return text;
}

// Why lane (0-based) plays nothing whatever the transport does, or "" when it plays.
std::string LaneSilence(const std::map<std::string, double>& values, int lane, int soloMask, bool noteHeld)
{
  // Some parameter names count lanes from 0 and others from 1: lane 0 has "Seq. On 0", "Mode 0"
  // and "Steps 0" but "Custom pattern 1" and "Step mask low 1".
  const std::string setting = std::to_string(lane);
  const std::string block = std::to_string(lane + 1);
  if (ValueOf(values, "Seq. On " + setting) < 0.5)
    return "off (Seq. On " + setting + " is 0)";
  if (soloMask != 0 && !(soloMask >> lane & 1))
    return "not soloed while another lane is";
  const int mode = static_cast<int>(ValueOf(values, "Mode " + setting));
  if (mode >= 1 && mode <= 3 && !noteHeld)
    return "playing held notes (" + std::string(kModeNames[mode]) + ") with none held";
  if (ValueOf(values, "Custom pattern " + block) >= 0.5)
  {
    const int steps = static_cast<int>(ValueOf(values, "Steps " + setting));
    // The two halves hold 16 steps each: low 1 and high 2 combine to 1 + 2 * 65536 = 131073, which
    // is steps 1 and 18.
    const int64_t mask = static_cast<int64_t>(ValueOf(values, "Step mask low " + block)) |
                         static_cast<int64_t>(ValueOf(values, "Step mask high " + block)) << 16;
    // Bits past the lane's length do not count: with 4 steps the filter is 15, so a mask of 16
    // leaves nothing on. The 64-bit 1 keeps the shift by 32 defined.
    if ((mask & ((int64_t{1} << std::clamp(steps, 0, 32)) - 1)) == 0)
      return "playing a custom pattern with none of its " + std::to_string(steps) + " steps on";
  }
  return "";
}

} // namespace

std::string SilenceReason(const std::map<std::string, double>& values, const std::vector<int>& held)
{
  // Bit n stands for lane n, though the parameter is named Solo n+1; a mask of 0 means no lane is
  // soloed, which silences nothing.
  int soloMask = 0;
  for (int lane = 0; lane < kLanes; ++lane)
    soloMask |= ValueOf(values, "Solo " + std::to_string(lane + 1)) >= 0.5 ? 1 << lane : 0;
  const int outputLane = static_cast<int>(ValueOf(values, "Output lane"));
  // Output lane counts from 1, so 3 is checked as lane 2; 0 and values beyond 16 go to the check
  // over all lanes.
  if (outputLane >= 1 && outputLane <= kLanes)
  {
    const std::string why = LaneSilence(values, outputLane - 1, soloMask, !held.empty());
    if (!why.empty())
      return "output lane " + std::to_string(outputLane) + " is lane " + std::to_string(outputLane - 1) +
             ", which is " + why;
  }
  else
  {
    // Lanes that are off say least; the others are named.
    std::string named;
    int off = 0;
    for (int lane = 0; lane < kLanes; ++lane)
    {
      const std::string why = LaneSilence(values, lane, soloMask, !held.empty());
      // One lane able to play is enough: the settings then do not explain the silence, so the list
      // gathered so far is dropped.
      if (why.empty())
        return "nothing played in the beats rendered";
      // Relies on LaneSilence starting just this reason with "off"; rewording it there would
      // change the count here.
      if (why.rfind("off", 0) == 0)
        ++off;
      else
        named += (named.empty() ? "" : "; ") + ("lane " + std::to_string(lane) + " is " + why);
    }
    if (off == kLanes)
      return "every lane is off (Seq. On 0 to Seq. On 15 are 0)";
    return named + (off > 0 ? "; the other lanes are off" : "");
  }
  return "nothing played in the beats rendered";
}

std::vector<std::string> HeldNoteWarnings(const std::map<std::string, double>& values, const std::vector<int>& held,
                                          bool outputLaneFilter)
{
  int soloMask = 0;
  for (int lane = 0; lane < kLanes; ++lane)
    soloMask |= ValueOf(values, "Solo " + std::to_string(lane + 1)) >= 0.5 ? 1 << lane : 0;
  const int outputLane = outputLaneFilter ? static_cast<int>(ValueOf(values, "Output lane")) : 0;
  // A set, so a note given twice to --hold counts once against the limit of 16.
  const size_t heldCount = std::set<int>(held.begin(), held.end()).size();

  std::vector<std::string> lines;
  bool playsHeldNotes = false;
  for (int lane = 0; lane < kLanes; ++lane)
  {
    const std::string number = std::to_string(lane);
    const int mode = static_cast<int>(ValueOf(values, "Mode " + number));
    const bool plays = ValueOf(values, "Seq. On " + number) >= 0.5 && (soloMask == 0 || (soloMask >> lane & 1)) &&
                       (outputLane == 0 || outputLane == lane + 1);
    if (!plays || mode < 1 || mode > 3)
      continue;
    playsHeldNotes = true;
    if (heldCount == 0)
      lines.push_back("lane " + number + " plays held notes (Mode " + number + " is " + std::to_string(mode) +
                      ", " + kModeNames[mode] + ") but no note is held: it stays silent (--hold N[,N...])");
  }
  if (playsHeldNotes && heldCount > kNotesPerLane)
    lines.push_back("--hold: " + std::to_string(heldCount) +
                    " notes held, but a lane plays at most 16: Arp. Up the 16 lowest, Arp. Dwn the 16 highest, "
                    "Chord the first 16 held");
  return lines;
}

std::vector<std::string> SharedLaneWarnings(const std::vector<std::pair<int, int>>& groupAndLane)
{
  std::map<std::pair<int, int>, std::vector<int>> holders;
  // The map sorts by slot, so this list keeps the slots in the order their first instance appears.
  std::vector<std::pair<int, int>> order;
  for (size_t i = 0; i < groupAndLane.size(); ++i)
  {
    const std::pair<int, int>& slot = groupAndLane[i];
    if (slot.first <= 0 || slot.second <= 0)
      continue;
    std::vector<int>& instances = holders[slot];
    if (instances.empty())
      order.push_back(slot);
    instances.push_back(static_cast<int>(i) + 1);
  }
  std::vector<std::string> lines;
  for (const std::pair<int, int>& slot : order)
  {
    const std::vector<int>& instances = holders[slot];
    if (instances.size() < 2)
      continue;
    lines.push_back("instances " + NumberList(instances) + " all output lane " + std::to_string(slot.second) +
                    " of link group " + std::to_string(slot.first) +
                    ": no free link-group lane was left (32 groups of 16 lanes)");
  }
  return lines;
}

} // namespace ostrilon
