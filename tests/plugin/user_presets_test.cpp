/*
 * Tests saving, listing and loading of user presets on a plug-in driven by a headless host, with
 * the files kept in a scoped data home. The fixture calls LoadPreferences first, because preset
 * operations fail until that has run. The tests change parameters through the session or write
 * preset files directly, call the plug-in, then compare parameter values, engine state, the host's
 * edit log and the marks left for the editor. Baselines of values and edits are taken after the
 * setup changes, so only the preset operation is measured.
 */
#include "plugin/parameter_ids.h"
#include "plugin_session.h"
#include "tests/support/scoped_data_home.h"
#include "tests/support/test_files.h"

#include <filesystem>

namespace ostrilon {
namespace {

using Edit = HeadlessHost::Edit;

// Plain values in index order, not normalized ones, so two snapshots can be compared with ==.
std::vector<double> AllValues(VaskorOstrilon& plugin)
{
  std::vector<double> values;
  for (int index = 0; index < kParamCount; ++index)
    values.push_back(plugin.GetParam(index)->Value());
  return values;
}

std::string SelectedPreset(VaskorOstrilon& plugin)
{
  // The returned copy is made before the lock is released.
  const std::lock_guard lock(plugin.mInstanceMutex);
  return plugin.mSelectedPreset;
}

void ClearEditorMarks(VaskorOstrilon& plugin)
{
  for (auto& dirty : plugin.mParamDirty)
    dirty.store(false);
}

// Gives ascending indices of the flags set since ClearEditorMarks; reading does not reset them.
std::vector<int> MarkedForEditor(VaskorOstrilon& plugin)
{
  std::vector<int> marked;
  for (int index = 0; index < kParamCount; ++index)
  {
    if (plugin.mParamDirty[static_cast<size_t>(index)].load())
      marked.push_back(index);
  }
  return marked;
}

class UserPresets : public testing::Test
{
protected:
  void SetUp() override { mPlugin.LoadPreferences(); }

  // The name goes into the path as it is, so pass the cleaned form, such as "Groove_ A_B".
  std::string FilePath(const std::string& name) const { return mPlugin.mPresetsFolder + "/" + name + ".json"; }

  void WriteFile(const std::string& name, const std::string& bytes) const { test::WriteBytes(FilePath(name), bytes); }

  std::string Content(const std::string& name) const { return test::ReadBytes(FilePath(name)); }

  // Away from the defaults, delivered by the host like automation.
  void ChangeValues(double steps, double beats, double speed, double linkGroup)
  {
    // Steps below the lane's beats are raised to match them, so beats drop to 1 first. With 16
    // beats still set, a request for 12 steps would end as 16.
    mSession.Set("Beats 5", 1);
    mSession.Set("Steps 5", steps);
    mSession.Set("Beats 5", beats);
    mSession.Set("LFO  Speed 5", speed);
    mSession.Set("Custom pattern 6", 1);
    mSession.Set("Step mask high 6", 0xBEEF);
    mSession.Set("Link group", linkGroup);
    mSession.Host().ProcessBlock(16);
  }

