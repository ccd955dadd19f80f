/*
 * Explains in words why a render sent no notes, and warns of held-note and shared-lane settings
 * that will not play as expected. The settings come as a map from parameter name to plain value.
 * SilenceReason asks LaneSilence for a lasting reason first and PlayingLaneSilence for one that
 * depends on the rendered span only when there is none, then joins the answers into one line.
 * HeldNoteWarnings and SharedLaneWarnings work on their own from the settings and the instances'
 * lanes.
 */
#include "host/render_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <set>

namespace ostrilon {

namespace {

constexpr int kLanes = 16;
constexpr int kNotesPerLane = 16;
// Indexed by the value of a lane's Mode parameter; modes 1 to 3 are the ones that need held notes.
const char* const kModeNames[] = {"Note", "Arp. Up", "Arp. Dwn", "Chord", "Contr."};
constexpr int kControllerMode = 4;

// Names must match to the letter, double spaces as in "LFO  Min" included; a name not found
// quietly gives the fallback.
double ValueOf(const std::map<std::string, double>& values, const std::string& name, double otherwise = 0.0)
{
  const auto found = values.find(name);
  return found == values.end() ? otherwise : found->second;
}

// Up to six significant digits without trailing zeros: 16 stays "16" and 0.5 stays "0.5".
std::string Number(double value)
{
  std::ostringstream text;
  text << std::setprecision(6) << value;
  return text.str();
}

// "1, 2, 5 to 9": instance numbers, runs joined.
std::string NumberList(const std::vector<int>& numbers)
{
  std::string text;
  for (size_t i = 0; i < numbers.size();)
  {
    size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1)
      ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    // A run of two reads better with a comma, so 1, 2 stays "1, 2" while 5, 6, 7 becomes "5 to 7".
    if (end > i)
      text += (end == i + 1 ? ", " : " to ") + std::to_string(numbers[end]);
    i = end + 1;
  }
  return text;
}

// Why lane (0-based) plays nothing whatever the transport does, or "" when it plays.
std::string LaneSilence(const std::map<std::string, double>& values, int lane, int soloMask, bool noteHeld)
{
  // Some parameters number the lanes from 0 and others from 1, so each lane needs both texts: lane
  // 0 has "Mode 0" but "Custom pattern 1".
  const std::string setting = std::to_string(lane);
  const std::string block = std::to_string(lane + 1);
  // SilenceReason recognises this reason by its first word, so no other text returned here may
  // start with "off".
  if (ValueOf(values, "Seq. On " + setting) < 0.5)
    return "off (Seq. On " + setting + " is 0)";
  if (soloMask != 0 && !(soloMask >> lane & 1))
    return "not soloed while another lane is";
  const int mode = static_cast<int>(ValueOf(values, "Mode " + setting));
  if (mode >= 1 && mode <= 3 && !noteHeld)
    return "playing held notes (" + std::string(kModeNames[mode]) + ") with none held";
  if (ValueOf(values, "Custom pattern " + block) >= 0.5)
  {
    const int steps = static_cast<int>(ValueOf(values, "Steps " + setting, 16.0));
    const int64_t mask = static_cast<int64_t>(ValueOf(values, "Step mask low " + block)) |
                         static_cast<int64_t>(ValueOf(values, "Step mask high " + block)) << 16;
    // Only bits below the step count matter: with 12 steps the test mask is 4095, so a lone hit at
    // bit 12 (4096) leaves the lane silent. The 64-bit shift keeps 32 steps valid.
    if ((mask & ((int64_t{1} << std::clamp(steps, 0, 32)) - 1)) == 0)
      return "playing a custom pattern with none of its " + std::to_string(steps) + " steps on";
  }
  // The velocity range clamps every note; the plug-in orders its two bounds, so
  // only both at 0 leave nothing but velocity 0, which is no note at all.
  if (mode != kControllerMode && std::max(ValueOf(values, "LFO  Min " + block), ValueOf(values, "LFO  Max " + block,
                                                                                          127.0)) < 0.5)
    return "playing every note with velocity 0 (LFO  Min " + block + " and LFO  Max " + block +
           " are 0), which is no note";
  return "";
}

// Why a lane that plays sent nothing in span, or "" when neither reason can hold.
std::string PlayingLaneSilence(const std::map<std::string, double>& values, int lane, const RenderSpan& span)
{
  const std::string setting = std::to_string(lane);
  const std::string block = std::to_string(lane + 1);
  std::vector<std::string> reasons;

  // A pattern whose every step was rendered has a hit among them.
  const int steps = static_cast<int>(ValueOf(values, "Steps " + setting, 16.0));
  const double stepsPerBeat = ValueOf(values, "Rate " + setting, 16.0) / 4.0;
  const double begin = std::max(span.mStart, 0.0);
  const double end = span.mStart + span.mBeats;
  // Steps touched only in part count whole. Rate 16 gives 4 steps a beat, so 2 beats from position
  // 0 reach 8 steps; from 0.1 to 0.6 they reach ceil(2.4) - floor(0.4) = 3.
  const double reached = std::ceil(end * stepsPerBeat) - std::floor(begin * stepsPerBeat);
  if (reached < steps)
    reasons.push_back("has no hit in the " + Number(reached) + " of its " + std::to_string(steps) +
                      " steps rendered (--beats)");

  // The LFO lowers a velocity v by up to Amount %: it reaches 0 when v is small
  // and the lowest velocity allowed is 0. Accents raise v by half.
  const int mode = static_cast<int>(ValueOf(values, "Mode " + setting));
  const double amount = ValueOf(values, "LFO  Amount " + setting) / 100.0;
  const double low = std::min(ValueOf(values, "LFO  Min " + block), ValueOf(values, "LFO  Max " + block, 127.0));
  double velocity = ValueOf(values, "Msg. Val. " + setting, 100.0);
  const bool custom = ValueOf(values, "Custom pattern " + block) >= 0.5;
  // One and a half times the velocity, halves rounded up and capped at 127: 80 becomes 120, 81
  // becomes 122 and 100 becomes 127.
  if (custom && (ValueOf(values, "Accent mask low " + block) >= 0.5 || ValueOf(values, "Accent mask high " + block) >= 0.5))
    velocity = std::min(127.0, std::floor((3.0 * velocity + 1.0) / 2.0));
  // Velocity 10 with an amount of 95 % can fall to 0.5, which is below 1, so the reason is given;
  // with 50 % it stays at 5 or more.
  if (mode != kControllerMode && low < 0.5 && amount > 0.0 && velocity * (1.0 - amount) < 1.0)
    reasons.push_back("may have had its velocity lowered to 0 by its LFO, which is no note (Msg. Val. " + setting +
                      " is " + Number(ValueOf(values, "Msg. Val. " + setting, 100.0)) + ", LFO  Amount " + setting +
                      " is " + Number(amount * 100.0) + ", LFO  Min " + block + " is 0)");

  std::string text;
  for (const std::string& reason : reasons)
    text += (text.empty() ? "" : ", or ") + reason;
  return text;
}

} // namespace

