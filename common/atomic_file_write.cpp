#include "common/atomic_file_write.h"

#include "common/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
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

// A name beside the target that no other writer in this or another process
// picks at the same time: process id and a counter.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target)
{
  std::string suffix = ".";
  suffix.append(std::to_string(ProcessId())).append("-");
  suffix.append(std::to_string(gTemporaryCounter.fetch_add(1))).append(".tmp");
  std::filesystem::path name = std::filesystem::path(".") += target.filename();
  name += suffix;
  return target.parent_path() / name;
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

bool WriteTemporaryAndRename(const std::filesystem::path& target, std::string_view bytes)
{
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    const std::filesystem::path temporary = TemporaryPathFor(target);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
      if (GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return false;
    }
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
      DeleteFileW(temporary.c_str());
    return ok;
  }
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

bool WriteTemporaryAndRename(const std::filesystem::path& target, std::string_view bytes)
{
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    const std::filesystem::path temporary = TemporaryPathFor(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
    {
      if (errno == EEXIST)
        continue; // left behind by a crashed process that had our id
      return false;
    }
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = CloseChecked(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
      unlink(temporary.c_str());
      return false;
    }
    SyncFolder(target.parent_path());
    return true;
  }
  return false;
}

#endif

} // namespace

bool WriteFileAtomically(const std::string& utf8Path, std::string_view bytes)
{
  try
  {
    const std::filesystem::path target = PathFromUtf8(utf8Path);
    if (!target.has_filename())
      return false;
    return WriteTemporaryAndRename(target, bytes);
  }
  catch (...)
  {
    return false;
  }
}

} // namespace ostrilon
