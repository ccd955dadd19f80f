/*
 * Checks, on real files in the test's temporary folder, that asking whether an output path can be
 * written leaves the disk as it was, that writing replaces the whole contents, and that both
 * report failure as the system's error text and success as an empty optional.
 */
#include "host/output_file.h"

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
  const fs::path folder = fs::path(::testing::TempDir()) / "output_file_test";
  // Clears what an earlier run may have left, since the checks below depend on new.mid not being
  // there.
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "existing") << "kept";

  EXPECT_EQ(OutputFileProblem((folder / "new.mid").string()), std::nullopt);
  EXPECT_FALSE(fs::exists(folder / "new.mid")) << "a file made to check is removed again";
  EXPECT_EQ(OutputFileProblem((folder / "existing").string()), std::nullopt);
  // Opening the file for writing with truncation would have emptied it.
  EXPECT_EQ(ReadFile(folder / "existing"), "kept");

  EXPECT_EQ(OutputFileProblem((folder / "missing/new.mid").string()), "No such file or directory");
  EXPECT_EQ(OutputFileProblem(folder.string()), "Is a directory");
  EXPECT_EQ(OutputFileProblem((folder / "existing/new.mid").string()), "Not a directory");
  EXPECT_EQ(OutputFileProblem(""), "No such file or directory");
}

TEST(OutputFile, WritingReplacesTheContentsOrSaysWhyNot)
{
  const fs::path folder = fs::path(::testing::TempDir()) / "output_file_write_test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The old text is longer than the new, so writing without truncating would leave "newonger old
  // text".
  std::ofstream(folder / "existing") << "a longer old text";

  EXPECT_EQ(WriteOutputFile((folder / "existing").string(), {'n', 'e', 'w'}), std::nullopt);
  EXPECT_EQ(ReadFile(folder / "existing"), "new");
  // No bytes to write is still a success, and the file must be created.
  EXPECT_EQ(WriteOutputFile((folder / "empty").string(), {}), std::nullopt);
  EXPECT_TRUE(fs::exists(folder / "empty"));
  EXPECT_EQ(WriteOutputFile("/nonexistent-folder/out.mid", {1, 2, 3}), "No such file or directory");
  EXPECT_EQ(WriteOutputFile(folder.string(), {1}), "Is a directory");
}

} // namespace
} // namespace ostrilon
