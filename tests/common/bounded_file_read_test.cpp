/*
 * Checks that ReadSmallRegularFile returns the exact bytes of a regular file below a size limit,
 * and an empty optional for folders, devices, missing paths and larger files. The fixture writes
 * the input into the scratch folder of a ScopedDataHome, and the tests read it back by path. What
 * can stand at a path without being a regular file differs between systems, so the later tests are
 * split into a Windows branch and one for other systems.
 */
#include "common/bounded_file_read.h"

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

class BoundedFileRead : public testing::Test
{
protected:
  std::string Path(const char* name) const { return test::Utf8(mHome.Scratch() / test::Native(name)); }

  void WriteFile(const char* name, const std::string& bytes) const { test::WriteBytes(Path(name), bytes); }

  // A sparse file of that size, made without writing its bytes.
  void SizedFile(const char* name, std::uintmax_t size) const
  {
    // resize_file works only on a file that exists, so an empty one is created first and then
    // grown.
    WriteFile(name, "");
    std::filesystem::resize_file(test::Native(Path(name)), size);
  }

  test::ScopedDataHome mHome;
};

TEST_F(BoundedFileRead, ReadsARegularFileWholeAndByteForByte)
{
  // The length is given because the text holds a NUL: 7 characters of JSON, then CR, LF, NUL and
  // 0xFF make 11. A read that translated line ends or stopped at the NUL would return something
  // else.
  const std::string bytes = std::string("{\"a\":1}\r\n\0\xFF", 11);
  WriteFile("plain.json", bytes);
  EXPECT_EQ(ReadSmallRegularFile(Path("plain.json")), bytes);
  WriteFile("empty.json", "");
  // An empty file is a successful read of no bytes, not the empty optional that marks a refusal.
  EXPECT_EQ(ReadSmallRegularFile(Path("empty.json")), "");
  WriteFile("B\xC3\xA4ss \xF0\x9D\x84\x9E.json", "{}");
  EXPECT_EQ(ReadSmallRegularFile(Path("B\xC3\xA4ss \xF0\x9D\x84\x9E.json")), "{}");
}

TEST_F(BoundedFileRead, OnlyFilesBelowOneMebibyteAreRead)
{
  // The limit itself is already too large: kMaxSmallFileBytes - 1 is read, kMaxSmallFileBytes is
  // refused.
  SizedFile("just-below.json", kMaxSmallFileBytes - 1);
  SizedFile("limit.json", kMaxSmallFileBytes);
  // Its size's low 32 bits are 1: small if the high ones were dropped.
  SizedFile("huge.json", (std::uintmax_t{1} << 32) + 1);
  const std::optional<std::string> below = ReadSmallRegularFile(Path("just-below.json"));
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->size(), static_cast<size_t>(kMaxSmallFileBytes - 1));
  EXPECT_FALSE(ReadSmallRegularFile(Path("limit.json")).has_value());
  EXPECT_FALSE(ReadSmallRegularFile(Path("huge.json")).has_value());
}

#if defined(_WIN32)

TEST_F(BoundedFileRead, RefusesFoldersAndDevicesWithoutWaitingForThem)
{
  // Windows opens a device for a device name in any folder, with or without
  // an extension; reading the console would wait for input.
  std::filesystem::create_directory(test::Native(Path("folder.json")));
  for (const char* name : {"folder.json", "missing.json", "NUL", "nul.json", "CON", "con.json", "AUX.json", "COM1",
                           "LPT1.json"})
    EXPECT_FALSE(ReadSmallRegularFile(Path(name)).has_value()) << name;
  EXPECT_FALSE(ReadSmallRegularFile("").has_value());
}

TEST_F(BoundedFileRead, ReadsAFileAnotherProgramHoldsOpenForWritingUnlessItLocksReaders)
{
  WriteFile("held.json", "{}");
  const std::filesystem::path native = test::Native(Path("held.json"));
  // The writer lets others read, but an open succeeds only if it also shares the access already
  // granted. A reader that did not share writing would fail here.
  const HANDLE writer = CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadSmallRegularFile(Path("held.json")), "{}");
  // The writer must be closed first, since an open that shares nothing fails while another handle
  // has the file open.
  CloseHandle(writer);

  // With a sharing mode of 0 nobody else can open the file, so the read has to report failure.
  const HANDLE locker = CreateFileW(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadSmallRegularFile(Path("held.json")).has_value());
  CloseHandle(locker);
}

#else

TEST_F(BoundedFileRead, FollowsALinkToARegularFile)
{
  WriteFile("target.json", "{}");
  // What counts is the type of the link's target; a check of the link itself would refuse this
  // file.
  std::filesystem::create_symlink(Path("target.json"), Path("link.json"));
  EXPECT_EQ(ReadSmallRegularFile(Path("link.json")), "{}");
}

TEST_F(BoundedFileRead, RefusesEverythingThatIsNotARegularFile)
{
  std::filesystem::create_directory(Path("folder.json"));
  ASSERT_EQ(mkfifo(Path("fifo.json").c_str(), 0600), 0); // opening it to read would wait for a writer
  // Followed without a look at the target's type, /dev/zero would deliver bytes without end and
  // /dev/null would pass for an empty file.
  std::filesystem::create_symlink("/dev/zero", Path("zero.json"));
  std::filesystem::create_symlink("/dev/null", Path("null.json"));
  std::filesystem::create_symlink(Path("missing.json"), Path("dangling.json"));
  for (const char* name : {"folder.json", "fifo.json", "zero.json", "null.json", "dangling.json", "missing.json"})
    EXPECT_FALSE(ReadSmallRegularFile(Path(name)).has_value()) << name;
  EXPECT_FALSE(ReadSmallRegularFile("").has_value());
}

#endif

} // namespace
} // namespace ostrilon
