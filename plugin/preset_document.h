#pragma once

#include "plugin/parameter_values.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// A preset file is the state document with one more key, "name", written with
// an indent of 2 blanks per level.

// The preset text for a state text and a preset name. Nothing when the state
// is not an object whose "params" is an array, or the name is not valid UTF-8.
// Never throws.
std::optional<std::string> BuildPresetText(std::string_view stateText, std::string_view name);

// The values a preset document sets, checked completely before anything is
// used. "params" must be an array of objects, each with a string "name" and a
// number "value" (other keys ignored), or an object whose member names are
// parameter names and whose member values are numbers; either with 1 to twice
// the parameter count entries, every number finite. Nothing when any of that
// fails. Entries naming no parameter are skipped; the result has one
// assignment per named parameter (the last one wins), in index order. The
// file's own "name" and "version" are not examined. Never throws.
std::optional<std::vector<ParamAssignment>> PresetAssignments(const nlohmann::json& document,
                                                              const ParameterNames& names);

} // namespace ostrilon
