/*
 * Turns parameter names into indices and reduces a document's repeated assignments to one value
 * per parameter.
 */
#include "plugin/parameter_values.h"

#include <map>

namespace ostrilon {

ParameterNames::ParameterNames(const std::vector<std::string>& namesInIndexOrder)
  : mCount(static_cast<int>(namesInIndexOrder.size()))
{
  for (int index = 0; index < mCount; ++index)
    mIndexByName.emplace(namesInIndexOrder[static_cast<size_t>(index)], index); // keeps the first
}

int ParameterNames::Find(std::string_view name) const
{
  const auto found = mIndexByName.find(name);
  return found == mIndexByName.end() ? -1 : found->second;
}

std::vector<ParamAssignment> LastValuePerParameter(const std::vector<ParamAssignment>& inDocumentOrder)
{
  // The ordered map both overwrites earlier values and sorts by index: (5, 1.0), (2, 3.0), (5,
  // 4.0) becomes (2, 3.0), (5, 4.0).
  std::map<int, double> lastValues;
  for (const ParamAssignment& assignment : inDocumentOrder)
    lastValues[assignment.mIndex] = assignment.mValue;
  std::vector<ParamAssignment> result;
  result.reserve(lastValues.size());
  for (const auto& [index, value] : lastValues)
    result.push_back({index, value});
  return result;
}

} // namespace ostrilon
