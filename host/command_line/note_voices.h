#pragma once

#include <map>
#include <string>

namespace ostrilon {

// How many note-ons of one note may sound at once on one channel, from the
// plug-in's parameter values by name: each lane sounds a note once, so it is
// the largest number of switched-on lanes that share a channel (at least 1).
// A note ledger held to this count still catches a lane that sounds a note
// twice, wherever lanes do not share a channel.
int VoicesPerNote(const std::map<std::string, double>& values);

} // namespace ostrilon
