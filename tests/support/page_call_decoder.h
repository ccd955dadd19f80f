#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ostrilon::test {

// One script the plug-in evaluated in the page, turned back into the call it
// makes. Only the exact shapes of the editor protocol decode:
//   SPVFD(<int>, <fixed, 6 decimals>)
//   SAMFD(<int>, <int>, "<base64>")   (the size must be the text's length + 1)
//   SMMFD(<int>, <int>, <int>)        (each 0 .. 255)
//   SCVFD(<int>, <fixed, 6 decimals>) and SCMFD(<int>, <int>, <int>, "<base64>")
// Anything else decodes as kInvalid with the script kept in mText.
struct PageCall
{
  enum Kind
  {
    kInvalid,
    kParameterValue, // SPVFD
    kArbitrary,      // SAMFD
    kMidi,           // SMMFD
    kControlValue,   // SCVFD
    kControlMessage, // SCMFD
  };

  Kind mKind = kInvalid;
  std::string mText;
  int64_t mIndex = 0;  // parameter index, control tag or MIDI status
  int64_t mTag = 0;    // message tag, or MIDI data 1
  int64_t mSize = 0;   // the size written into the call, or MIDI data 2
  double mValue = 0.0; // SPVFD, SCVFD
  std::string mValueText;
  std::string mBytes; // decoded base64 data
  // SAMFD with tag -1 or -2 whose data is a JSON text: the parsed message
  // (discarded otherwise).
  nlohmann::json mJson = nlohmann::json(nlohmann::json::value_t::discarded);

  // The "id" of an editor message, or "" for none.
  std::string Id() const;
};

PageCall DecodePageCall(const std::string& script);
std::vector<PageCall> DecodePageCalls(const std::vector<std::string>& scripts);

// Short readable forms for failure messages.
std::string Describe(const PageCall& call);

} // namespace ostrilon::test
