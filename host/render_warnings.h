#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrilon {

// Set-ups that render without error but not as the user likely meant; each
// becomes one line on standard error.

// From the plug-in's parameter values by name and the held input notes: a lane
// that plays held notes (arpeggio or chord) while none is held, and more notes
// held than a lane plays. With several instances outputLaneFilter is false:
// every lane counts, whichever lane an instance outputs.
std::vector<std::string> HeldNoteWarnings(const std::map<std::string, double>& values, const std::vector<int>& held,
                                          bool outputLaneFilter);

// The stretch of the song a render plays, in quarter notes.
struct RenderSpan
{
  double mStart = 0.0;
  double mBeats = 16.0;
};

// Why an instance with these parameter values and held notes sent no MIDI at
// all in span: "output lane 3 is lane 2, which is off (Seq. On 2 is 0)", a
// lane whose notes all have velocity 0, a render that ends before position 0,
// or, for a lane that plays, too few of its steps rendered to reach a hit or an
// LFO that can lower its velocity to 0.
std::string SilenceReason(const std::map<std::string, double>& values, const std::vector<int>& held,
                          const RenderSpan& span);

// "1 beat", "1.5 beats", "16 beats".
std::string BeatCount(double beats);

// From each instance's (link group, output lane) as the host assigned them, in
// instance order: instances that found no free link-group lane and so share one.
std::vector<std::string> SharedLaneWarnings(const std::vector<std::pair<int, int>>& groupAndLane);

} // namespace ostrilon
