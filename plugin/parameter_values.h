#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrilon {

// The state and the preset files store parameter values under the parameters'
// names. These types carry values between those documents and the parameter
// objects without this code knowing the parameter table.

// A parameter's name and plain value, as written into a document.
struct NamedValue
{
  std::string_view mName;
  double mValue = 0.0;
};

// A plain value a document gives the parameter at an index. The value is as
// the document holds it; the parameter constrains it to its range and step.
struct ParamAssignment
{
  int mIndex = 0;
  double mValue = 0.0;

  bool operator==(const ParamAssignment&) const = default;
};

// The parameter names in index order, looked up by name (byte for byte,
// case-sensitive). Build it once from the parameter table.
class ParameterNames
{
public:
  explicit ParameterNames(const std::vector<std::string>& namesInIndexOrder);

  // The first index carrying the name, or -1.
  int Find(std::string_view name) const;
  int Count() const { return mCount; }

private:
  struct NameHash
  {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };

  std::unordered_map<std::string, int, NameHash, std::equal_to<>> mIndexByName;
  int mCount = 0;
};

// Assignments in the order a document made them, reduced to one per parameter
// (the document's last value for it) and sorted by index.
std::vector<ParamAssignment> LastValuePerParameter(const std::vector<ParamAssignment>& inDocumentOrder);

} // namespace ostrilon