  // Declaration order matters: the data home must exist before the plug-in is built and outlive
  // it, and mPlugin refers into mSession.
  test::ScopedDataHome mHome;
  PluginSession mSession;
  VaskorOstrilon& mPlugin = mSession.Plugin();
};

TEST_F(UserPresets, BeforeTheEditorFirstOpensEveryPresetOperationFails)
{
  // This instance never runs LoadPreferences, while the fixture's has, which supplies the folder
  // path checked at the end.
  PluginSession fresh;
  VaskorOstrilon& plugin = fresh.Plugin();
  std::string name = "  Groove  ";
  EXPECT_FALSE(plugin.SavePreset(name));
  EXPECT_EQ(name, "  Groove  ");
  EXPECT_FALSE(plugin.LoadPreset(name));
  EXPECT_TRUE(plugin.ListPresets().empty());
  EXPECT_TRUE(std::filesystem::is_empty(test::Native(mPlugin.mPresetsFolder)));
}

TEST_F(UserPresets, ASavedPresetLoadsBackUnderItsCleanedNameHereAndInAnotherInstance)
{
  ChangeValues(12, 7, 3.35, 4);
  const std::vector<double> saved = AllValues(mPlugin);

  std::string name = " Groove: A/B... ";
  ASSERT_TRUE(mPlugin.SavePreset(name));
  // The outer blanks and trailing dots go, and the colon and slash each become an underscore. The
  // caller's string is rewritten to the cleaned name.
  EXPECT_EQ(name, "Groove_ A_B");
  EXPECT_EQ(SelectedPreset(mPlugin), "Groove_ A_B");
  EXPECT_EQ(std::filesystem::directory_iterator(test::Native(mPlugin.mPresetsFolder))->path().filename(), "Groove_ A_B.json");
  EXPECT_TRUE(Content(name).starts_with("{\n  \"name\": \"Groove_ A_B\",\n  \"params\": [\n    {\n"));

  // Moves lane 5 and the link group away from the saved values, so the comparison below cannot
  // pass without a real load.
  ChangeValues(30, 2, 19.9, 9);
  std::string request = "Groove_ A_B  ";
  ASSERT_TRUE(mPlugin.LoadPreset(request));
  EXPECT_EQ(request, "Groove_ A_B");
  EXPECT_EQ(AllValues(mPlugin), saved);
  EXPECT_EQ(mPlugin.mEngine.mSteps[5].load(), 12);
  EXPECT_EQ(mPlugin.mEngine.mBeats[5].load(), 7);
  // The output lane was never changed and stays 0; the group is back from 9 to 4.
  EXPECT_EQ(mPlugin.mLinkNode.mLinkWord.load(), MakeLinkWord(0, 4));

  // Another instance of the process lists it among others in byte order and loads it.
  for (const char* other : {"Zeta", "alpha", "Beta"})
    WriteFile(other, Content(name));
  PluginSession second;
  VaskorOstrilon& plugin = second.Plugin();
  plugin.LoadPreferences();
  // All four files hold the same text with "Groove_ A_B" inside, so the listed names come from the
  // file names. Uppercase sorts before lowercase, hence "Zeta" before "alpha".
  EXPECT_EQ(plugin.ListPresets(), (std::vector<std::string>{"Beta", "Groove_ A_B", "Zeta", "alpha"}));
  ASSERT_TRUE(plugin.LoadPreset(name));
  EXPECT_EQ(AllValues(plugin), saved);
  EXPECT_EQ(SelectedPreset(plugin), "Groove_ A_B");
}

TEST_F(UserPresets, ALoadStoresEveryValueBeforeDispatchingSoStepsEightWithBeatsFiveStay)
{
  mSession.Set("Steps 1", 20);
  mSession.Host().ProcessBlock(16);
  ClearEditorMarks(mPlugin);
  const size_t editsBefore = mSession.Host().Edits().size();

  // Beats first and Link group before Steps in the file: the order of the
  // file does not matter, the parameters' order does.
  WriteFile("Eight five", R"({"name":"Eight five","params":[
    {"name":"Beats 0","value":5.0},{"name":"Output lane","value":7.0},{"name":"Link group","value":2.0},
    {"name":"Steps 0","value":8.0},{"name":"Shift 0","value":6.0}],"version":"2.0.0"})");
  std::string name = "Eight five";
  ASSERT_TRUE(mPlugin.LoadPreset(name));

  // Checking steps against the old beats could raise 8; with both values stored first, 8 is
  // compared with 5 and stays.
  EXPECT_EQ(mSession.Value("Steps 0"), 8.0);
  EXPECT_EQ(mSession.Value("Beats 0"), 5.0);
  EXPECT_EQ(mSession.Value("Shift 0"), 6.0);
  EXPECT_EQ(mPlugin.mEngine.mSteps[0].load(), 8);
  EXPECT_EQ(mPlugin.mEngine.mBeats[0].load(), 5);
  EXPECT_EQ(mPlugin.mEngine.mShift[0].load(), 6);
  // The link group and the output lane travel with a preset.
  EXPECT_EQ(mPlugin.mOutputLane.load(), 7);
  EXPECT_EQ(mPlugin.mLinkNode.mLinkWord.load(), MakeLinkWord(7, 2));
  // What the preset does not name keeps its value.
  EXPECT_EQ(mSession.Value("Steps 1"), 20.0);

