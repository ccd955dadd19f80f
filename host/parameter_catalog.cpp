/*
 * Reads a controller's parameters into descriptions, looks them up by name, explains names that do
 * not match and prints them as a table. Read sorts the bypass switch into a list of its own, so
 * Find does not return it, while Unknown and the table still account for it. An unmatched name is
 * tried as a host switch, then as a lane number out of range, then as a misspelling.
 */
#include "host/parameter_catalog.h"

#include "framework/utf16_text.h"
#include "host/parameter_meaning.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace ostrilon {

namespace {

// A state document holds the plug-in's settings only; the host keeps its bypass
// switch beside it, and a render always plays.
constexpr char kBypassNotSettable[] = "the render never bypasses, and --set and --state cannot set it";

// "Steps 12" is the prefix "Steps " and the lane number 12; a name without a number has none.
std::string_view PrefixOf(std::string_view name)
{
  size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
    --end;
  return name.substr(0, end);
}

} // namespace

std::string LowerCase(std::string_view text)
{
  // The lambda below takes unsigned char because tolower is undefined for negative values, which
  // the bytes of non-ASCII UTF-8 text can be as plain char.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

size_t EditDistance(const std::string& a, const std::string& b)
{
  // One row of the edit distance table is enough: before each pass, row[j] is the cost of turning
  // the first i - 1 characters of a into the first j of b. The starting row stands for an empty a,
  // which needs j insertions.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
  {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
    {
      // The old row[j] is saved before it is overwritten, as it is the diagonal neighbour of the
      // next column. From "tmpo" to "tempo" the result is 1, a single insertion.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

const char* ParameterDescription::Kind() const
{
  if (mStepCount == 0)
    return "float";
  // The list flag is tested before the step count, so a list of two entries is an enum and not a
  // bool.
  if (mList)
    return "enum";
  return mStepCount == 1 && mMin == 0.0 && mMax == 1.0 ? "bool" : "int";
}

double ParameterDescription::Constrain(double plain) const
{
  if (mStepCount > 0)
  {
    const double step = (mMax - mMin) / mStepCount;
    // A range of 1 to 16 with 15 steps has step 1: 3.4 becomes 3, and 20 stays 20 until the clamp
    // makes it 16.
    plain = std::round(plain / step) * step;
  }
  return std::clamp(plain, mMin, mMax);
}

ParameterCatalog ParameterCatalog::Read(vst3::IEditController& controller)
{
  ParameterCatalog catalog;
  const int32_t count = controller.getParameterCount();
  for (int32_t index = 0; index < count; ++index)
  {
    vst3::ParameterInfo info{};
    if (controller.getParameterInfo(index, info) != vst3::kResultOk)
      continue;
    // The bypass switch belongs to the host, not to the plug-in's settings.
    const bool hostSwitch = (info.flags & vst3::ParameterInfo::kIsBypass) != 0;
    ParameterDescription parameter;
    // A host switch is numbered by its position in the controller, a setting by its own id; the
    // table prints either in its index column.
    parameter.mId = hostSwitch ? static_cast<int>(index) : static_cast<int>(info.id);
    parameter.mName = Utf16ToUtf8(info.title, 128);
    parameter.mUnits = Utf16ToUtf8(info.units, 128);
    // The plain range is found by converting both ends of the normalized range, 0 and 1.
    parameter.mMin = controller.normalizedParamToPlain(info.id, 0.0);
    parameter.mMax = controller.normalizedParamToPlain(info.id, 1.0);
    parameter.mDefault = controller.normalizedParamToPlain(info.id, info.defaultNormalizedValue);
    parameter.mStepCount = info.stepCount;
    parameter.mList = (info.flags & vst3::ParameterInfo::kIsList) != 0;
    (hostSwitch ? catalog.mHostSwitches : catalog.mParameters).push_back(std::move(parameter));
  }
  return catalog;
}

const ParameterDescription* ParameterCatalog::Find(std::string_view name) const
{
  // The match is exact, including case. The pointer refers into the catalog and is good only as
  // long as its list is unchanged.
  for (const ParameterDescription& parameter : mParameters)
  {
    if (parameter.mName == name)
      return &parameter;
  }
  return nullptr;
}

std::string ParameterCatalog::Unknown(std::string_view name) const
{
  for (const ParameterDescription& hostSwitch : mHostSwitches)
  {
    if (hostSwitch.mName == name)
      return "'" + hostSwitch.mName + "' is the host's bypass switch, not a setting of the plug-in: " +
             kBypassNotSettable;
  }
  std::string message = "unknown parameter '" + std::string(name) + "'";

  // The right name with a lane number out of its range: say how that name counts lanes.
  const std::string_view prefix = PrefixOf(name);
  // The name needs both a prefix and a number: "Steps" or "12" alone goes on to the spelling
  // search.
  if (!prefix.empty() && prefix.size() < name.size())
  {
    long first = LONG_MAX;
    long last = -1;
    for (const ParameterDescription& parameter : mParameters)
    {
      // A parameter with this prefix but no number is passed over, since stol throws when it is
      // given no digits.
      if (PrefixOf(parameter.mName) != prefix || parameter.mName.size() == prefix.size())
        continue;
      const long lane = std::stol(parameter.mName.substr(prefix.size()));
      first = std::min(first, lane);
      last = std::max(last, lane);
    }
    // last is still -1 when no parameter shares the prefix. With "Steps 1" to "Steps 8" in the
    // catalog, "Steps 12" is answered with the lanes 1 to 8.
    if (last >= 0)
      return message + ": \"" + std::string(prefix) + "N\" numbers the lanes " + std::to_string(first) + " to " +
             std::to_string(last);
  }

  // Both sides are compared in lower case, so a slip in case alone has distance 0.
  const std::string wanted = LowerCase(name);
  const ParameterDescription* closest = nullptr;
  size_t best = SIZE_MAX;
  for (const ParameterDescription& parameter : mParameters)
  {
    const size_t distance = EditDistance(wanted, LowerCase(parameter.mName));
    // A strict comparison keeps the earliest parameter when several are equally close.
    if (distance < best)
    {
      best = distance;
      closest = &parameter;
    }
  }
  // Three edits are allowed for names up to 11 bytes, then a third of the length: 15 bytes allow
  // 5. A more distant match would be a misleading hint.
  if (closest && best <= std::max<size_t>(3, name.size() / 3))
    message += " (did you mean '" + closest->mName + "'?)";
  return message + "; ostrilon-host params lists every name";
}

std::string FormatPlain(double value)
{
  std::ostringstream text;
  // Ten significant digits without trailing zeros: 120.0 prints as 120 and 0.1 as 0.1.
  text << std::setprecision(10) << value;
  return text.str();
}

void PrintParameterTable(std::ostream& out, const ParameterCatalog& catalog)
{
  // setw lasts for one output only, so each cell sets it again. Text wider than its column is not
  // cut but pushes the rest of the row to the right.
  const auto column = [&out](const std::string& text, int width) { out << std::left << std::setw(width) << text; };
  column("index", 7);
  column("name", 24);
  column("kind", 7);
  column("min", 8);
  column("max", 8);
  column("default", 9);
  column("unit", 22);
  out << "meaning\n";
  for (const ParameterDescription& parameter : catalog.All())
  {
    column(std::to_string(parameter.mId), 7);
    column("\"" + parameter.mName + "\"", 24);
    column(parameter.Kind(), 7);
    column(FormatPlain(parameter.mMin), 8);
    column(FormatPlain(parameter.mMax), 8);
    column(FormatPlain(parameter.mDefault), 9);
    // The unit as the editor shows it; the plug-in's own label for a parameter this host does not know.
    const ParameterMeaning meaning = MeaningOf(parameter.mName);
    const std::string unit =
      !meaning.mMeaning.empty() ? std::string(meaning.mUnit) : parameter.mUnits.empty() ? "-" : parameter.mUnits;
    // Without a meaning the unit ends the row, so it is written without padding.
    if (meaning.mMeaning.empty())
      out << unit << '\n';
    else
    {
      column(unit, 22);
      out << meaning.mMeaning << '\n';
    }
  }
  // Host switches come after the settings, with a fixed text in place of a looked-up meaning.
  for (const ParameterDescription& hostSwitch : catalog.HostSwitches())
  {
    column(std::to_string(hostSwitch.mId), 7);
    column("\"" + hostSwitch.mName + "\"", 24);
    column(hostSwitch.Kind(), 7);
    column(FormatPlain(hostSwitch.mMin), 8);
    column(FormatPlain(hostSwitch.mMax), 8);
    column(FormatPlain(hostSwitch.mDefault), 9);
    column("-", 22);
    out << "the host's bypass switch: 1 stops every lane as a stopped transport does; " << kBypassNotSettable
        << '\n';
  }
}

} // namespace ostrilon
