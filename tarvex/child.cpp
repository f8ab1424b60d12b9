#include "tarvex/child.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tarvex {
namespace {

// Exit status of a child whose program could not be started.
constexpr int not_started = 127;

// The child runs on the parent's memory until exec (vfork): it may only make
// system calls, and ends with exec or _exit. Copying the address space of a
// run converting other files beside it (fork) cost every page they wrote
// afterwards a fault of its own.
[[noreturn]] void run_child(const char* program, char* const argv[], char* const env[], int out_fd,
                            int err_fd, pid_t parent, int report_fd, const sigset_t* mask) {
  int e = 0;
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) e = errno;
  // The parent may have ended before the request above was made.
  if (e == 0 && getppid() != parent) _exit(not_started);
  if (e == 0 && setsid() < 0) e = errno;
  if (e == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
        dup2(err_fd, STDERR_FILENO) < 0)
      e = errno;
    if (in > STDERR_FILENO) ::close(in);
  }
  // The signals blocked around the start are taken back before exec.
  if (e == 0) e = pthread_sigmask(SIG_SETMASK, mask, nullptr);
  if (e == 0) {
    execvpe(program, argv, env);
    e = errno;
  }
  // The parent reads the reason on the pipe that exec would have closed.
  while (write(report_fd, &e, sizeof e) < 0 && errno == EINTR) {
  }
  _exit(not_started);
}

}  // namespace

int start_child(const char* program, char* const argv[], char* const env[], int out_fd, int err_fd,
                pid_t& pid) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = getpid();
  // No handler of the parent's may run in the child while it shares the
  // parent's memory.
  sigset_t all, mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &mask);
  const pid_t child = vfork();
  if (child == 0) run_child(program, argv, env, out_fd, err_fd, parent, report[1], &mask);
  const int started = child < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return started;
  }
  ::close(report[1]);
  // Nothing to read once exec has closed the pipe: the program runs.
  int e = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof e)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return e != 0 ? e : EIO;
  }
  pid = child;
  return 0;
}

}  // namespace tarvex
