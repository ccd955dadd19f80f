#include "host/command_line/output_file.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrilon {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, its name outside ASCII, removed afterwards
// whatever its permissions became.
class OutputFile : public testing::Test
{
protected:
  OutputFile()
  {
#if defined(_WIN32)
    const std::string id = std::to_string(_getpid());
#else
    const std::string id = std::to_string(getpid());
#endif
    mFolder = fs::temp_directory_path() / test::Native("ostrilon-output-file-\xC3\xB8-" + id);
    fs::remove_all(mFolder);
    fs::create_directories(mFolder);
  }
  ~OutputFile() override
  {
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(mFolder, ignored), end; !ignored && it != end; it.increment(ignored))
    {
      if (it->is_directory(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, ignored);
    }
    fs::permissions(mFolder, fs::perms::owner_all, ignored);
    fs::remove_all(mFolder, ignored);
  }

  fs::path Folder() const { return mFolder; }
  std::string Path(const std::string& name) const { return test::Utf8(mFolder / name); }

  // Every name in a folder: a temporary file left behind shows here.
  static std::vector<std::string> Entries(const fs::path& folder)
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(test::Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  fs::path mFolder;
};

TEST_F(OutputFile, TheCheckChangesNothingAndNamesTheSystemsReason)
{
  const fs::path folder = Folder();
  std::ofstream(folder / "existing") << "kept";

  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "new.mid")), std::nullopt);
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "existing")), std::nullopt);
  EXPECT_EQ(ReadFile(folder / "existing"), "kept");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"existing"}) << "a file made to check is removed again";

  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "missing/new.mid")), "No such file or directory");
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder)), "Is a directory");
  EXPECT_EQ(OutputFileProblem(test::Utf8(folder / "existing/new.mid")), "Not a directory");
  EXPECT_EQ(OutputFileProblem(""), "No such file or directory");
}

TEST_F(OutputFile, WritingReplacesTheContentsOrSaysWhyNot)
{
  const fs::path folder = Folder();
  std::ofstream(folder / "existing") << "a longer old text";

  EXPECT_EQ(WriteOutputFile(test::Utf8(folder / "existing"), {'n', 'e', 'w'}), std::nullopt);
  EXPECT_EQ(ReadFile(folder / "existing"), "new");
  EXPECT_EQ(WriteOutputFile(test::Utf8(folder / "empty"), {}), std::nullopt);
  EXPECT_TRUE(fs::exists(folder / "empty"));
  EXPECT_EQ(WriteOutputFile("/nonexistent-folder/out.mid", {1, 2, 3}), "No such file or directory");
  EXPECT_EQ(WriteOutputFile(test::Utf8(folder), {1}), "Is a directory");
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"empty", "existing"}));
}

#if defined(_WIN32)

TEST_F(OutputFile, AFileAnotherProgramHoldsOpenKeepsItsBytesAndNoTemporaryFileIsLeft)
{
  // How most programs open a file: others may read and write it, but not
  // delete it or move another file over it.
  test::WriteBytes(Path("held.mid"), "previous");
  const HANDLE held = CreateFileW(test::Native(Path("held.mid")).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteOutputFile(Path("held.mid"), {'n', 'e', 'x', 't'}), "Permission denied");
  CloseHandle(held);
  EXPECT_EQ(test::ReadBytes(Path("held.mid")), "previous");
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"held.mid"});
}

#else

TEST_F(OutputFile, AWriteThatFailsHalfWayKeepsThePreviousBytesAndLeavesNoTemporaryFile)
{
  // The file may not grow beyond 1000 bytes: the new one is cut off half-way,
  // as on a disk that fills. A name that is a link fails alike.
  fs::create_directory(Folder() / "real");
  test::WriteBytes(Path("keep.mid"), "previous");
  test::WriteBytes(Path("real/target.mid"), "linked");
  fs::create_symlink("real/target.mid", Folder() / "link.mid");
  const std::vector<uint8_t> large(64 * 1024, 'n');
  for (const char* name : {"keep.mid", "link.mid", "new.mid"})
  {
    const test::ChildEnd end = test::RunWithFileSizeLimit(1000, false, [&] {
      return WriteOutputFile(Path(name), large) == "File too large" ? 0 : 1;
    });
    ASSERT_TRUE(end.mExited) << name;
    EXPECT_EQ(end.mExitCode, 0) << name << ": the failure was not reported with the system's reason";
  }
  EXPECT_EQ(test::ReadBytes(Path("keep.mid")), "previous");
  EXPECT_EQ(test::ReadBytes(Path("real/target.mid")), "linked");
  EXPECT_TRUE(fs::is_symlink(Folder() / "link.mid"));
  EXPECT_EQ(Entries(Folder()), (std::vector<std::string>{"keep.mid", "link.mid", "real"}));
  EXPECT_EQ(Entries(Folder() / "real"), std::vector<std::string>{"target.mid"});

  // Killed in the middle of the write, as by a crash: the same.
  const test::ChildEnd killed = test::RunWithFileSizeLimit(1000, true, [&] {
    WriteOutputFile(Path("keep.mid"), large);
    return 0;
  });
  EXPECT_TRUE(killed.mKilled);
  EXPECT_EQ(test::ReadBytes(Path("keep.mid")), "previous");
}