std::string BeatCount(double beats)
{
  return Number(beats) + (beats == 1.0 ? " beat" : " beats");
}

std::string SilenceReason(const std::map<std::string, double>& values, const std::vector<int>& held,
                          const RenderSpan& span)
{
  // Lanes start playing where the song's position reaches 0.
  const double end = span.mStart + span.mBeats;
  // A render from -4 over 4 beats ends at exactly 0 and still plays nothing.
  if (end <= 0.0)
    return "the render ends at position " + Number(end) + ", before position 0 where the lanes start (--start " +
           Number(span.mStart) + ")";

  // Bit n stands for lane n, though its parameter is "Solo n+1". A mask of 0 means no solo, so it
  // silences no lane.
  int soloMask = 0;
  for (int lane = 0; lane < kLanes; ++lane)
    soloMask |= ValueOf(values, "Solo " + std::to_string(lane + 1)) >= 0.5 ? 1 << lane : 0;
  const std::string rendered = "nothing played in the " + BeatCount(span.mBeats) + " rendered";
  const int outputLane = static_cast<int>(ValueOf(values, "Output lane"));
  // Output lane counts from 1, so 3 means lane 2. Any value outside 1 to 16 selects no single
  // lane, and all of them are looked at below.
  if (outputLane >= 1 && outputLane <= kLanes)
  {
    const int lane = outputLane - 1;
    const std::string named = "output lane " + std::to_string(outputLane) + " is lane " + std::to_string(lane);
    const std::string why = LaneSilence(values, lane, soloMask, !held.empty());
    if (!why.empty())
      return named + ", which is " + why;
    const std::string playing = PlayingLaneSilence(values, lane, span);
    return playing.empty() ? rendered : rendered + ": " + named + ", which " + playing;
  }

  // Lanes that are off say least; the others are named.
  std::string named;
  int off = 0;
  bool unexplained = false;
  for (int lane = 0; lane < kLanes; ++lane)
  {
    std::string why = LaneSilence(values, lane, soloMask, !held.empty());
    if (why.rfind("off", 0) == 0)
    {
      ++off;
      continue;
    }
    // Reasons from LaneSilence need an "is" in front, while those from PlayingLaneSilence bring
    // their own verb.
    if (!why.empty())
      why = "is " + why;
    else if ((why = PlayingLaneSilence(values, lane, span)).empty())
      unexplained = true;
    named += (named.empty() ? "" : "; ") + ("lane " + std::to_string(lane) + " " + why);
  }
  if (off == kLanes)
    return "every lane is off (Seq. On 0 to Seq. On 15 are 0)";
  // One lane without a known reason makes the list misleading, so only the plain statement is
  // returned. This also discards the blank entry such a lane left in named.
  if (unexplained)
    return rendered;
  return named + (off > 0 ? "; the other lanes are off" : "");
}

