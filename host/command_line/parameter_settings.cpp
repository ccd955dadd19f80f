/*
 * Works on a JSON document whose "params" array holds objects with a name and a value.
 * DocumentWithSettings writes new values into it and ValuesInDocument reads them out as a map,
 * both through the same check of the document's form. ExplainSettingChanges compares two such
 * maps, the values asked for and those found afterwards, and words the reason for each difference.
 */
#include "host/command_line/parameter_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrilon {

namespace {

using Json = nlohmann::json;

std::optional<Json> ParseDocument(const std::string& document)
{
  Json json = Json::parse(document, nullptr, false);
  // The false above makes a syntax error yield a discarded value instead of an exception. The
  // tests run in this order because looking up "params" is only valid on an object that has it.
  if (json.is_discarded() || !json.is_object() || !json.contains("params") || !json["params"].is_array())
    return std::nullopt;
  return json;
}

// The lane number a per-lane name ends with ("Steps 12" gives "12").
std::string LaneOf(const std::string& name)
{
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
    --start;
  return name.substr(start);
}

// rfind limited to position 0 compares only the start and does not search the rest of the text.
bool StartsWith(const std::string& text, const char* prefix)
{
  return text.rfind(prefix, 0) == 0;
}

// Why a coupled parameter moved the setting from constrained to actual.
std::string CouplingReason(const std::string& name, const std::map<std::string, double>& values)
{
  const std::string lane = LaneOf(name);
  // Gives "?" for a coupled parameter that is not in the map, so the sentence can still be built.
  const auto valueOf = [&values](const std::string& other) {
    const auto found = values.find(other);
    return found == values.end() ? std::string("?") : FormatPlain(found->second);
  };
  if (StartsWith(name, "Steps "))
    return "raised to Beats " + lane + " (" + valueOf("Beats " + lane) + "): a lane has at least as many steps as beats";
  if (StartsWith(name, "Beats "))
    return "lowered to Steps " + lane + " (" + valueOf("Steps " + lane) + "): a lane has at most as many beats as steps";
  if (StartsWith(name, "Shift "))
    return "lowered to Steps " + lane + " (" + valueOf("Steps " + lane) + "): a lane shifts by at most its steps";
  if (StartsWith(name, "Custom stored "))
    return "kept on while Custom pattern " + lane + " is on";
  return "changed by the plug-in";
}

} // namespace

// Works on a parsed copy, so one unknown name fails the whole call and leaves the caller's text as
// it was. Settings are applied in order; a later one for the same name wins.
std::optional<std::string> DocumentWithSettings(const std::string& document,
                                                const std::vector<ParameterSetting>& settings)
{
  std::optional<Json> json = ParseDocument(document);
  if (!json)
    return std::nullopt;
  for (const ParameterSetting& setting : settings)
  {
    bool found = false;
    for (Json& parameter : (*json)["params"])
    {
      // An entry without a name yields null here, which equals no string, so it is passed over.
      if (parameter.is_object() && parameter.value("name", Json()) == setting.mName)
      {
        parameter["value"] = setting.mValue;
        found = true;
      }
    }
    if (!found)
      return std::nullopt;
  }
  return json->dump();
}

// A document that cannot be read gives an empty map, just like one without parameters. When a name
// occurs twice, the last value stays.
std::map<std::string, double> ValuesInDocument(const std::string& document)
{
  std::map<std::string, double> values;
  const std::optional<Json> json = ParseDocument(document);
  if (!json)
    return values;
  for (const Json& parameter : (*json)["params"])
  {
    // The types are checked first because get throws on a value of the wrong type.
    if (parameter.is_object() && parameter.contains("name") && parameter["name"].is_string() &&
        parameter.contains("value") && parameter["value"].is_number())
      values[parameter["name"].get<std::string>()] = parameter["value"].get<double>();
  }
  return values;
}

std::vector<std::string> ExplainSettingChanges(std::string_view option, const std::vector<ParameterSetting>& settings,
                                               const ParameterCatalog& catalog,
                                               const std::map<std::string, double>& requested,
                                               const std::map<std::string, double>& restored)
{
  std::vector<std::string> lines;
  // Going through the catalog rather than the settings also reports parameters that were moved
  // without being set, and puts the lines in catalog order.
  for (const ParameterDescription& parameter : catalog.All())
  {
    const auto asked = requested.find(parameter.mName);
    const auto actual = restored.find(parameter.mName);
    if (asked == requested.end() || actual == restored.end() || asked->second == actual->second)
      continue;
    const double value = asked->second;
    // Never stays empty: a changed value was either altered by Constrain or differs from what
    // Constrain returns.
    std::vector<std::string> reasons;
    if (value < parameter.mMin || value > parameter.mMax)
      reasons.push_back("clamped to the range " + FormatPlain(parameter.mMin) + " to " + FormatPlain(parameter.mMax));
    else if (parameter.Constrain(value) != value)
      reasons.push_back("rounded to a whole step");
    // What the parameter's own limits do not explain is put down to another parameter. If 40 is
    // constrained to 32 but 8 comes back, both reasons are given, joined by ", then ".
    if (parameter.Constrain(value) != actual->second)
      reasons.push_back(CouplingReason(parameter.mName, restored));

    const auto setting = std::find_if(settings.begin(), settings.end(), [&parameter](const ParameterSetting& s) {
      return s.mName == parameter.mName;
    });
    std::string line = std::string(option) + ": " + parameter.mName;
    // A parameter that was set is shown with the setting's own text; one that merely followed
    // shows its requested value after "was".
    if (setting != settings.end())
      line += "=" + setting->mText + " became " + FormatPlain(actual->second) + " (";
    else
      line += " became " + FormatPlain(actual->second) + " (was " + FormatPlain(value) + "; ";
    for (size_t i = 0; i < reasons.size(); ++i)
      line += (i > 0 ? ", then " : "") + reasons[i];
    lines.push_back(line + ")");
  }
  return lines;
}

} // namespace ostrilon
