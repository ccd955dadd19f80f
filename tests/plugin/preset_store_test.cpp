#include "plugin/preset_store.h"

#include "framework/user_data_folder.h"
#include "plugin/preset_document.h"
#include "plugin/state_document.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace ostrilon {
namespace {

using Assignments = std::vector<ParamAssignment>;
using Names = std::vector<std::string>;

const std::vector<std::string> kNames{"Steps 0", "Beats 0", "Solo 1"};

class PresetStore : public testing::Test
{
protected:
  void SetUp() override { mFolder = PresetsFolderPath(UserDataFolderPath("VaskorOstrilon")); }

  static std::string StateText(double steps, double beats, double solo)
  {
    const NamedValue values[] = {{"Steps 0", steps}, {"Beats 0", beats}, {"Solo 1", solo}};
    return *BuildStateText(values);
  }

  std::string FilePath(const std::string& name) const { return mFolder + "/" + name + ".json"; }

  void WriteFile(const std::string& name, const std::string& bytes) const
  {
    std::filesystem::create_directories(mFolder);
    std::ofstream(FilePath(name), std::ios::binary) << bytes;
  }

  std::string Content(const std::string& name) const
  {
    std::ifstream in(FilePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::optional<Assignments> Load(std::string name) const
  {
    return LoadPresetValues(mFolder, name, mNames, DeviceNames::kAllowed);
  }

  test::ScopedDataHome mHome;
  std::string mFolder;
  ParameterNames mNames{kNames};
};

TEST_F(PresetStore, TheFolderIsPresetsInTheUserDataFolder)
{
  EXPECT_EQ(mFolder, mHome.ProductFolder() + "/Presets");
  EXPECT_EQ(PresetsFolderPath(""), "");
  EXPECT_TRUE(CreatePresetsFolder(mFolder));
  EXPECT_TRUE(std::filesystem::is_directory(mFolder));
}

TEST_F(PresetStore, SaveThenLoadUnderTheCleanedName)
{
  std::string name = "  My Kit...  ";
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  EXPECT_EQ(name, "My Kit") << "the caller reports the name actually used";
  EXPECT_EQ(Content("My Kit"), *BuildPresetText(StateText(8, 5, 1), "My Kit"));
  EXPECT_EQ(ListPresets(mFolder), Names{"My Kit"});

  std::string asked = " My Kit ";
  const std::optional<Assignments> values = LoadPresetValues(mFolder, asked, mNames, DeviceNames::kAllowed);
  EXPECT_EQ(asked, "My Kit");
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(*values, (Assignments{{0, 8.0}, {1, 5.0}, {2, 1.0}}));
}

TEST_F(PresetStore, SavingOverAPresetReplacesIt)
{
  std::string name = "Kit";
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(12, 3, 0), DeviceNames::kAllowed));
  EXPECT_EQ(ListPresets(mFolder), Names{"Kit"});
  EXPECT_EQ(Load("Kit"), (Assignments{{0, 12.0}, {1, 3.0}, {2, 0.0}}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder), {}), 1) << "something besides Kit.json";
}

TEST_F(PresetStore, FailedSavesWriteNothingAndKeepTheName)
{
  struct Case { const char* what; std::string folder; std::string name; std::string state; };
  const Case cases[] = {
    {"folder not known", "", "Kit", StateText(8, 5, 1)},
    {"invalid name", mFolder, " .. ", StateText(8, 5, 1)},
    {"name not UTF-8", mFolder, "Kit\xFF", StateText(8, 5, 1)},
    {"state not a document", mFolder, "Kit", "{\"params\":"},
    {"state without params array", mFolder, "Kit", R"({"params":{}})"},
  };
  for (const Case& c : cases)
  {
    std::string name = c.name;
    EXPECT_FALSE(SavePresetFile(c.folder, name, c.state, DeviceNames::kAllowed)) << c.what;
    EXPECT_EQ(ListPresets(mFolder), Names{}) << c.what;
  }
  std::string name = " Kit ";
  EXPECT_FALSE(SavePresetFile("", name, StateText(8, 5, 1)));
  EXPECT_EQ(name, " Kit ") << "an unknown folder leaves the name as asked";
}

TEST_F(PresetStore, AFolderThatCannotBeCreatedFailsTheSave)
{
  std::filesystem::create_directories(mHome.ProductFolder());
  std::ofstream(mFolder) << "a file where the folder belongs";
  std::string name = "Kit";
  EXPECT_FALSE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  EXPECT_FALSE(CreatePresetsFolder(mFolder));
}

