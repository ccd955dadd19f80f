/*
 * Runs the preferences reader and writer against real files, in a data folder that belongs to the
 * running test alone. Tests put raw bytes where the file belongs, or leave the place empty, then
 * compare the values read with the defaults (dark 2, tooltips on) and the bytes written with an
 * exact text. One bad value costs only that value its place, while text that cannot be used as a
 * whole gives both defaults. The last tests turn to folders, locked files, pipes and devices in
 * the file's place, and to missing parent folders.
 */
#include "plugin/preferences_file.h"

#include "framework/core/user_data_folder.h"
#include "tests/support/scoped_data_home.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ostrilon {
namespace {

class PreferencesFile : public testing::Test
{
protected:
  void SetUp() override
  {
    // mHome is already constructed when SetUp runs, so the lookup should land in its folder. If it
    // does not, the fatal assertion keeps the test body from running, and nothing is written
    // outside the test's folder.
    mFolder = UserDataFolderPath("VaskorOstrilon");
    ASSERT_EQ(mFolder, mHome.ProductFolder());
  }

  std::string FilePath() const { return mFolder + "/preferences.json"; }

  void WriteFile(const std::string& bytes) const
  {
    std::filesystem::create_directories(test::Native(mFolder));
    test::WriteBytes(FilePath(), bytes);
  }

  std::string Content() const { return test::ReadBytes(FilePath()); }

  EditorPreferenceValues Read() const { return ReadPreferencesFile(mFolder); }

