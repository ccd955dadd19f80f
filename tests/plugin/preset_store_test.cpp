/*
 * Exercises saving, loading and listing of presets on a real file system, inside a data home made
 * for each test. A save cleans the requested name, builds the preset text and writes it to the
 * Presets folder; a load cleans the name the same way and returns parameter indexes with values.
 * Both hand the cleaned name back through their argument, so tests use a new or reset string where
 * the original matters. The later tests check that no name reaches outside the folder, that
 * unsuitable files fail without hanging, and that an interrupted save keeps the old preset.
 */
#include "plugin/preset_store.h"

#include "framework/core/user_data_folder.h"
#include "plugin/preset_document.h"
#include "plugin/state_document.h"
#include "tests/support/scoped_data_home.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include "tests/support/child_process.h"

#include <sys/stat.h>
#endif

namespace ostrilon {
namespace {

using Assignments = std::vector<ParamAssignment>;
using Names = std::vector<std::string>;

const std::vector<std::string> kNames{"Steps 0", "Beats 0", "Solo 1"};

class PresetStore : public testing::Test
{
protected:
  // Only the path is worked out here. The folder does not exist until a save, CreatePresetsFolder
  // or WriteFile makes it.
  void SetUp() override { mFolder = PresetsFolderPath(UserDataFolderPath("VaskorOstrilon")); }

  static std::string StateText(double steps, double beats, double solo)
  {
    const NamedValue values[] = {{"Steps 0", steps}, {"Beats 0", beats}, {"Solo 1", solo}};
    return *BuildStateText(values);
  }

  std::string FilePath(const std::string& name) const { return mFolder + "/" + name + ".json"; }

  void WriteFile(const std::string& name, const std::string& bytes) const
  {
    std::filesystem::create_directories(test::Native(mFolder));
    test::WriteBytes(FilePath(name), bytes);
  }

  std::string Content(const std::string& name) const { return test::ReadBytes(FilePath(name)); }

  // A file or folder inside the Presets folder.
  std::filesystem::path Entry(const std::string& name) const { return test::Native(mFolder + "/" + name); }

