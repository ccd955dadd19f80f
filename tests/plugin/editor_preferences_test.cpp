/*
 * Tests how the theme and tooltips settings pass between the plugin's atomics and
 * preferences.json. Each test sets the file or the atomics, calls LoadPreferences or
 * SavePreferences directly, and checks the other side. Loading falls back to theme 2 and tooltips
 * on for each value that is absent or of the wrong kind. Saving merges the two values into the
 * JSON object already on file.
 */
#include "plugin_session.h"
#include "tests/support/scoped_data_home.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>

namespace ostrilon {
namespace {

class EditorPreferences : public testing::Test
{
protected:
  std::string FilePath() const { return mHome.ProductFolder() + "/preferences.json"; }

  void WriteFile(const std::string& bytes) const
  {
    std::filesystem::create_directories(test::Native(mHome.ProductFolder()));
    test::WriteBytes(FilePath(), bytes);
  }

  std::string Content() const { return test::ReadBytes(FilePath()); }

  // Declared before the session so that the temporary data home is in place when the plugin is
  // constructed and outlives it. mPlugin refers into mSession and so has to follow it.
  test::ScopedDataHome mHome;
  PluginSession mSession;
  VaskorOstrilon& mPlugin = mSession.Plugin();
};

TEST_F(EditorPreferences, WithoutAFileTheEditorStartsDarkWithTooltipsAndThePresetsFolderExists)
{
  // Both values start away from the defaults, so only the load can have set them.
  mPlugin.mDark.store(0);
  mPlugin.mTooltips.store(false);
  mPlugin.LoadPreferences();
  EXPECT_EQ(mPlugin.mDark.load(), 2);
  EXPECT_TRUE(mPlugin.mTooltips.load());
  EXPECT_FALSE(mPlugin.mPrefsDirty.load());
  EXPECT_EQ(mPlugin.mPresetsFolder, mHome.ProductFolder() + "/Presets");
  EXPECT_TRUE(std::filesystem::is_directory(test::Native(mPlugin.mPresetsFolder)));
  EXPECT_FALSE(std::filesystem::exists(test::Native(FilePath()))) << "loading wrote the file";
}

TEST_F(EditorPreferences, AChangedThemeIsWrittenBesideTheFilesOtherKeys)
{
  WriteFile(R"({"zoom": [1, 2], "tooltips": false, "dark": 1})");
  mPlugin.LoadPreferences();
  EXPECT_EQ(mPlugin.mDark.load(), 1);
  EXPECT_FALSE(mPlugin.mTooltips.load());

  mPlugin.mDark.store(0);
  mPlugin.SavePreferences();
  // The unknown "zoom" key is kept. The JSON library orders object keys by name and writes no
  // spaces here, which fixes the exact text.
  EXPECT_EQ(Content(), R"({"dark":0,"tooltips":false,"zoom":[1,2]})");
}

TEST_F(EditorPreferences, OnlyAnIntegerThemeFromZeroToTwoAndABooleanTooltipsCount)
{
  struct Case
  {
    const char* mFile;
    int mDark;
    bool mTooltips;
  };
  // Each key is judged by itself and by its JSON type: 1.0, "1" and true are no integers. The last
  // number before the array case is 2^64 + 1, beyond any 64-bit integer.
  const Case cases[] = {
    {R"({"dark":0,"tooltips":false})", 0, false},
    {R"({"dark":1.0,"tooltips":0})", 2, true},
    {R"({"dark":"1","tooltips":"false"})", 2, true},
    {R"({"dark":true,"tooltips":null})", 2, true},
    {R"({"dark":-1})", 2, true},
    {R"({"dark":7})", 2, true},
    {R"({"dark":4294967297})", 2, true},     // 2^32 + 1 must not pass as 1
    {R"({"dark":18446744073709551617})", 2, true},
    {R"([{"dark":1}])", 2, true},
    {"dark = 1", 2, true},
  };
  for (const Case& c : cases)
  {
    WriteFile(c.mFile);
    // Set before each load to differ from the defaults, so a rejected value must actively give 2
    // and true, not leave the old state.
    mPlugin.mDark.store(1);
    mPlugin.mTooltips.store(false);
    mPlugin.LoadPreferences();
    EXPECT_EQ(mPlugin.mDark.load(), c.mDark) << c.mFile;
    EXPECT_EQ(mPlugin.mTooltips.load(), c.mTooltips) << c.mFile;
  }
  // A file that is no object is replaced by the two keys.
  mPlugin.mDark.store(1);
  mPlugin.SavePreferences();
  EXPECT_EQ(Content(), R"({"dark":1,"tooltips":true})");
}

#if !defined(_WIN32)
// Windows always names the per-user folder; only the variables of the other
// platforms can leave it unknown.
TEST_F(EditorPreferences, WithoutAUserDataFolderNothingIsKeptAndNoPresetOperationWorks)
{
  // Both variables go after the session was built, so LoadPreferences has to look for the folder
  // again and finds none. The settings fall back to defaults, and saving must leave nothing in the
  // earlier data home.
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  mPlugin.LoadPreferences();
  EXPECT_TRUE(mPlugin.mPresetsFolder.empty());
  EXPECT_EQ(mPlugin.mDark.load(), 2);
  mPlugin.SavePreferences();
  std::string name = "Groove";
  EXPECT_FALSE(mPlugin.SavePreset(name));
  EXPECT_TRUE(mPlugin.ListPresets().empty());
  EXPECT_FALSE(std::filesystem::exists(mHome.DataHome() / "VaskorOstrilon"));
}
#endif

} // namespace
} // namespace ostrilon
