#include "common/atomic_file_write.h"

#include "common/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrilon {

namespace {

std::atomic<unsigned> gTemporaryCounter{0};

unsigned ProcessId()
{
#if defined(_WIN32)
  return static_cast<unsigned>(GetCurrentProcessId());
#else
  return static_cast<unsigned>(getpid());
#endif
}

#if defined(_WIN32)

bool WriteAll(HANDLE file, std::string_view bytes)
{
  size_t done = 0;
  while (done < bytes.size())
  {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

// The C library's errno for the system's error, as its own file calls report
// them, so that a message words a reason alike on every system.
int ErrnoFor(DWORD error)
{
  switch (error)
  {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT:
    return EACCES;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  default:
    return EIO;
  }
}

bool WriteTemporaryAndRename(const std::filesystem::path& target, std::string_view bytes, int& failure)
{
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    const std::filesystem::path temporary = TemporaryPathBeside(target);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
      if (GetLastError() == ERROR_FILE_EXISTS)
        continue;
      failure = ErrnoFor(GetLastError());
      return false;
    }
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file) && ok)
    {
      ok = false;
      error = GetLastError();
    }
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
      ok = false;
      error = GetLastError();
    }
    if (!ok)
    {
      failure = ErrnoFor(error);
      DeleteFileW(temporary.c_str());
    }
    return ok;
  }
  failure = EEXIST;
  return false;
}

#else

bool WriteAll(int fd, std::string_view bytes)
{
  size_t done = 0;
  while (done < bytes.size())
  {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (written == 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

int CloseChecked(int fd)
{
  // After an interrupted close the descriptor is gone on Linux; retrying could
  // close another thread's file, so the interruption counts as a failure.
  return close(fd);
}

// Makes the rename itself durable. The new file is already complete under the
// target's name when this runs, so a failure here cannot leave a partial file
// and does not turn the save into a failure.
void SyncFolder(const std::filesystem::path& folder)
{
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  close(fd);
}

// The permissions of the file being replaced, or none when there is none.
std::optional<mode_t> ModeOf(const std::filesystem::path& target)
{
  struct stat status{};
  if (stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return status.st_mode & 07777;
}

bool WriteTemporaryAndRename(const std::filesystem::path& target, std::string_view bytes, int& failure)
{
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    const std::filesystem::path temporary = TemporaryPathBeside(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
    {
      if (errno == EEXIST)
        continue; // left behind by a crashed process that had our id
      failure = errno;
      return false;
    }
    // Who may read the file stays as the user set it.
    const std::optional<mode_t> mode = ModeOf(target);
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0 && (!mode || fchmod(fd, *mode) == 0);
    int error = ok ? 0 : errno;
    if (CloseChecked(fd) != 0 && ok)
    {
      ok = false;
      error = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0)
    {
      ok = false;
      error = errno;
    }
    if (!ok)
    {
      failure = error != 0 ? error : EIO;
      unlink(temporary.c_str());
      return false;
    }
    SyncFolder(target.parent_path());
    return true;
  }
  failure = EEXIST;
  return false;
}

#endif

} // namespace

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target)
{
  std::string suffix = ".";
  suffix.append(std::to_string(ProcessId())).append("-");
  suffix.append(std::to_string(gTemporaryCounter.fetch_add(1))).append(".tmp");
  std::filesystem::path name = std::filesystem::path(".") += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

bool WriteFileAtomically(const std::string& utf8Path, std::string_view bytes, int& failure)
{
  failure = 0;
  try
  {
    const std::filesystem::path target = PathFromUtf8(utf8Path);
    if (!target.has_filename())
    {
      failure = ENOENT;
      return false;
    }
    return WriteTemporaryAndRename(target, bytes, failure);
  }
  catch (...)
  {
    failure = failure != 0 ? failure : EIO;
    return false;
  }
}

bool WriteFileAtomically(const std::string& utf8Path, std::string_view bytes)
{
  int failure = 0;
  return WriteFileAtomically(utf8Path, bytes, failure);
}

} // namespace ostrilon
