/*
 * Writes events as single JSON lines and cuts a file descriptor's byte stream into command lines.
 * Next alternates between TakeLine, which looks only at the buffer, and poll plus read, which fill
 * it. Buffered lines are handed out before any waiting, and an unfinished line stays buffered
 * across a timeout.
 */
#include "host/relay/relay_channel.h"

#include <cerrno>
#include <ostream>

#include <poll.h>
#include <unistd.h>

namespace ostrilon {

void RelayEvents::Emit(const std::string& name, nlohmann::json fields)
{
  fields["event"] = name;
  mOut << fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void RelayEvents::Flush()
{
  mOut.flush();
}

std::optional<RelayLineReader::Result> RelayLineReader::TakeLine(std::string& line)
{
  const size_t end = mBuffer.find('\n');
  if (mSkipping)
  {
    if (end == std::string::npos)
    {
      mBuffer.clear();
      return std::nullopt;
    }
    mBuffer.erase(0, end + 1);
    mSkipping = false;
    return TakeLine(line);
  }
  // Checks unfinished lines too, so the buffer cannot grow without limit while a break is awaited.
  // Exactly kMaxLineBytes still passes. Nothing is erased yet: the next call drops the line
  // through mSkipping.
  if (end == std::string::npos ? mBuffer.size() > kMaxLineBytes : end > kMaxLineBytes)
  {
    mSkipping = true;
    return Result::kTooLong;
  }
  if (end == std::string::npos)
    return std::nullopt;
  line.assign(mBuffer, 0, end);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  mBuffer.erase(0, end + 1);
  return Result::kLine;
}

RelayLineReader::Result RelayLineReader::Next(std::string& line, std::optional<std::chrono::milliseconds> timeout)
{
  // A fixed deadline, so partial input or an interrupted wait does not restart the time limit.
  const auto deadline = timeout ? std::chrono::steady_clock::now() + *timeout : std::chrono::steady_clock::time_point{};
  for (;;)
  {
    if (const std::optional<Result> taken = TakeLine(line))
      return *taken;
    if (mEnded)
    {
      // A last line without its line break still counts.
      if (mBuffer.empty() || mSkipping)
        return Result::kEnd;
      line.swap(mBuffer);
      mBuffer.clear();
      return Result::kLine;
    }
    int wait = -1;
    if (timeout)
    {
      const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0)
        return Result::kTimeout;
      wait = static_cast<int>(left);
    }
    pollfd input{mFd, POLLIN, 0};
    const int ready = poll(&input, 1, wait);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0)
      return Result::kTimeout;
    char chunk[65536];
    const ssize_t got = read(mFd, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR)
      continue;
    // Both end of input and a read error end the stream; the next turn hands out what is left.
    if (got <= 0)
      mEnded = true;
    else
      mBuffer.append(chunk, static_cast<size_t>(got));
  }
}

} // namespace ostrilon
