/*
 * Loads the editor's two settings from a JSON file and writes them back. Both directions go
 * through one loader that yields either a JSON object or nothing, so an unusable file means
 * defaults when reading and an empty object when writing. A write is read, modify, replace: the
 * loaded object is carried over and just the two known keys are set in it.
 */
#include "plugin/preferences_file.h"

#include "common/atomic_file_write.h"
#include "common/bounded_file_read.h"
#include "common/bounded_json.h"
#include "common/utf8_path.h"

#include <cstdint>
#include <optional>
#include <system_error>

namespace ostrilon {

using nlohmann::json;

namespace {

// The current file as an object, or nothing.
std::optional<json> ReadPreferencesObject(const std::string& dataFolder)
{
  if (dataFolder.empty())
    return std::nullopt;
  const std::optional<std::string> text = ReadSmallRegularFile(PreferencesFilePath(dataFolder));
  if (!text)
    return std::nullopt;
  std::optional<json> document = ParseJsonBounded(*text);
  if (!document || !document->is_object())
    return std::nullopt;
  return document;
}

// An integer 0 to 2, compared before any narrowing, so that 2^32 + 1 does not
// pass as 1.
int DarkFrom(const json& document)
{
  const auto dark = document.find("dark");
  if (dark == document.end())
    return kDefaultDark;
  // is_number_integer is also true for unsigned values, so this test comes first. A 1 in the file
  // is stored unsigned and handled here, a -1 reaches the signed branch, and a 1.0 matches neither
  // and gives the default.
  if (dark->is_number_unsigned())
  {
    const auto value = dark->get<uint64_t>();
    return value <= 2 ? static_cast<int>(value) : kDefaultDark;
  }
  if (dark->is_number_integer())
  {
    const auto value = dark->get<int64_t>();
    return value >= 0 && value <= 2 ? static_cast<int>(value) : kDefaultDark;
  }
  return kDefaultDark;
}

bool TooltipsFrom(const json& document)
{
  const auto tooltips = document.find("tooltips");
  // The type test comes before get<bool>, which throws on a number. Without it, "tooltips": 1
  // would end in ReadPreferencesFile's catch and lose a valid "dark" as well.
  if (tooltips == document.end() || !tooltips->is_boolean())
    return kDefaultTooltips;
  return tooltips->get<bool>();
}

} // namespace

std::string PreferencesFilePath(const std::string& dataFolder)
{
  if (dataFolder.empty())
    return {};
  return dataFolder + "/preferences.json";
}

EditorPreferenceValues ReadPreferencesFile(const std::string& dataFolder)
{
  try
  {
    const std::optional<json> document = ReadPreferencesObject(dataFolder);
    if (!document)
      return {};
    return {DarkFrom(*document), TooltipsFrom(*document)};
  }
  catch (...)
  {
    return {};
  }
}

bool WritePreferencesFile(const std::string& dataFolder, EditorPreferenceValues values)
{
  if (dataFolder.empty())
    return false;
  try
  {
    // The error is not examined; the write below decides the result.
    std::error_code ignored;
    std::filesystem::create_directory(PathFromUtf8(dataFolder), ignored);

    json document = ReadPreferencesObject(dataFolder).value_or(json::object());
    document["dark"] = values.mDark;
    document["tooltips"] = values.mTooltips;
    // The text is complete before the file is touched.
    const std::optional<std::string> text = DumpJson(document);
    if (!text)
      return false;
    return WriteFileAtomically(PreferencesFilePath(dataFolder), *text);
  }
  catch (...)
  {
    return false;
  }
}

} // namespace ostrilon
