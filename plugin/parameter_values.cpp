#include "plugin/parameter_values.h"

#include <algorithm>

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

std::vector<ParamAssignment> LastValuePerParameter(std::vector<ParamAssignment> inDocumentOrder)
{
  std::stable_sort(inDocumentOrder.begin(), inDocumentOrder.end(),
                   [](const ParamAssignment& a, const ParamAssignment& b) { return a.mIndex < b.mIndex; });
  std::vector<ParamAssignment> result;
  result.reserve(inDocumentOrder.size());
  for (const ParamAssignment& assignment : inDocumentOrder)
  {
    if (!result.empty() && result.back().mIndex == assignment.mIndex)
      result.back() = assignment;
    else
      result.push_back(assignment);
  }
  return result;
}

} // namespace ostrilon
