#pragma once

#include <csignal>
#include <functional>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrilon::test {

// How a child process ended.
struct ChildEnd
{
  bool mExited = false;
  int mExitCode = -1;
  bool mKilled = false;
  int mSignal = 0;
};

// Runs body in a forked child whose files cannot grow beyond fileSizeLimit
// bytes, and waits for it. The child's exit code is body's result. With
// killedByTheLimit, a write past the limit kills the child (SIGXFSZ), as a
// crash in the middle of the write would; otherwise the write just fails.
inline ChildEnd WaitForChild(pid_t child);

inline ChildEnd RunWithFileSizeLimit(rlim_t fileSizeLimit, bool killedByTheLimit, const std::function<int()>& body)
{
  const pid_t child = fork();
  if (child == 0)
  {
    std::signal(SIGXFSZ, killedByTheLimit ? SIG_DFL : SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = fileSizeLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(100);
    _exit(body());
  }
  return WaitForChild(child);
}

// Runs body in a forked child for which a file's or a folder's permissions
// hold, and waits for it: a child of root (as in a container) becomes the
// user nobody (65534), whom no permission is granted beyond the others'.
inline ChildEnd RunWithoutPrivileges(const std::function<int()>& body)
{
  const pid_t child = fork();
  if (child == 0)
  {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(100);
    _exit(body());
  }
  return WaitForChild(child);
}

inline ChildEnd WaitForChild(pid_t child)
{
  ChildEnd end;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child)
    return end;
  end.mExited = WIFEXITED(status);
  end.mExitCode = end.mExited ? WEXITSTATUS(status) : -1;
  end.mKilled = WIFSIGNALED(status);
  end.mSignal = end.mKilled ? WTERMSIG(status) : 0;
  return end;
}

} // namespace ostrilon::test
