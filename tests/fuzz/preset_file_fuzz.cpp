// A preset file under any input, loaded by name: a name of any bytes, and
// any bytes as the file that the name stands for in the Presets folder. A
// load that fails changes no parameter; a load that succeeds reports the
// cleaned name and leaves every parameter finite, inside its range and
// coupled, an engine that agrees with a fresh instance restored from the
// result, and a state that restores to itself. A file under a cleaned name is
// listed under that name. The instance then saves a
// preset that loads into a fresh instance with exactly its values. Nothing
// but those two preset files is ever written, and the loaded file stays as it
// was.

#include "plugin/preset_name.h"
#include "tests/fuzz/file_sandbox.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

using namespace ostrilon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  fuzz::FileSandbox& sandbox = fuzz::FileSandbox::Get();
  sandbox.Empty();
  FuzzedDataProvider data(bytes, size);
  const std::string requested = data.ConsumeRandomLengthString(96);
  const std::vector<uint8_t> file = data.ConsumeRemainingBytes<uint8_t>();

  std::unique_ptr<HeadlessHost> host = fuzz::CreatePlayingPlugin();
  VaskorOstrilon& plugin = fuzz::PluginOf(*host);
  host->SetParameterPlain(LaneParam(0, kLaneSteps), 12);
  host->SetParameterPlain(kTransposeStart, 7);
  for (int block = 0; block < 10; ++block)
    host->ProcessBlock();
  // Opening the editor fixes the Presets folder (and creates it).
  plugin.LoadPreferences();

  const std::optional<std::string> cleaned = SanitizePresetName(requested);
  const std::filesystem::path written = sandbox.PresetsFolder() / ((cleaned ? *cleaned : "unnamed") + ".json");
  if (cleaned)
    fuzz::WriteFile(written, file.data(), file.size());

  const std::vector<double> before = fuzz::ParameterValues(plugin);
  std::string name = requested;
  const bool loaded = plugin.LoadPreset(name);
  if (!loaded)
    fuzz::ExpectSameValues(before, plugin, "by a preset load that failed");
  fuzz::Expect(!loaded || (cleaned && name == *cleaned), "a load succeeded under another name than the cleaned one");
  fuzz::Expect(fuzz::ParameterBreaches(plugin), "after the preset load");
  if (cleaned)
  {
    fuzz::Expect(fuzz::ReadFile(written) == std::string(file.begin(), file.end()), "the loaded preset file changed");
    // A file saved under a cleaned name is always listed under it.
    const std::vector<std::string> listed = plugin.ListPresets();
    fuzz::Expect(listed.size() == 1 && listed.front() == *cleaned, "the preset \"" + *cleaned + "\" is not listed as itself");
  }

  for (int block = 0; block < 10; ++block)
    host->ProcessBlock();
  if (!loaded)
  {
    // Nothing changed: the host-parameter target holds such an instance to account.
    fuzz::ExpectStoppedInstance(*host, "after a failed preset load");
  }
  else
  {
    fuzz::ExpectSettledInstance(*host, "after the preset load", true);

    // What it saves, a fresh instance loads to the same values.
    std::string saved = "Round trip";
    fuzz::Expect(plugin.SavePreset(saved), "the instance could not save a preset");
    std::unique_ptr<HeadlessHost> other = fuzz::CreateHostedPlugin();
    VaskorOstrilon& fresh = fuzz::PluginOf(*other);
    fresh.LoadPreferences();
    fuzz::Expect(fresh.LoadPreset(saved), "a saved preset did not load");
    fuzz::ExpectSameValues(fuzz::ParameterValues(plugin), fresh, "between a saved preset and its load");
  }

  fuzz::Expect(sandbox.FilesOutsidePresets(), "by the preset operations");
  std::vector<std::string> strays;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.PresetsFolder()))
  {
    if (entry.path() != written && entry.path() != sandbox.PresetsFolder() / "Round trip.json")
      strays.push_back("a stray file in the Presets folder: " + entry.path().filename().string());
  }
  fuzz::Expect(strays, "by the preset operations");
  return 0;
}
