#pragma once

#include "framework/vst3/edit_controller.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// One parameter as the host's edit controller describes it, in plain values.
struct ParameterDescription
{
  int mId = 0;
  std::string mName;
  std::string mUnits;
  double mMin = 0.0;
  double mMax = 1.0;
  double mDefault = 0.0;
  // Whole steps from min to max; 0 for a continuous parameter.
  int mStepCount = 0;
  bool mList = false;

  // "bool", "enum", "int" or "float".
  const char* Kind() const;
  // The plain value a parameter keeps of plain: rounded to a whole step
  // (halves away from zero) when stepped, then clamped to the range.
  double Constrain(double plain) const;
};

// Every parameter of a plug-in, found by its exact name as a user types it.
class ParameterCatalog
{
public:
  static ParameterCatalog Read(vst3::IEditController& controller);

  // The plug-in's settings: what a state document and --set name.
  const std::vector<ParameterDescription>& All() const { return mParameters; }
  const ParameterDescription* Find(std::string_view name) const;
  // Why name is none of the settings: the host's own switch, or a name
  // mistyped, with the one likely meant.
  std::string Unknown(std::string_view name) const;
  // The host's bypass switch: a parameter the host sees beside the settings,
  // kept by the host rather than in the plug-in's state. Empty without one.
  const std::vector<ParameterDescription>& HostSwitches() const { return mHostSwitches; }

private:
  std::vector<ParameterDescription> mParameters;
  std::vector<ParameterDescription> mHostSwitches;
};

// One line per parameter the host sees: index, exact name (quoted, so every
// blank shows), kind, range, default, unit and meaning; the host's switches
// last, saying why they cannot be set.
void PrintParameterTable(std::ostream& out, const ParameterCatalog& catalog);

// For suggesting the name a user likely meant: text in lower case (ASCII), and
// the number of single-character edits that turn a into b.
std::string LowerCase(std::string_view text);
size_t EditDistance(const std::string& a, const std::string& b);

// A plain value as the command line prints it: shortest form, no trailing zeros.
std::string FormatPlain(double value);

} // namespace ostrilon