  // The host hears of each changed parameter as one complete edit, in index order.
  const std::vector<Edit> edits(mSession.Host().Edits().begin() + static_cast<std::ptrdiff_t>(editsBefore),
                                mSession.Host().Edits().end());
  // Normalized values: steps start at 2, so 8 gives (8 - 2) / 30, and beats start at 1, so 5 gives
  // (5 - 1) / 31.
  const std::vector<std::pair<int, double>> expected{
    {0, 6.0 / 30.0}, {1, 4.0 / 31.0}, {2, 6.0 / 31.0}, {kLinkGroup, 2.0 / 32.0}, {kOutputLane, 7.0 / 16.0}};
  // Three calls for each changed parameter and no more, so the untouched "Steps 1" must not be
  // reported.
  ASSERT_EQ(edits.size(), 3 * expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(edits[3 * i].mKind, Edit::kBegin);
    EXPECT_EQ(edits[3 * i + 1].mKind, Edit::kPerform);
    EXPECT_EQ(edits[3 * i + 2].mKind, Edit::kEnd);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(edits[3 * i + k].mId, expected[i].first);
    EXPECT_DOUBLE_EQ(edits[3 * i + 1].mValue, expected[i].second) << expected[i].first;
    EXPECT_DOUBLE_EQ(mSession.Host().ParameterNormalized(expected[i].first), expected[i].second);
  }
  EXPECT_EQ(MarkedForEditor(mPlugin), (std::vector<int>{0, 1, 2, kLinkGroup, kOutputLane}));
}

TEST_F(UserPresets, ALoadThatFailsChangesNothing)
{
  ChangeValues(12, 7, 3.35, 4);
  std::string saved = "Kept";
  ASSERT_TRUE(mPlugin.SavePreset(saved));
  const std::vector<double> before = AllValues(mPlugin);
  const size_t editsBefore = mSession.Host().Edits().size();

  // Each entry is valid by itself, so only the count of 709 can cause the refusal.
  std::string tooMany = R"({"params":[)";
  for (int i = 0; i < 709; ++i)
    tooMany += std::string(i ? "," : "") + R"({"name":"Steps 0","value":4})";
  tooMany += "]}";
  struct Case
  {
    const char* mWhat;
    std::string mText;
  };
  // Several cases put a usable "Steps 0" entry before the bad part; it must not be applied on its
  // own.
  const Case cases[] = {
    {"not JSON", R"({"params":[{"name":"Steps 0","value":4})"},
    {"not an object", R"([{"name":"Steps 0","value":4}])"},
    {"no params", R"({"name":"x"})"},
    {"empty params", R"({"params":[]})"},
    {"more than 708 entries", tooMany},
    {"an element without a value after a usable one",
     R"({"params":[{"name":"Steps 0","value":4},{"name":"Beats 0"}]})"},
    {"a value that is a string", R"({"params":[{"name":"Steps 0","value":"4"}]})"},
    {"a value too large for a double", R"({"params":{"Steps 0":4,"Beats 0":1e400}})"},
  };
  for (const Case& c : cases)
  {
    WriteFile("Broken", c.mText);
    // The setup or an earlier case may have left marks, so they are cleared before each load.
    ClearEditorMarks(mPlugin);
    std::string name = "Broken";
    EXPECT_FALSE(mPlugin.LoadPreset(name)) << c.mWhat;
    EXPECT_EQ(AllValues(mPlugin), before) << c.mWhat;
    EXPECT_EQ(mSession.Host().Edits().size(), editsBefore) << c.mWhat;
    EXPECT_TRUE(MarkedForEditor(mPlugin).empty()) << c.mWhat;
    // Saving selected "Kept", and a failed load must not move the selection.
    EXPECT_EQ(SelectedPreset(mPlugin), "Kept") << c.mWhat;
  }
  std::string missing = "Missing";
  EXPECT_FALSE(mPlugin.LoadPreset(missing));
  // A name made only of dots is refused, and the caller's string stays as it was.
  std::string invalid = "..";
  EXPECT_FALSE(mPlugin.LoadPreset(invalid));
  EXPECT_EQ(invalid, "..");
  EXPECT_EQ(AllValues(mPlugin), before);
}

} // namespace
} // namespace ostrilon
