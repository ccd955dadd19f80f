#include "common/atomic_file_write.h"

#include "tests/support/scoped_data_home.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "tests/support/child_process.h"
#endif

namespace ostrilon {
namespace {

class AtomicFileWrite : public testing::Test
{
protected:
  std::filesystem::path Folder() const { return mHome.Scratch(); }
  std::string Target() const { return test::Utf8(Folder() / "target.json"); }

  static std::string Content(const std::string& path) { return test::ReadBytes(path); }

  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      names.push_back(test::Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScopedDataHome mHome;
};

TEST_F(AtomicFileWrite, CreatesAndReplacesTheFileLeavingNothingElse)
{
  ASSERT_TRUE(WriteFileAtomically(Target(), "first"));
  EXPECT_EQ(Content(Target()), "first");
  const std::string second = std::string("second\0\r\n", 9);
  ASSERT_TRUE(WriteFileAtomically(Target(), second));
  EXPECT_EQ(Content(Target()), second);
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"});
}

TEST_F(AtomicFileWrite, NamesOutsideAsciiAreWrittenAndReplacedUnderTheirOwnName)
{
  // U+00E4 and U+1D11E (a surrogate pair in UTF-16) inside a folder whose
  // name is not ASCII either.
  const std::string name = "Gr\xC3\xA4" "ber \xF0\x9D\x84\x9E.json";
  const std::string target = test::Utf8(Folder()) + "/" + name;
  ASSERT_TRUE(WriteFileAtomically(target, "first"));
  ASSERT_TRUE(WriteFileAtomically(target, "second"));
  EXPECT_EQ(Content(target), "second");
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

#if !defined(_WIN32)
// A write that fails or dies half-way is provoked with a file-size limit in a
// child process; Windows has neither the limit nor fork.
TEST_F(AtomicFileWrite, AFailedWriteLeavesThePreviousFileByteForByte)
{
  ASSERT_TRUE(WriteFileAtomically(Target(), "previous"));
  const std::string large(64 * 1024, 'n');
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
  for (const std::string& name : Entries())
  {
    if (name != "target.json")
    {
      EXPECT_FALSE(name.ends_with(".json")) << name;
    }
  }
}

// A temporary file a crashed process left under the name this process would
// pick next (the same process id, as after a restart): the write takes
// another name, and writes nothing into the file that was left nor removes it.
TEST_F(AtomicFileWrite, ATemporaryFileLeftUnderTheNextNameIsNeitherReusedNorRemoved)
{
  // The crashed child names its temporary file after its own id and the
  // counter it shares with this process at the fork.
  const test::ChildEnd end = test::RunWithFileSizeLimit(1000, true, [&] {
    WriteFileAtomically(Target(), std::string(64 * 1024, 'n'));
    return 0;
  });
  ASSERT_TRUE(end.mKilled);
  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  const std::string& crashed = entries[0];
  const size_t dash = crashed.rfind('-');
  ASSERT_TRUE(crashed.starts_with(".target.json.") && crashed.ends_with(".tmp") && dash != std::string::npos)
    << crashed;
  const int counter = std::stoi(crashed.substr(dash + 1));
  std::filesystem::remove(Folder() / crashed);

  const std::string left = "left behind by a writer that crashed, longer than the new file";
  std::vector<std::string> leftNames;
  for (const int next : {counter, counter + 1})
  {
    leftNames.push_back(".target.json." + std::to_string(getpid()) + "-" + std::to_string(next) + ".tmp");
    test::WriteBytes(test::Utf8(Folder() / leftNames.back()), left);
  }
  ASSERT_TRUE(WriteFileAtomically(Target(), "new"));
  EXPECT_EQ(Content(Target()), "new");
  for (const std::string& name : leftNames)
    EXPECT_EQ(Content(test::Utf8(Folder() / name)), left) << name;
  EXPECT_EQ(Entries().size(), 3u);
}

#endif

TEST_F(AtomicFileWrite, CannotReplaceAFolderOrWriteIntoAMissingOne)
{
  std::filesystem::create_directory(test::Native(Target()));
  EXPECT_FALSE(WriteFileAtomically(Target(), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(test::Native(Target())));
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"});

  EXPECT_FALSE(WriteFileAtomically(test::Utf8(Folder() / "missing" / "x.json"), "x"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "missing"));
  EXPECT_FALSE(WriteFileAtomically("", "x"));
}

#if defined(_WIN32)

// Another program holds the file open while it is replaced.
class HeldFile
{
public:
  HeldFile(const std::string& path, DWORD sharing)
    : mHandle(CreateFileW(test::Native(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
  {
  }
  ~HeldFile()
  {
    if (mHandle != INVALID_HANDLE_VALUE)
      CloseHandle(mHandle);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool IsOpen() const { return mHandle != INVALID_HANDLE_VALUE; }

  std::string ReadFromStart() const
  {
    SetFilePointer(mHandle, 0, nullptr, FILE_BEGIN);
    char buffer[64];
    DWORD got = 0;
    if (!ReadFile(mHandle, buffer, sizeof(buffer), &got, nullptr))
      return "(read failed)";
    return std::string(buffer, got);
  }

private:
  HANDLE mHandle;
};

TEST_F(AtomicFileWrite, AFileHeldOpenWithoutDeleteSharingIsLeftAsItWasAndTheWriteFails)
{
  // How the C library and most programs open a file: others may read and
  // write, but not delete or rename over it.
  ASSERT_TRUE(WriteFileAtomically(Target(), "previous"));
  const HeldFile held(Target(), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(held.IsOpen());
  EXPECT_FALSE(WriteFileAtomically(Target(), "next"));
  EXPECT_EQ(held.ReadFromStart(), "previous");
  EXPECT_EQ(Content(Target()), "previous");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"}) << "the temporary file was left behind";
}

TEST_F(AtomicFileWrite, AFileHeldOpenWithDeleteSharingIsReplacedWholeOrNotAtAll)
{
  // How the plug-in's own reader opens a file. Whether Windows lets the
  // rename through depends on its version and file system; either way the
  // path holds one complete file, the result says which, and the reader keeps
  // the bytes it opened.
  ASSERT_TRUE(WriteFileAtomically(Target(), "previous"));
  const HeldFile held(Target(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(held.IsOpen());
  const bool replaced = WriteFileAtomically(Target(), "next");
  EXPECT_EQ(Content(Target()), replaced ? "next" : "previous");
  EXPECT_EQ(held.ReadFromStart(), "previous");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target.json"});
}

#endif

} // namespace
} // namespace ostrilon