std::vector<std::string> HeldNoteWarnings(const std::map<std::string, double>& values, const std::vector<int>& held,
                                          bool outputLaneFilter)
{
  int soloMask = 0;
  for (int lane = 0; lane < kLanes; ++lane)
    soloMask |= ValueOf(values, "Solo " + std::to_string(lane + 1)) >= 0.5 ? 1 << lane : 0;
  const int outputLane = outputLaneFilter ? static_cast<int>(ValueOf(values, "Output lane")) : 0;
  // Repeated notes count once: 60, 60, 64 are two held notes.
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
  // Said once for all lanes, and never together with the line above, which needs no note held at
  // all.
  if (playsHeldNotes && heldCount > kNotesPerLane)
    lines.push_back("--hold: " + std::to_string(heldCount) +
                    " notes held, but a lane plays at most 16: Arp. Up the 16 lowest, Arp. Dwn the 16 highest, "
                    "Chord the first 16 held");
  return lines;
}

// Entry i belongs to instance i + 1. A pair with a group or lane of 0 or less holds no slot and is
// skipped.
std::vector<std::string> SharedLaneWarnings(const std::vector<std::pair<int, int>>& groupAndLane)
{
  std::map<std::pair<int, int>, std::vector<int>> holders;
  std::vector<std::pair<int, int>> order;
  for (size_t i = 0; i < groupAndLane.size(); ++i)
  {
    const std::pair<int, int>& slot = groupAndLane[i];
    if (slot.first <= 0 || slot.second <= 0)
      continue;
    std::vector<int>& instances = holders[slot];
    // The map sorts its keys, so order remembers which slot came first. For (2,1), (1,3), (2,1)
    // the one line names instances 1, 2's slot being held only once, and 3.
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
