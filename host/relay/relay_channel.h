#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

namespace ostrilon {

// The relay's line protocol: one JSON object per line in each direction.
// Events go out on the output stream in the order they happen; nothing else is
// ever written there (diagnostics go to standard error).
class RelayEvents
{
public:
  explicit RelayEvents(std::ostream& out) : mOut(out) {}

  // {"event": name, ...fields}. Text that is not valid UTF-8 goes out with
  // replacement characters rather than breaking the line.
  void Emit(const std::string& name, nlohmann::json fields = nlohmann::json::object());
  void Flush();

private:
  std::ostream& mOut;
};

// Reads the command lines from a file descriptor, with an optional time limit
// so that a real-time loop can go on between commands.
class RelayLineReader
{
public:
  // The longest line taken: well above the largest real command (a saved
  // state of the largest size the plug-in restores, in base64).
  static constexpr size_t kMaxLineBytes = 32 * 1024 * 1024;

  explicit RelayLineReader(int fd) : mFd(fd) {}

  enum class Result
  {
    kLine,
    kTimeout,
    kEnd,
    // A line longer than kMaxLineBytes: it is skipped up to its line break,
    // without being kept.
    kTooLong,
  };

  // Waits up to timeout (forever without one) for the next complete line.
  Result Next(std::string& line, std::optional<std::chrono::milliseconds> timeout);

private:
  // What the buffer holds: a line, a line too long, or nothing complete yet.
  std::optional<Result> TakeLine(std::string& line);

  int mFd;
  std::string mBuffer;
  bool mEnded = false;
  // The rest of a line that was too long is dropped as it arrives.
  bool mSkipping = false;
};

} // namespace ostrilon
