#pragma once

#include <string>
#include <vector>

namespace ostrilon {

class NoteLedger;
class VaskorOstrilon;

namespace test {

// What must hold of an instance whatever the host, the files or the editor
// did to it. Each check returns the breaches it found, one text each; empty
// when everything holds. Run them on the instance's own threads while it is
// not processing.

// Every parameter holds a finite value inside its range, on a whole step when
// it is stepped. Holds at every moment, on any thread.
std::vector<std::string> CheckParameterValues(const VaskorOstrilon& plugin);

// The couplings between parameters hold: a lane's Beats do not exceed its
// Steps, and Custom stored is on while Custom pattern is on. A coupling is
// kept by the thread that changes one of its parameters, so it holds once no
// two threads change one lane at the same time.
std::vector<std::string> CheckParameterCouplings(const VaskorOstrilon& plugin);

// The engine and everything else the plug-in derives from its parameters
// (lane settings, switches and masks, published patterns and templates, LFO
// settings and amounts, the Output lane in force, the link word, the Note-mode
// mask) are what a fresh instance holds after a state restore of the same
// parameter values, with the same notes held at its input and the same sample
// rate and block size.
//
// With stateRestoresToItself, the fresh instance must also save exactly the
// state that plugin saves: true of any instance whose values came from a
// restore or a preset load, which settle every coupling in index order (host
// automation may leave Shift above Steps, which a restore then lowers).
//
// The fresh instance is restored through a saved state by default. Value by
// value stores the same values and dispatches every parameter in index order,
// as a restore does, without writing and parsing the document: for checks
// that run so often that the document would cost more than everything else.
enum class RestoreBy
{
  kSavedState,
  kValueByValue,
};
std::vector<std::string> CheckEngineAgreesWithParameters(VaskorOstrilon& plugin, bool stateRestoresToItself = false,
                                                         RestoreBy restore = RestoreBy::kSavedState);

// The host's ledger of the instance's output and the instance agree on what
// sounds: each note sounds on its channel as often as lanes hold it in their
// table of sounding notes. Audio thread, between blocks.
std::vector<std::string> CheckLedgerMatchesSoundingNotes(const NoteLedger& ledger, const VaskorOstrilon& plugin);

// The checks of parameters and engine.
std::vector<std::string> CheckPluginInvariants(VaskorOstrilon& plugin);

} // namespace test
} // namespace ostrilon
