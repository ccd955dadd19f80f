#pragma once

#include <string_view>

namespace ostrilon {

// What a parameter means to a musician, for the command line's parameter list:
// its unit as the editor shows the value, and one line on what it does.
struct ParameterMeaning
{
  // "Hz", "%", "semitones", "steps per whole note", ...; "-" for none.
  std::string_view mUnit = "-";
  std::string_view mMeaning;
};

// By the parameter's exact name; a name this plug-in does not have gets an
// empty meaning.
ParameterMeaning MeaningOf(std::string_view name);

} // namespace ostrilon
