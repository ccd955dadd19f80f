/*
 * Finds a parameter's unit and description by comparing its name with two constant tables. Names
 * that belong to the whole instance must match completely; per-lane names must be a known prefix
 * followed by a lane number. The returned views point to string literals, so they stay valid for
 * as long as the program runs.
 */
#include "host/command_line/parameter_meaning.h"

#include <cctype>

namespace ostrilon {

namespace {

// In kLaneMeanings mPrefix is the start of a name, in kInstanceMeanings the whole of it. Spaces
// count: a prefix must hold exactly those that stand before the number, and "Msg. Len." has none.
struct PrefixMeaning
{
  std::string_view mPrefix;
  ParameterMeaning mMeaning;
};

// Per-lane names are a prefix and a lane number (the settings count lanes from
// 0, the blocks from "Solo " on from 1).
constexpr PrefixMeaning kLaneMeanings[] = {
  {"Steps ", {"steps", "pattern length"}},
  {"Beats ", {"hits", "hits spread evenly over the steps (the editor's Hits); at most Steps"}},
  {"Shift ", {"steps", "turns the Euclidean pattern to the right by this many steps"}},
  {"Chan. ", {"channel", "MIDI channel the lane plays on"}},
  {"Mode ", {"-", "0 Note, 1 Arp. Up, 2 Arp. Dwn, 3 Chord (held notes), 4 Contr. (controller)"}},
  {"Rate ", {"steps per whole note", "step length: 16 sixteenth notes, 8 eighths, 3 half-note triplets"}},
  {"Msg. Num. ", {"note / CC", "the note played in Note mode (60 = C 3), the controller number in Contr."}},
  {"Msg. Val. ", {"-", "note velocity, or the controller value in Contr. mode"}},
  {"Msg. Len.", {"%", "note length in percent of a step"}},
  {"LFO  Speed ", {"Hz", "rate of the lane's LFO, a square wave with softened edges"}},
  {"LFO  Amount ", {"%", "how deeply the LFO lowers and raises velocity or controller value"}},
  {"Seq. On ", {"-", "the lane plays (the editor's Output On/Off)"}},
  {"Solo ", {"-", "while any lane is soloed, only soloed lanes that are on play"}},
  {"Step mask low ", {"bits", "custom steps 1 to 16 that sound: step k is bit k-1 (value 2^(k-1))"}},
  {"Step mask high ", {"bits", "custom steps 17 to 32 that sound: step k is bit k-17"}},
  {"Custom pattern ", {"-", "the lane plays its custom steps instead of the Euclidean pattern"}},
  {"Accent mask low ", {"bits", "accented custom steps 1 to 16 (velocity x 1.5), bit k-1 for step k"}},
  {"Accent mask high ", {"bits", "accented custom steps 17 to 32, bit k-17 for step k"}},
  {"Custom stored ", {"-", "the custom steps have been set (the editor seeds them once)"}},
  {"Transpose ", {"semitones", "shifts the held notes of Arp. Up and Arp. Dwn"}},
  {"LFO  Min ", {"-", "lowest velocity or controller value the lane sends"}},
  {"LFO  Max ", {"-", "highest velocity or controller value the lane sends"}},
};

constexpr PrefixMeaning kInstanceMeanings[] = {
  {"Link group", {"-", "0 none; instances in one of the groups 1 to 32 share every lane setting"}},
  {"Output lane", {"-", "0 every lane; N only lane N (the editor's Lane N) reaches the output"}},
};

// Accepts "0" to "99" without a leading zero, so "7" passes and "07" does not. Whether such a lane
// exists is not checked.
bool IsLaneNumber(std::string_view text)
{
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0'))
    return false;
  for (const char c : text)
  {
    // The cast is needed because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

} // namespace

ParameterMeaning MeaningOf(std::string_view name)
{
  for (const PrefixMeaning& entry : kInstanceMeanings)
  {
    if (name == entry.mPrefix)
      return entry.mMeaning;
  }
  for (const PrefixMeaning& entry : kLaneMeanings)
  {
    // "Steps 12" matches "Steps " and leaves "12" to be checked. The second substr cannot throw,
    // since it runs only after the prefix has matched and the name is at least that long.
    if (name.substr(0, entry.mPrefix.size()) == entry.mPrefix && IsLaneNumber(name.substr(entry.mPrefix.size())))
      return entry.mMeaning;
  }
  // An empty meaning tells the caller that the name is unknown.
  return {"-", ""};
}

} // namespace ostrilon
