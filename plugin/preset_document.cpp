/*
 * Converts between the state document and preset files. One direction parses a state text, adds
 * the preset's name and prints it again; the other turns a parsed document into parameter indices
 * and values. Both return nothing rather than a partial result, so a caller can apply what it gets
 * without checking entries again.
 */
#include "plugin/preset_document.h"

#include "common/bounded_json.h"
#include "common/utf8_path.h"

#include <cmath>

namespace ostrilon {

using nlohmann::json;

std::optional<std::string> BuildPresetText(std::string_view stateText, std::string_view name)
{
  if (!IsValidUtf8(name))
    return std::nullopt;
  try
  {
    std::optional<json> document = ParseJsonBounded(stateText);
    if (!document || !document->is_object())
      return std::nullopt;
    const auto params = document->find("params");
    if (params == document->end() || !params->is_array())
      return std::nullopt;
    (*document)["name"] = std::string(name);
    return DumpJson(*document, 2);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

namespace {

bool FiniteNumber(const json& value, double& out)
{
  if (!value.is_number())
    return false;
  // Integers are converted too, so 3 and 3.0 give the same value. out is meaningful only when the
  // result is true.
  out = value.get<double>();
  return std::isfinite(out);
}

} // namespace

std::optional<std::vector<ParamAssignment>> PresetAssignments(const json& document, const ParameterNames& names)
{
  try
  {
    if (!document.is_object())
      return std::nullopt;
    const auto params = document.find("params");
    if (params == document.end() || !(params->is_array() || params->is_object()))
      return std::nullopt;
    // With 10 parameters, 20 entries pass and 21 are refused before any is examined.
    const size_t maxEntries = 2 * static_cast<size_t>(names.Count());
    if (params->empty() || params->size() > maxEntries)
      return std::nullopt;

    std::vector<ParamAssignment> assignments;
    // The number is checked before the name is looked up, so an unknown name with a text value
    // still refuses the whole document. TakeEntry in state_document.cpp has the opposite order.
    const auto take = [&](std::string_view name, const json& value) {
      double plain = 0.0;
      if (!FiniteNumber(value, plain))
        return false;
      if (const int index = names.Find(name); index >= 0)
        assignments.push_back({index, plain});
      return true;
    };

    if (params->is_array())
    {
      for (const json& entry : *params)
      {
        if (!entry.is_object())
          return std::nullopt;
        const auto name = entry.find("name");
        const auto value = entry.find("value");
        if (name == entry.end() || !name->is_string() || value == entry.end())
          return std::nullopt;
        if (!take(name->get_ref<const std::string&>(), *value))
          return std::nullopt;
      }
    }
    else
    {
      // items() supplies the member names; a plain loop over a JSON object yields only its values.
      for (const auto& [name, value] : params->items())
        if (!take(name, value))
          return std::nullopt;
    }
    return LastValuePerParameter(assignments);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

} // namespace ostrilon
