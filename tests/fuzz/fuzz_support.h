#pragma once

#include "host/headless_host.h"
#include "plugin/vaskor_ostrilon.h"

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
// restored from the same values.
void ExpectSettledInstance(HeadlessHost& host, const char* what);

} // namespace ostrilon::fuzz
