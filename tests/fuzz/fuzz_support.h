#pragma once

#include "host/hosting/headless_host.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/support/plugin_invariants.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrilon::fuzz {

// Ends the run as a crash, so that libFuzzer keeps the input, when an
// invariant was broken. what names the moment; each breach is printed.
void Expect(const std::vector<std::string>& breaches, const char* what);
void Expect(bool holds, const std::string& breach);

// A new instance in the headless host, the way a DAW creates one. Its
// ledger counts one voice per lane, since lanes may share a channel and a note.
std::unique_ptr<HeadlessHost> CreateHostedPlugin(HeadlessHost::Options options = {});
VaskorOstrilon& PluginOf(HeadlessHost& host);

// Any double: a raw bit pattern (NaN, infinities and subnormals included), a
// value inside [0, 1], or one of the values at the edges.
double ConsumeAnyDouble(FuzzedDataProvider& data);

// The host's ledger and the plug-in agree on what sounds: each note sounds on
// its channel as often as lanes hold it in their table of sounding notes.
void ExpectLedgerMatchesSoundingNotes(HeadlessHost& host, const char* what);

// Every parameter's value and the couplings between them.
std::vector<std::string> ParameterBreaches(const VaskorOstrilon& plugin);

// Checks every parameter, then stops the transport, renders one block and
// checks that nothing sounds and that the engine agrees with a fresh instance
// restored from the same values (which must save the same state again when
// stateRestoresToItself).
void ExpectSettledInstance(HeadlessHost& host, const char* what, bool stateRestoresToItself = false,
                           test::RestoreBy restore = test::RestoreBy::kSavedState);

// The first half of ExpectSettledInstance: parameters, the stop and the ledger.
void ExpectStoppedInstance(HeadlessHost& host, const char* what);

// A host playing at 240 BPM at 8 kHz in blocks of 64 samples: lane 0 plays a
// step every 500 samples, so a few blocks already sound notes.
std::unique_ptr<HeadlessHost> CreatePlayingPlugin();

// The values of all parameters, bit for bit comparable.
std::vector<double> ParameterValues(const VaskorOstrilon& plugin);
void ExpectSameValues(const std::vector<double>& before, const VaskorOstrilon& plugin, const char* what);

} // namespace ostrilon::fuzz