  // The name is taken by value because LoadPresetValues may rewrite it. Device names are allowed
  // so that the outcome depends on the file, not on the platform's rule for names.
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
  EXPECT_TRUE(std::filesystem::is_directory(test::Native(mFolder)));
}

TEST_F(PresetStore, SaveThenLoadUnderTheCleanedName)
{
  std::string name = "  My Kit...  ";
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  EXPECT_EQ(name, "My Kit") << "the caller reports the name actually used";
  // The name stored inside the document is the cleaned one too, so it agrees with the file's name.
  EXPECT_EQ(Content("My Kit"), *BuildPresetText(StateText(8, 5, 1), "My Kit"));
  EXPECT_EQ(ListPresets(mFolder), Names{"My Kit"});

  // Loading cleans its argument as saving does: the spaces go, and the caller gets "My Kit" back.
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
  // Counts every entry in the folder, including those ListPresets would pass over, so a temporary
  // file left by either save would show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(test::Native(mFolder)), {}), 1)
    << "something besides Kit.json";
}

TEST_F(PresetStore, FailedSavesWriteNothingAndKeepTheName)
{
  // Each case has one thing wrong and is otherwise fit to be saved, so the failure can be put down
  // to that one fault.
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
  // The parent must exist so that a plain file can take the path of the Presets folder and block
  // its creation.
  std::filesystem::create_directories(test::Native(mHome.ProductFolder()));
  test::WriteBytes(mFolder, "a file where the folder belongs");
  std::string name = "Kit";
  EXPECT_FALSE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  EXPECT_FALSE(CreatePresetsFolder(mFolder));
}

TEST_F(PresetStore, ListingTakesOnlyWellNamedJsonFilesInByteOrder)
{
  // A file is listed only if cleaning would leave its name unchanged, which rules out " lead" and
  // "trail.". Otherwise the list would offer a name that loads a different file.
  for (const char* name : {"Zeta", "alpha", "Beta", " lead", "trail.", "B\xC3\xA4ss", "\xF0\x9D\x84\x9E Kit"})
    WriteFile(name, "{}");
  test::WriteBytes(mFolder + "/notes.txt", "{}");
  test::WriteBytes(mFolder + "/UPPER.JSON", "{}");
  test::WriteBytes(mFolder + "/.json", "{}");
  test::WriteBytes(mFolder + "/Kit.json.123-0.tmp", "{}");
  // One byte more than the 64 a name may have.
  test::WriteBytes(mFolder + "/" + std::string(65, 'l') + ".json", "{}");
  std::filesystem::create_directory(Entry("folder.json"));
  std::filesystem::create_directories(Entry("sub"));
  test::WriteBytes(mFolder + "/sub/nested.json", "{}");
  // Order is by byte value, not by alphabet: capitals come before small letters, and "B\xC3\xA4ss"
  // follows "Beta" because 0xC3 is greater than 'e'.
  Names expected{"Beta", "B\xC3\xA4ss", "Zeta", "alpha", "\xF0\x9D\x84\x9E Kit"};
#if !defined(_WIN32)
  // Names Windows cannot hold: a colon (NTFS takes it for a stream name), a
  // name that is not UTF-8, a FIFO and links.
  WriteFile("a:b", "{}");
  WriteFile("\xFF" "bad", "{}");
  ASSERT_EQ(mkfifo((mFolder + "/fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", mFolder + "/device.json");
  std::filesystem::create_symlink(mFolder + "/Zeta.json", mFolder + "/linked.json");
  // Of the links, only the one leading to a regular file is listed. Index 4 puts it after "alpha"
  // and before the name starting with byte 0xF0, where byte order wants it.
  expected.insert(expected.begin() + 4, "linked");
#endif

  EXPECT_EQ(ListPresets(mFolder), expected);
  EXPECT_EQ(ListPresets(""), Names{});
  EXPECT_EQ(ListPresets(mFolder + "/missing"), Names{});
}

#if defined(_WIN32)

TEST_F(PresetStore, DeviceNamesAreNeitherSavedNorLoaded)
{
  // Windows opens a device for these names in any folder, with any extension:
  // a save would vanish into it and a load of CON would wait for the console.
  for (const char* device : {"CON", "con", "Nul", "AUX", "PRN", "COM1", "lpt9", "CON.backup", "NUL .txt"})
  {
    std::string name = device;
    EXPECT_FALSE(SavePresetFile(mFolder, name, StateText(8, 5, 1))) << device;
    // Set again because the save takes the name by reference and may have changed it.
    name = device;
    EXPECT_FALSE(LoadPresetValues(mFolder, name, mNames).has_value()) << device;
  }
  EXPECT_EQ(ListPresets(mFolder), Names{});
  std::string name = "CONSOLE";
  EXPECT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1))) << "only the device names themselves are refused";
  EXPECT_EQ(ListPresets(mFolder), Names{"CONSOLE"});
}

#else

// A file called CON can really be created on these systems, so the filter is tested against an
// existing file instead of a missing one.
TEST_F(PresetStore, DeviceNamesAreNotListedWhereTheyAreRefused)
{
  WriteFile("CON", "{}");
  WriteFile("Kit", "{}");
  EXPECT_EQ(ListPresets(mFolder, DeviceNames::kAllowed), (Names{"CON", "Kit"}));
  EXPECT_EQ(ListPresets(mFolder, DeviceNames::kRefused), Names{"Kit"});
  std::string name = "con";
  EXPECT_FALSE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kRefused));
}

#endif

TEST_F(PresetStore, EveryFileWrittenLiesInsideThePresetsFolder)
{
  // Separators become underscores before trailing dots are dropped: "./." turns into "._." and
  // then into "._". Of the eleven names, two are refused (".." and the seventy dots) and two share
  // ".._escape", which leaves eight files.
  const std::string names[] = {"../escape", "..\\escape", "/absolute", "a/../../b", "sub/dir", "C:\\x", "..", "./.",
                         "~/home", "\\\\server\\share", std::string(70, '.')};
  for (const std::string& requested : names)
  {
    std::string name = requested;
    // The result is ignored because some of the names are meant to be refused; the checks below
    // judge by the files that exist.
    SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed);
  }
  EXPECT_EQ(ListPresets(mFolder), (Names{".._escape", "._", "C__x", "__server_share", "_absolute", "a_.._.._b",
                                         "sub_dir", "~_home"}));
  // ListPresets looks only at the Presets folder, so a file that had escaped it has to be searched
  // for in the whole data home.
  for (const std::filesystem::path& file : mHome.Files())
    EXPECT_EQ(file.parent_path(), test::Native(mFolder)) << test::Utf8(file);
}