TEST_F(PresetStore, ListingTakesOnlyWellNamedJsonFilesInByteOrder)
{
  for (const char* name : {"Zeta", "alpha", "Beta", " lead", "trail.", "a:b", "B\xC3\xA4ss", "\xFF" "bad"})
    WriteFile(name, "{}");
  std::ofstream(mFolder + "/notes.txt") << "{}";
  std::ofstream(mFolder + "/UPPER.JSON") << "{}";
  std::ofstream(mFolder + "/.json") << "{}";
  std::ofstream(mFolder + "/Kit.json.123-0.tmp") << "{}";
  std::ofstream(mFolder + "/" + std::string(65, 'l') + ".json") << "{}";
  std::filesystem::create_directory(mFolder + "/folder.json");
  std::filesystem::create_directories(mFolder + "/sub");
  std::ofstream(mFolder + "/sub/nested.json") << "{}";
  ASSERT_EQ(mkfifo((mFolder + "/fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", mFolder + "/device.json");
  std::filesystem::create_symlink(mFolder + "/Zeta.json", mFolder + "/linked.json");

  EXPECT_EQ(ListPresets(mFolder), (Names{"Beta", "B\xC3\xA4ss", "Zeta", "alpha", "linked"}));
  EXPECT_EQ(ListPresets(""), Names{});
  EXPECT_EQ(ListPresets(mFolder + "/missing"), Names{});
}

TEST_F(PresetStore, DeviceNamesAreNotListedWhereTheyAreRefused)
{
  WriteFile("CON", "{}");
  WriteFile("Kit", "{}");
  EXPECT_EQ(ListPresets(mFolder, DeviceNames::kAllowed), (Names{"CON", "Kit"}));
  EXPECT_EQ(ListPresets(mFolder, DeviceNames::kRefused), Names{"Kit"});
  std::string name = "con";
  EXPECT_FALSE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kRefused));
}

TEST_F(PresetStore, EveryFileWrittenLiesInsideThePresetsFolder)
{
  const std::string names[] = {"../escape", "..\\escape", "/absolute", "a/../../b", "sub/dir", "C:\\x", "..", "./.",
                         "~/home", "\\\\server\\share", std::string(70, '.')};
  for (const std::string& requested : names)
  {
    std::string name = requested;
    SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed);
  }
  EXPECT_EQ(ListPresets(mFolder), (Names{".._escape", "._", "C__x", "__server_share", "_absolute", "a_.._.._b",
                                         "sub_dir", "~_home"}));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mHome.DataHome().parent_path()))
  {
    if (!entry.is_directory())
    {
      EXPECT_EQ(entry.path().parent_path(), std::filesystem::path(mFolder)) << entry.path();
    }
  }
}

TEST_F(PresetStore, HostileFolderContentsFailTheLoadCleanly)
{
  std::filesystem::create_directories(mFolder + "/folder.json");
  ASSERT_EQ(mkfifo((mFolder + "/fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", mFolder + "/device.json");
  std::filesystem::create_symlink(mFolder + "/missing.json", mFolder + "/dangling.json");
  std::ofstream(mFolder + "/huge.json").close();
  std::filesystem::resize_file(mFolder + "/huge.json", std::uintmax_t{1} << 40);
  WriteFile("deep", "{\"params\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  WriteFile("overflow", R"({"params":{"Steps 0":1e400}})");
  WriteFile("text", "not json");
  WriteFile("missing value", R"({"params":[{"name":"Steps 0"}]})");

  for (const char* name : {"folder", "fifo", "device", "dangling", "huge", "deep", "overflow", "text",
                           "missing value", "absent"})
    EXPECT_FALSE(Load(name).has_value()) << name;
  std::string name = "Kit";
  EXPECT_FALSE(LoadPresetValues("", name, mNames).has_value());
  name = "..";
  EXPECT_FALSE(LoadPresetValues(mFolder, name, mNames).has_value());
}

TEST_F(PresetStore, ACrashInTheMiddleOfASaveLeavesTheOldPresetAndNoTemporaryInTheList)
{
  std::string name = "Kit";
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  const std::string before = Content("Kit");

  const test::ChildEnd end = test::RunWithFileSizeLimit(before.size() / 2, true, [&] {
    std::string again = "Kit";
    SavePresetFile(mFolder, again, StateText(12, 3, 0), DeviceNames::kAllowed);
    return 0;
  });
  ASSERT_TRUE(end.mKilled) << "the child was meant to die in the middle of the write";

  EXPECT_EQ(Content("Kit"), before);
  EXPECT_EQ(ListPresets(mFolder), Names{"Kit"});
  EXPECT_EQ(Load("Kit"), (Assignments{{0, 8.0}, {1, 5.0}, {2, 1.0}}));

  std::string after = "Kit";
  ASSERT_TRUE(SavePresetFile(mFolder, after, StateText(12, 3, 0), DeviceNames::kAllowed));
  EXPECT_EQ(Load("Kit"), (Assignments{{0, 12.0}, {1, 3.0}, {2, 0.0}}));
  EXPECT_EQ(ListPresets(mFolder), Names{"Kit"});
}

} // namespace
} // namespace ostrilon
