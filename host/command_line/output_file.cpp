#include "host/command_line/output_file.h"

#include "common/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ostrilon {

namespace {

std::string SystemReason(int error)
{
  return error != 0 ? std::strerror(error) : "unknown error";
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode)
{
#if defined(_WIN32)
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(PathFromUtf8(utf8Path).c_str(), wideMode.c_str());
#else
  return std::fopen(utf8Path.c_str(), mode);
#endif
}

} // namespace

std::optional<std::string> OutputFileProblem(const std::string& utf8Path)
{
  const std::filesystem::path path = PathFromUtf8(utf8Path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status))
    return SystemReason(EISDIR);
  const bool existed = std::filesystem::exists(status);
  // Named alike on every system: the folder that should hold the file.
  if (!existed)
  {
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
  errno = 0;
  std::FILE* file = OpenFile(utf8Path, "ab");
  if (!file)
    return SystemReason(errno);
  std::fclose(file);
  if (!existed)
    std::filesystem::remove(path, error);
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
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