TEST_F(OutputFile, AWritableFileInAReadOnlyFolderIsRefusedUnchanged)
{
  // Replacing the file whole needs a new file beside it, which the folder
  // refuses; writing into the file in place could leave it cut off, so it is
  // not written at all and the message says why.
  fs::create_directory(Folder() / "locked");
  test::WriteBytes(Path("locked/keep.mid"), "previous");
  const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  fs::permissions(Folder() / "locked/keep.mid", readWrite);
  fs::permissions(Folder() / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string reason = "its folder takes no new file (Permission denied), and the file is only ever replaced "
                             "whole, through a new file beside it";
  const test::ChildEnd end = test::RunWithoutPrivileges([&] {
    const std::optional<std::string> checked = OutputFileProblem(Path("locked/keep.mid"));
    const std::optional<std::string> written = WriteOutputFile(Path("locked/keep.mid"), {'n', 'e', 'w'});
    const std::optional<std::string> fresh = OutputFileProblem(Path("locked/new.mid"));
    return (checked == reason ? 0 : 1) + (written == reason ? 0 : 2) + (fresh == "Permission denied" ? 0 : 4);
  });
  ASSERT_TRUE(end.mExited);
  EXPECT_EQ(end.mExitCode, 0) << "1: the check, 2: the write, 4: a new name did not give the reason";
  EXPECT_EQ(test::ReadBytes(Path("locked/keep.mid")), "previous");
  EXPECT_EQ(Entries(Folder() / "locked"), std::vector<std::string>{"keep.mid"});

  // A file the user made read-only is not replaced either, though its folder would allow it.
  test::WriteBytes(Path("read-only.mid"), "previous");
  fs::permissions(Folder() / "read-only.mid", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(Folder(), fs::perms::all);
  const test::ChildEnd refused = test::RunWithoutPrivileges([&] {
    return (OutputFileProblem(Path("read-only.mid")) == "Permission denied" ? 0 : 1) +
           (WriteOutputFile(Path("read-only.mid"), {'n'}) == "Permission denied" ? 0 : 2);
  });
  ASSERT_TRUE(refused.mExited);
  EXPECT_EQ(refused.mExitCode, 0);
  EXPECT_EQ(test::ReadBytes(Path("read-only.mid")), "previous");
  EXPECT_EQ(Entries(Folder()), (std::vector<std::string>{"locked", "read-only.mid"}));
}

TEST_F(OutputFile, ALinkStaysAndTheFileItNamesIsReplaced)
{
  // As an editor saves through a link: the link is what the user keeps in
  // this folder, the file it names what they meant to replace.
  fs::create_directory(Folder() / "real");
  test::WriteBytes(Path("real/target.mid"), "previous");
  fs::create_symlink("real/target.mid", Folder() / "link.mid");
  fs::create_symlink("link.mid", Folder() / "link-to-link.mid");
  fs::create_symlink(Folder() / "real/later.mid", Folder() / "dangling.mid");
  fs::create_symlink("loop-b.mid", Folder() / "loop-a.mid");
  fs::create_symlink("loop-a.mid", Folder() / "loop-b.mid");

  EXPECT_EQ(OutputFileProblem(Path("link-to-link.mid")), std::nullopt);
  EXPECT_EQ(WriteOutputFile(Path("link-to-link.mid"), {'n', 'e', 'w'}), std::nullopt);
  EXPECT_EQ(test::ReadBytes(Path("real/target.mid")), "new");
  EXPECT_EQ(WriteOutputFile(Path("dangling.mid"), {'m', 'a', 'd', 'e'}), std::nullopt);
  EXPECT_EQ(test::ReadBytes(Path("real/later.mid")), "made");
  EXPECT_EQ(OutputFileProblem(Path("loop-a.mid")), "Too many levels of symbolic links");
  EXPECT_EQ(WriteOutputFile(Path("loop-a.mid"), {'x'}), "Too many levels of symbolic links");
  for (const char* link : {"link.mid", "link-to-link.mid", "dangling.mid", "loop-a.mid", "loop-b.mid"})
    EXPECT_TRUE(fs::is_symlink(Folder() / link)) << link;
  EXPECT_EQ(Entries(Folder()), (std::vector<std::string>{"dangling.mid", "link-to-link.mid", "link.mid",
                                                         "loop-a.mid", "loop-b.mid", "real"}));
  EXPECT_EQ(Entries(Folder() / "real"), (std::vector<std::string>{"later.mid", "target.mid"}));
}

TEST_F(OutputFile, AReplacedFileKeepsWhoMayReadIt)
{
  // The new file takes the old one's place, and its permissions with it: a
  // file the user kept private stays private.
  test::WriteBytes(Path("private.json"), "previous");
  fs::permissions(Path("private.json"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(WriteOutputFile(Path("private.json"), {'{', '}'}), std::nullopt);
  EXPECT_EQ(test::ReadBytes(Path("private.json")), "{}");
  EXPECT_EQ(fs::status(Path("private.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(OutputFile, APipeIsWrittenAsItIs)
{
  // A pipe (as /dev/stdout may be) cannot be replaced: its reader gets the bytes.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(OutputFileProblem(Path("pipe")), std::nullopt);
  EXPECT_EQ(WriteOutputFile(Path("pipe"), {'M', 'T', 'h', 'd'}), std::nullopt);
  char bytes[8] = {};
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 4);
  close(reader);
  EXPECT_EQ(std::string(bytes), "MThd");
  struct stat status{};
  ASSERT_EQ(lstat(Path("pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced by a file";
}

#endif

} // namespace
} // namespace ostrilon
