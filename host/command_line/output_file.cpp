#include "host/command_line/output_file.h"

#include "common/atomic_file_write.h"
#include "common/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ostrilon {

namespace {

std::string SystemReason(int error)
{
  return error != 0 ? std::strerror(error) : "unknown error";
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode)
{
#if defined(_WIN32)
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// The file a name stands for: a symbolic link is followed to the file it
// names, so that the link stays and what it points to is replaced, as an
// editor saving through a link does. Links that go round end after 40 steps,
// as the system's own lookup does, still at a link.
std::filesystem::path FinalTarget(const std::filesystem::path& path)
{
  std::filesystem::path target = path;
  std::error_code error;
  for (int hop = 0; hop < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(target, error)); ++hop)
  {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error)
      break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// A file is replaced whole through a new one made beside it, which its folder
// must allow even where the file itself may be written.
constexpr std::string_view kFolderTakesNoFile =
  "its folder takes no new file (%s), and the file is only ever replaced whole, through a new file beside it";

std::string FolderReason(int error)
{
  std::string reason(kFolderTakesNoFile);
  reason.replace(reason.find("%s"), 2, SystemReason(error));
  return reason;
}

// Why no new file can be made beside target, or 0: one is made and removed.
int NewFileProblemBeside(const std::filesystem::path& target)
{
  const std::filesystem::path probe = TemporaryPathBeside(target);
  errno = 0;
#if defined(_WIN32)
  const int fd = _wopen(probe.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (fd < 0)
    return errno != 0 ? errno : EIO;
#if defined(_WIN32)
  _close(fd);
#else
  close(fd);
#endif
  std::error_code error;
  std::filesystem::remove(probe, error);
  return 0;
}

// Whether an existing file may be written: a file the user made read-only is
// left alone, though its folder would let it be replaced.
int ExistingFileProblem(const std::filesystem::path& target)
{
  errno = 0;
  std::FILE* file = OpenFile(target, "ab");
  if (!file)
    return errno != 0 ? errno : EIO;
  std::fclose(file);
  return 0;
}

// The file a name leads to (through its links) and what is there now; a reason
// when the name cannot be a file at all: a loop of links or a folder.
std::optional<std::string> LookUpTarget(const std::string& utf8Path, std::filesystem::path& path,
                                        std::filesystem::file_status& status)
{
  path = FinalTarget(PathFromUtf8(utf8Path));
  std::error_code error;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
    return SystemReason(ELOOP);
  status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status))
    return SystemReason(EISDIR);
  return std::nullopt;
}

} // namespace

std::optional<std::string> OutputFileProblem(const std::string& utf8Path)
{
  std::filesystem::path path;
  std::filesystem::file_status status;
  if (std::optional<std::string> reason = LookUpTarget(utf8Path, path, status))
    return reason;
  const bool existed = std::filesystem::exists(status);
  // Named alike on every system: the folder that should hold the file.
  if (!existed)
  {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    const std::filesystem::file_status folderStatus = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(folderStatus))
      return SystemReason(ENOENT);
    if (!std::filesystem::is_directory(folderStatus))
      return SystemReason(ENOTDIR);
  }
  // A pipe or device is written as it is; opening it here could block.
  if (existed && !std::filesystem::is_regular_file(status))
    return std::nullopt;
  if (existed)
  {
    if (const int problem = ExistingFileProblem(path))
      return SystemReason(problem);
  }
  if (const int problem = NewFileProblemBeside(path))
    return existed ? FolderReason(problem) : SystemReason(problem);
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::string& utf8Path, const std::vector<uint8_t>& bytes)
{
  std::filesystem::path path;
  std::filesystem::file_status status;
  if (std::optional<std::string> reason = LookUpTarget(utf8Path, path, status))
    return reason;
  const bool existed = std::filesystem::exists(status);
  if (existed && std::filesystem::is_regular_file(status))
  {
    if (const int problem = ExistingFileProblem(path))
      return SystemReason(problem);
    if (const int problem = NewFileProblemBeside(path))
      return FolderReason(problem);
  }
  if (!existed || std::filesystem::is_regular_file(status))
  {
    int failure = 0;
    const std::optional<std::string> target = Utf8FromPath(path);
    if (!target)
      return SystemReason(EINVAL);
    if (WriteFileAtomically(*target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            failure))
      return std::nullopt;
    return SystemReason(failure);
  }

  // A pipe or a device (standard output, a terminal) takes the bytes as they come.
  errno = 0;
  std::FILE* file = OpenFile(path, "wb");
  if (!file)
    return SystemReason(errno);
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  const int writeError = written == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (writeError != 0)
    return SystemReason(writeError);
  if (!closed)
    return SystemReason(errno != 0 ? errno : EIO);
  return std::nullopt;
}

} // namespace ostrilon
