#include "host/command_line/output_file.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ostrilon {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(OutputFile, TheCheckChangesNothingAndNamesTheSystemsReason)
{
  const fs::path folder = fs::temp_directory_path() / "output_file_test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "existing") << "kept";

  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "new.mid")), std::nullopt);
  EXPECT_FALSE(fs::exists(folder / "new.mid")) << "a file made to check is removed again";
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "existing")), std::nullopt);
  EXPECT_EQ(ReadFile(folder / "existing"), "kept");

  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "missing/new.mid")), "No such file or directory");
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder)), "Is a directory");
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "existing/new.mid")), "Not a directory");
  EXPECT_EQ(OutputFileProblem(""), "No such file or directory");
}

TEST(OutputFile, WritingReplacesTheContentsOrSaysWhyNot)
{
  const fs::path folder = fs::temp_directory_path() / "output_file_write_test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "existing") << "a longer old text";

  EXPECT_EQ(WriteOutputFile(test::Utf8(folder / "existing"), {'n', 'e', 'w'}), std::nullopt);
  EXPECT_EQ(ReadFile(folder / "existing"), "new");
  EXPECT_EQ(WriteOutputFile(test::Utf8(folder / "empty"), {}), std::nullopt);
  EXPECT_TRUE(fs::exists(folder / "empty"));
  EXPECT_EQ(WriteOutputFile("/nonexistent-folder/out.mid", {1, 2, 3}), "No such file or directory");
#if defined(_WIN32)
  // Windows refuses to open a folder as a file for want of access.
  EXPECT_EQ(WriteOutputFile(test::Utf8(folder), {1}), "Permission denied");
#else
  EXPECT_EQ(WriteOutputFile(test::Utf8(folder), {1}), "Is a directory");
#endif
}

} // namespace
} // namespace ostrilon