// A valid preset beside the Presets folder is out of every name's reach: one
// that cleaning changes, and one too long to be a preset's name.
TEST_F(PresetStore, EveryFileReadLiesInsideThePresetsFolder)
{
  // Without this folder a path through "Presets/.." could not be resolved on POSIX systems, and
  // the loads would fail for that reason instead of the one tested.
  ASSERT_TRUE(CreatePresetsFolder(mFolder));
  const std::string tooLong(70, 'x');
  for (const std::string& outside : {std::string("Outside"), tooLong})
    test::WriteBytes(mHome.ProductFolder() + "/" + outside + ".json", *BuildPresetText(StateText(8, 5, 1), "Out"));
  // "../Outside" is cleaned to ".._Outside", which has no file. The long one has 73 bytes and is
  // refused; code that went on with the uncleaned name would find the valid preset outside.
  for (const std::string& requested : {std::string("../Outside"), std::string("..\\Outside"), "../" + tooLong})
  {
    std::string asked = requested;
    EXPECT_FALSE(LoadPresetValues(mFolder, asked, mNames, DeviceNames::kAllowed).has_value()) << requested;
  }
}

TEST_F(PresetStore, HostileFolderContentsFailTheLoadCleanly)
{
  std::filesystem::create_directories(Entry("folder.json"));
  // resize_file needs an existing file, so an empty one is written first and then extended without
  // writing four gigabytes from memory.
  WriteFile("huge", "");
  // Its size's low 32 bits are 1: small if the high ones were dropped.
  std::filesystem::resize_file(Entry("huge.json"), (std::uintmax_t{1} << 32) + 1);
  // The brackets balance, so the text is well-formed JSON and only its depth stands against it.
  WriteFile("deep", "{\"params\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  WriteFile("overflow", R"({"params":{"Steps 0":1e400}})");
  WriteFile("text", "not json");
  WriteFile("missing value", R"({"params":[{"name":"Steps 0"}]})");
  // These are acceptable preset names, so the load gets past the name check and has to deal with
  // what lies at the path. "absent" has nothing there at all.
  std::vector<const char*> hostile{"folder", "huge", "deep", "overflow", "text", "missing value", "absent"};
#if defined(_WIN32)
  // Device names, were they let through to the file system: the console would
  // wait for input, the others are no files.
  hostile.insert(hostile.end(), {"CON", "NUL", "COM1", "aux"});
#else
  ASSERT_EQ(mkfifo((mFolder + "/fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", mFolder + "/device.json");
  // No file called missing.json is ever made, so the link leads nowhere.
  std::filesystem::create_symlink(mFolder + "/missing.json", mFolder + "/dangling.json");
  hostile.insert(hostile.end(), {"fifo", "device", "dangling"});
#endif

  for (const char* name : hostile)
    EXPECT_FALSE(Load(name).has_value()) << name;
  std::string name = "Kit";
  EXPECT_FALSE(LoadPresetValues("", name, mNames).has_value());
  name = "..";
  EXPECT_FALSE(LoadPresetValues(mFolder, name, mNames).has_value());
}

#if !defined(_WIN32)
// The write is cut off by a file-size limit in a forked child; Windows has
// neither.
TEST_F(PresetStore, ACrashInTheMiddleOfASaveLeavesTheOldPresetAndNoTemporaryInTheList)
{
  std::string name = "Kit";
  ASSERT_TRUE(SavePresetFile(mFolder, name, StateText(8, 5, 1), DeviceNames::kAllowed));
  const std::string before = Content("Kit");

  // Half the size of the old preset is too little for the new one, which has nearly the same
  // length, so the write cannot finish. The child is a forked process: its changes to memory do
  // not reach the test, but its changes to the disk do.
  const test::ChildEnd end = test::RunWithFileSizeLimit(before.size() / 2, true, [&] {
    std::string again = "Kit";
    SavePresetFile(mFolder, again, StateText(12, 3, 0), DeviceNames::kAllowed);
    return 0;
  });
  // A child that got through the save would return 0 instead of being killed. Stopping here keeps
  // the checks below from passing or failing without an interrupted write.
  ASSERT_TRUE(end.mKilled) << "the child was meant to die in the middle of the write";

  // The bytes are compared as well as the loaded values, so the old file must not have been
  // touched at all.
  EXPECT_EQ(Content("Kit"), before);
  EXPECT_EQ(ListPresets(mFolder), Names{"Kit"});
  EXPECT_EQ(Load("Kit"), (Assignments{{0, 8.0}, {1, 5.0}, {2, 1.0}}));

  std::string after = "Kit";
  // Whatever the killed child left in the folder must not get in the way of a later save.
  ASSERT_TRUE(SavePresetFile(mFolder, after, StateText(12, 3, 0), DeviceNames::kAllowed));
  EXPECT_EQ(Load("Kit"), (Assignments{{0, 12.0}, {1, 3.0}, {2, 0.0}}));
  EXPECT_EQ(ListPresets(mFolder), Names{"Kit"});
}
#endif

} // namespace
} // namespace ostrilon