  test::ScopedDataHome mHome;
  std::string mFolder;
};

TEST_F(PreferencesFile, NoFileGivesDarkWithTooltipsAndASaveCreatesIt)
{
  const EditorPreferenceValues values = Read();
  EXPECT_EQ(values.mDark, 2);
  EXPECT_TRUE(values.mTooltips);
  // The folder itself is checked, not just the file, so a reader that prepared the directory would
  // fail here.
  EXPECT_FALSE(std::filesystem::exists(test::Native(mFolder))) << "reading created something";

  ASSERT_TRUE(WritePreferencesFile(mFolder, {1, false}));
  EXPECT_EQ(Content(), R"({"dark":1,"tooltips":false})");
}

TEST_F(PreferencesFile, KeysOfOthersAreKeptWhenTheFileIsRewritten)
{
  // The keys stand in another order than in the expected output, with spaces and a line break
  // between them. The rewrite keeps the content of zoom but not the layout: keys come out sorted
  // at both levels, so "t" moves before "w".
  WriteFile("{\"tooltips\": false, \"dark\": 1,\n \"zoom\": {\"w\": [800, 1.5], \"t\": \"B\xC3\xA4ss\"}}\n");
  const EditorPreferenceValues values = Read();
  EXPECT_EQ(values.mDark, 1);
  EXPECT_FALSE(values.mTooltips);

  ASSERT_TRUE(WritePreferencesFile(mFolder, {0, values.mTooltips}));
  EXPECT_EQ(Content(), "{\"dark\":0,\"tooltips\":false,\"zoom\":{\"t\":\"B\xC3\xA4ss\",\"w\":[800,1.5]}}");
}

TEST_F(PreferencesFile, DarkCountsOnlyAsAnIntegerFromZeroToTwo)
{
  struct Case { const char* json; int dark; };
  // An integer outside 0 to 2 gives the default 2; it is not clamped, as -1 shows by not becoming
  // 0. The case "2" cannot be told from the default by its result.
  const Case cases[] = {
    {"0", 0}, {"1", 1}, {"2", 2},
    {"1.0", 2}, {"\"1\"", 2}, {"true", 2}, {"null", 2}, {"[1]", 2},
    {"-1", 2}, {"3", 2}, {"7", 2},
    {"4294967297", 2},           // 2^32 + 1: would pass as 1 if narrowed first
    {"-4294967295", 2},          // its low 32 bits are 1 as well
    {"18446744073709551615", 2}, // largest unsigned 64-bit value
    {"18446744073709551617", 2}, // past 64 bits: read as a floating-point number
  };
  for (const Case& c : cases)
  {
    // Tooltips is false, the opposite of its default, so reading it back proves that the file was
    // parsed and only dark fell back.
    WriteFile(std::string("{\"dark\":") + c.json + ",\"tooltips\":false}");
    const EditorPreferenceValues values = Read();
    EXPECT_EQ(values.mDark, c.dark) << c.json;
    EXPECT_FALSE(values.mTooltips) << c.json;
  }
}

TEST_F(PreferencesFile, TooltipsCountOnlyAsABoolean)
{
  struct Case { const char* json; bool tooltips; };
  // Only a real false turns tooltips off: 0 and the string "false" leave the default true. Dark is
  // 1 rather than its default 2, which shows that the bad value did not discard its neighbour.
  for (const Case c : {Case{"false", false}, Case{"true", true}, Case{"0", true}, Case{"1", true},
                       Case{"\"false\"", true}, Case{"null", true}, Case{"{}", true}})
  {
    WriteFile(std::string("{\"dark\":1,\"tooltips\":") + c.json + "}");
    const EditorPreferenceValues values = Read();
    EXPECT_EQ(values.mTooltips, c.tooltips) << c.json;
    EXPECT_EQ(values.mDark, 1) << c.json;
  }
}

TEST_F(PreferencesFile, UnusableFilesReadAsDefaultsAndAreReplacedByTheTwoKeys)
{
  // The brackets balance, so nesting depth is the only thing wrong with this text. A parser that
  // recursed once per level could run out of stack.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Several cases hold "dark":1 in front of the fault, so a result of 2 shows that nothing is
  // taken from a text that fails further on.
  const std::string cases[] = {
    "[1,2]", "plain text", "", "{\"dark\":1", "{\"dark\":1} {}", deep,
    "{\"dark\":1,\"other\":" + deep + "}", "{\"dark\":1,\"x\":\"\xFF\"}",
  };
  for (const std::string& text : cases)
  {
    WriteFile(text);
    const EditorPreferenceValues values = Read();
    EXPECT_EQ(values.mDark, 2) << text.substr(0, 40);
    EXPECT_TRUE(values.mTooltips) << text.substr(0, 40);
    ASSERT_TRUE(WritePreferencesFile(mFolder, {1, true})) << text.substr(0, 40);
    EXPECT_EQ(Content(), R"({"dark":1,"tooltips":true})") << text.substr(0, 40);
  }
}

TEST_F(PreferencesFile, HostileFilesAreNeitherReadNorHarmed)
{
  const std::filesystem::path file = test::Native(FilePath());
  std::filesystem::create_directories(file); // a folder where the file belongs
  EXPECT_EQ(Read().mDark, 2);
  EXPECT_FALSE(WritePreferencesFile(mFolder, {1, false}));
  EXPECT_TRUE(std::filesystem::is_directory(file));
  // The folder is empty, so remove can delete it; the steps below need its path for a file.
  std::filesystem::remove(file);

#if defined(_WIN32)
  // Another program holds the file open and lets nobody else in.
  WriteFile(R"({"dark":1,"tooltips":false})");
  // A share mode of 0 makes other attempts to open the file fail until the handle is closed, which
  // must happen before Content can read it.
  const HANDLE locker = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Read().mDark, 2);
  EXPECT_FALSE(WritePreferencesFile(mFolder, {0, true}));
  CloseHandle(locker);
  EXPECT_EQ(Content(), R"({"dark":1,"tooltips":false})");
#else
  ASSERT_EQ(mkfifo(FilePath().c_str(), 0600), 0); // reading must not wait for a writer
  EXPECT_EQ(Read().mDark, 2);
  std::filesystem::remove(FilePath());

  // The device delivers zero bytes without end, so reading until end of file would not return.
  std::filesystem::create_symlink("/dev/zero", FilePath());
  EXPECT_EQ(Read().mDark, 2);
#endif
}

TEST_F(PreferencesFile, SavingCreatesOnlyTheLastFolderLevel)
{
  ASSERT_TRUE(WritePreferencesFile(mFolder, {2, true}));
  EXPECT_EQ(Content(), R"({"dark":2,"tooltips":true})");

  // The save above has created mFolder, so two levels are lacking here, "missing" and the folder
  // inside it. The save may create just one and has to fail without leaving "missing" behind.
  const std::string deeper = mFolder + "/missing/VaskorOstrilon";
  EXPECT_FALSE(WritePreferencesFile(deeper, {2, true}));
  EXPECT_FALSE(std::filesystem::exists(test::Native(mFolder + "/missing")));
}

TEST_F(PreferencesFile, WithoutADataFolderNothingIsReadOrWritten)
{
  EXPECT_EQ(ReadPreferencesFile("").mDark, 2);
  EXPECT_FALSE(WritePreferencesFile("", {1, false}));
  EXPECT_EQ(PreferencesFilePath(""), "");
}

} // namespace
} // namespace ostrilon
