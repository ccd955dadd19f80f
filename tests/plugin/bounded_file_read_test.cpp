/*
 * Exercises ReadSmallRegularFile against real files made in a temporary data home. The accepting
 * tests compare the returned bytes with what was written, and the refusing tests expect an empty
 * optional. An empty file therefore differs from a refusal: it yields an empty string that is
 * present.
 */
#include "plugin/bounded_file_read.h"

#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace ostrilon {
namespace {

class BoundedFileRead : public testing::Test
{
protected:
  std::string Path(const char* name) const { return (mHome.DataHome() / name).string(); }

  void WriteFile(const char* name, const std::string& bytes) const
  {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a test reads them. Binary mode keeps "\r\n" as two bytes on each platform.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // A sparse file of that size, made without writing its bytes.
  void SizedFile(const char* name, std::uintmax_t size) const
  {
    // resize_file needs an existing file, so an empty one is created first.
    WriteFile(name, "");
    std::filesystem::resize_file(Path(name), size);
  }

  test::ScopedDataHome mHome;
};

TEST_F(BoundedFileRead, ReadsARegularFileWholeAndByteForByte)
{
  // The explicit length keeps the zero byte, where a plain literal would end: 7 bytes of JSON,
  // then CR, LF, 0 and 0xFF make 11.
  const std::string bytes = std::string("{\"a\":1}\r\n\0\xFF", 11);
  WriteFile("plain.json", bytes);
  EXPECT_EQ(ReadSmallRegularFile(Path("plain.json")), bytes);
  WriteFile("empty.json", "");
  EXPECT_EQ(ReadSmallRegularFile(Path("empty.json")), "");
}

TEST_F(BoundedFileRead, FollowsALinkToARegularFile)
{
  WriteFile("target.json", "{}");
  std::filesystem::create_symlink(Path("target.json"), Path("link.json"));
  EXPECT_EQ(ReadSmallRegularFile(Path("link.json")), "{}");
}

TEST_F(BoundedFileRead, OnlyFilesBelowOneMebibyteAreRead)
{
  // The limit is exclusive: one byte less is read whole, the limit itself is refused.
  SizedFile("just-below.json", kMaxSmallFileBytes - 1);
  SizedFile("limit.json", kMaxSmallFileBytes);
  SizedFile("huge.json", std::uintmax_t{1} << 40);
  const std::optional<std::string> below = ReadSmallRegularFile(Path("just-below.json"));
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->size(), static_cast<size_t>(kMaxSmallFileBytes - 1));
  EXPECT_FALSE(ReadSmallRegularFile(Path("limit.json")).has_value());
  EXPECT_FALSE(ReadSmallRegularFile(Path("huge.json")).has_value());
}

TEST_F(BoundedFileRead, RefusesEverythingThatIsNotARegularFile)
{
  std::filesystem::create_directory(Path("folder.json"));
  ASSERT_EQ(mkfifo(Path("fifo.json").c_str(), 0600), 0); // opening it to read would wait for a writer
  std::filesystem::create_symlink("/dev/zero", Path("zero.json"));
  std::filesystem::create_symlink("/dev/null", Path("null.json"));
  // missing.json is never created, so the loop meets it both through this link and directly.
  std::filesystem::create_symlink(Path("missing.json"), Path("dangling.json"));
  for (const char* name : {"folder.json", "fifo.json", "zero.json", "null.json", "dangling.json", "missing.json"})
    EXPECT_FALSE(ReadSmallRegularFile(Path(name)).has_value()) << name;
  EXPECT_FALSE(ReadSmallRegularFile("").has_value());
}

} // namespace
} // namespace ostrilon
