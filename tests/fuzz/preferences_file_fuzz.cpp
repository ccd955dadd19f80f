// The preferences file under any input, as an editor that opens finds it and
// a change of preference rewrites it. The values read are those the file
// holds when it is a JSON object with an integer "dark" of 0 to 2 and a
// boolean "tooltips", the defaults otherwise; the rewrite keeps every other
// key of an object, writes compact sorted JSON that reads back to the values
// written, and touches no file but the preferences file (the Presets folder
// is created, empty). The instance's parameters stay bit for bit as they were.

#include "common/bounded_file_read.h"
#include "tests/fuzz/file_sandbox.h"
#include "tests/fuzz/fuzz_support.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

using namespace ostrilon;
using nlohmann::json;

namespace {

int Depth(const json& value)
{
  int deepest = 0;
  if (value.is_structured())
  {
    for (const json& element : value)
      deepest = std::max(deepest, Depth(element));
    return deepest + 1;
  }
  return 0;
}

// The object the file holds, as an editor must understand it, or nothing.
std::optional<json> ObjectOf(const std::string& text)
{
  // Strict JSON has no zero byte anywhere (the parser would stop at one).
  if (static_cast<int64_t>(text.size()) >= kMaxSmallFileBytes || text.find('\0') != std::string::npos)
    return std::nullopt;
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object() || Depth(document) > 64)
    return std::nullopt;
  return document;
}

int ExpectedDark(const std::optional<json>& document)
{
  if (!document || !document->contains("dark"))
    return 2;
  const json& dark = (*document)["dark"];
  if (dark.is_number_unsigned())
    return dark.get<uint64_t>() <= 2 ? static_cast<int>(dark.get<uint64_t>()) : 2;
  if (dark.is_number_integer())
    return dark.get<int64_t>() >= 0 && dark.get<int64_t>() <= 2 ? static_cast<int>(dark.get<int64_t>()) : 2;
  return 2;
}

bool ExpectedTooltips(const std::optional<json>& document)
{
  if (!document || !document->contains("tooltips") || !(*document)["tooltips"].is_boolean())
    return true;
  return (*document)["tooltips"].get<bool>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  fuzz::FileSandbox& sandbox = fuzz::FileSandbox::Get();
  sandbox.Empty();
  const std::filesystem::path file = sandbox.DataFolder() / "preferences.json";
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  fuzz::WriteFile(file, bytes, size);

  // The preferences touch nothing of an instance but the theme, the tooltips
  // and the Presets folder, which every run sets afresh: one instance serves
  // all runs.
  static std::unique_ptr<HeadlessHost> host = fuzz::CreateHostedPlugin();
  VaskorOstrilon& plugin = fuzz::PluginOf(*host);
  plugin.mDark.exchange(2);
  plugin.mTooltips.exchange(true);
  const std::vector<double> before = fuzz::ParameterValues(plugin);

  plugin.LoadPreferences();
  const std::optional<json> document = ObjectOf(text);
  fuzz::Expect(plugin.mDark.load() == ExpectedDark(document),
               "theme " + std::to_string(plugin.mDark.load()) + " read, " + std::to_string(ExpectedDark(document)) +
                 " expected");
  fuzz::Expect(plugin.mTooltips.load() == ExpectedTooltips(document), "tooltips read wrong");
  fuzz::Expect(fuzz::ReadFile(file) == text, "reading the preferences changed the file");

  // The user picks another theme and switches tooltips.
  const int dark = (plugin.mDark.load() + 1 + static_cast<int>(size % 2)) % 3;
  const bool tooltips = !plugin.mTooltips.load();
  plugin.mDark.exchange(dark);
  plugin.mTooltips.exchange(tooltips);
  plugin.SavePreferences();

  const std::string rewritten = fuzz::ReadFile(file);
  const json saved = json::parse(rewritten, nullptr, false);
  fuzz::Expect(saved.is_object() && saved.dump() == rewritten, "the rewritten file is no compact JSON object: " + rewritten);
  fuzz::Expect(saved.value("dark", json()) == json(dark) && saved.value("tooltips", json()) == json(tooltips),
               "the rewritten file holds other values: " + rewritten);
  json others = document ? *document : json::object();
  others.erase("dark");
  others.erase("tooltips");
  for (const auto& [key, value] : others.items())
    fuzz::Expect(saved.contains(key) && saved[key] == value, "the rewrite lost the key \"" + key + "\"");
  fuzz::Expect(saved.size() == others.size() + 2, "the rewrite added keys: " + rewritten);

  plugin.mDark.exchange(2);
  plugin.mTooltips.exchange(true);
  plugin.LoadPreferences();
  fuzz::Expect(plugin.mDark.load() == dark && plugin.mTooltips.load() == tooltips,
               "the rewritten preferences read back differently");

  fuzz::Expect(sandbox.FilesOutsidePresets({file}), "by the preferences");
  fuzz::Expect(std::filesystem::is_directory(sandbox.PresetsFolder()), "opening the editor created no Presets folder");
  fuzz::Expect(std::filesystem::is_empty(sandbox.PresetsFolder()), "the preferences wrote into the Presets folder");
  fuzz::ExpectSameValues(before, plugin, "by the preferences");
  return 0;
}
