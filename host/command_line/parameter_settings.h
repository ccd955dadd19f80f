#pragma once

#include "host/command_line/parameter_catalog.h"
#include "host/command_line/render_options.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// The command line's --set values reach the plug-in as one saved state: the
// instance's own state document with the named values replaced, restored at
// once. The plug-in then applies every value in its own order, so the result
// does not depend on the order of the --set options (a lane's Steps and Beats
// limit each other).

// The document with each setting's parameter given its value; nothing when the
// document is no state document or lacks one of the names.
std::optional<std::string> DocumentWithSettings(const std::string& document,
                                                const std::vector<ParameterSetting>& settings);

// The plain values of a state document by parameter name (empty when it is none).
std::map<std::string, double> ValuesInDocument(const std::string& document);

// One line, in parameter order, for every parameter whose value the plug-in
// changed on restoring the state requested (a --state document, or the
// document with the --set values in place): what the value became and why
// (clamped to the range, rounded to a step, or moved by the parameter it is
// coupled to). Each line starts with option. A parameter that was not set
// itself, but moved along with one that was, is named with the value it had.
std::vector<std::string> ExplainSettingChanges(std::string_view option, const std::vector<ParameterSetting>& settings,
                                               const ParameterCatalog& catalog,
                                               const std::map<std::string, double>& requested,
                                               const std::map<std::string, double>& restored);

} // namespace ostrilon
