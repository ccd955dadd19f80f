/*
 * Reads a small regular file whole into a string, with one implementation for Windows and one for
 * POSIX systems. Both open first and then check type and size on the open file, read until its
 * end, and refuse content that reaches kMaxSmallFileBytes even if the earlier size check passed.
 * Exceptions end as an empty result.
 */
#include "common/bounded_file_read.h"

#include "common/utf8_path.h"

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

#if defined(_WIN32)

std::optional<std::string> ReadSmallRegularFile(const std::string& utf8Path)
{
  try
  {
    const std::filesystem::path native = PathFromUtf8(utf8Path);
    // Sharing read, write and delete lets other programs keep the file open, change it or replace
    // it while this read goes on.
    const HANDLE file = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return std::nullopt;
    std::optional<std::string> content;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nFileSizeHigh == 0 &&
        static_cast<int64_t>(info.nFileSizeLow) < kMaxSmallFileBytes)
    {
      // The buffer has the limit's full size, 1048576 bytes, so filling it means the file is too
      // large; the longest accepted content is 1048575 bytes.
      std::string bytes(static_cast<size_t>(kMaxSmallFileBytes), '\0');
      DWORD total = 0;
      bool ok = true;
      for (;;)
      {
        DWORD got = 0;
        const DWORD room = static_cast<DWORD>(bytes.size()) - total;
        if (!ReadFile(file, bytes.data() + total, room, &got, nullptr))
        {
          ok = false;
          break;
        }
        if (got == 0)
          break;
        total += got;
        if (total >= bytes.size())
        {
          ok = false; // grew to the limit while being read
          break;
        }
      }
      if (ok)
      {
        bytes.resize(total);
        content = std::move(bytes);
      }
    }
    CloseHandle(file);
    return content;
  }
  catch (...)
  {
    return std::nullopt;
  }
}

#else

namespace {

// Closes the descriptor on every way out of the reader, early returns and exceptions included.
// Copying is deleted because two owners would close the same number twice.
class FileDescriptor
{
public:
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor()
  {
    if (mFd >= 0)
      close(mFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return mFd; }

private:
  int mFd;
};

} // namespace

std::optional<std::string> ReadSmallRegularFile(const std::string& utf8Path)
{
  try
  {
    const std::filesystem::path native = PathFromUtf8(utf8Path);
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // type is checked on the opened file, so a swap after the check is harmless.
    const FileDescriptor file(open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
      return std::nullopt;
    struct stat info{};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<int64_t>(info.st_size) >= kMaxSmallFileBytes)
      return std::nullopt;

    // Read at most up to the limit, whatever the size said: a file that grows
    // while being read is refused like a large one.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    // The spare byte lets the end of the file show without enlarging the buffer: a 10-byte file
    // gets 11 bytes, and only one that has grown fills them all. The buffer then jumps to the
    // limit.
    size_t total = 0;
    for (;;)
    {
      if (total == bytes.size())
      {
        if (static_cast<int64_t>(bytes.size()) >= kMaxSmallFileBytes)
          return std::nullopt;
        bytes.resize(static_cast<size_t>(kMaxSmallFileBytes));
      }
      const ssize_t got = read(file.Get(), bytes.data() + total, bytes.size() - total);
      if (got < 0)
      {
        // A signal came before any data was read; total is unchanged, so the same read is
        // repeated.
        if (errno == EINTR)
          continue;
        return std::nullopt;
      }
      if (got == 0)
        break;
      total += static_cast<size_t>(got);
    }
    bytes.resize(total);
    return bytes;
  }
  catch (...)
  {
    return std::nullopt;
  }
}

#endif

} // namespace ostrilon
