/*
 * Checks that WriteFileAtomically either replaces a file completely or leaves the old one as it
 * was. Each test writes to target.json in the fixture's data folder, then compares the bytes read
 * back and the folder's listing, so leftover files show up too. The two interrupted writes run in
 * a child process under a file size limit, and the parent inspects the folder afterwards.
 */
#include "plugin/atomic_file_write.h"

#include "tests/support/child_process.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace ostrilon {
namespace {

class AtomicFileWrite : public testing::Test
{
protected:
  std::filesystem::path Folder() const { return mHome.DataHome(); }
  std::string Target() const { return (Folder() / "target.json").string(); }

  static std::string Content(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting makes the comparison with a fixed
    // list stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScopedDataHome mHome;
};

TEST_F(AtomicFileWrite, CreatesAndReplacesTheFileLeavingNothingElse)
{
  ASSERT_TRUE(WriteFileAtomically(Target(), "first"));
  EXPECT_EQ(Content(Target()), "first");
  // The explicit length keeps the embedded NUL: 6 letters, NUL, CR and LF make 9 bytes, where a
  // plain literal would end after 6.
  const std::string second = std::string("second\0\r\n", 9);
  ASSERT_TRUE(WriteFileAtomically(Target(), second));
  EXPECT_EQ(Content(Target()), second);
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"});
}

TEST_F(AtomicFileWrite, AFailedWriteLeavesThePreviousFileByteForByte)
{
  ASSERT_TRUE(WriteFileAtomically(Target(), "previous"));
  const std::string large(64 * 1024, 'n');
  // 65536 bytes cannot fit under the limit of 1000. The child's result comes back only as its exit
  // code, 0 meaning that the write returned false.
  const test::ChildEnd end = test::RunWithFileSizeLimit(1000, false, [&] {
    return WriteFileAtomically(Target(), large) ? 1 : 0;
  });
  ASSERT_TRUE(end.mExited);
  EXPECT_EQ(end.mExitCode, 0) << "the failed write reported success";
  EXPECT_EQ(Content(Target()), "previous");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"}) << "the temporary file was left behind";
}

TEST_F(AtomicFileWrite, ACrashInTheMiddleLeavesThePreviousFileAndNoJsonTemporary)
{
  ASSERT_TRUE(WriteFileAtomically(Target(), "previous"));
  const std::string large(64 * 1024, 'n');
  const test::ChildEnd end = test::RunWithFileSizeLimit(1000, true, [&] {
    WriteFileAtomically(Target(), large);
    return 0;
  });
  ASSERT_TRUE(end.mKilled);
  EXPECT_EQ(end.mSignal, SIGXFSZ);
  EXPECT_EQ(Content(Target()), "previous");
  // A killed process cannot clean up, so a leftover is accepted here as long as its name does not
  // end in .json.
  for (const std::string& name : Entries())
  {
    if (name != "target.json")
    {
      EXPECT_FALSE(name.ends_with(".json")) << name;
    }
  }
}

TEST_F(AtomicFileWrite, CannotReplaceAFolderOrWriteIntoAMissingOne)
{
  std::filesystem::create_directory(Target());
  EXPECT_FALSE(WriteFileAtomically(Target(), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(Target()));
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"});

  EXPECT_FALSE(WriteFileAtomically((Folder() / "missing" / "x.json").string(), "x"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "missing"));
  EXPECT_FALSE(WriteFileAtomically("", "x"));
}

} // namespace
} // namespace ostrilon
