// The operating-system boundary on POSIX systems, its console half: the
// standard streams, the interrupt and the ending signals, the waits of the
// console, the conventions of the system, and the end of the process.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "maptext/platform.h"
#include "maptext/platform_posix.h"

namespace platform {
namespace {

// The signals that end a run the way Ctrl-C does: the user's interrupt
// and every other signal whose default action ends the process and that
// can be caught (a request to terminate, the hang-up of the terminal,
// Ctrl-\, the timers, a CPU limit).
constexpr int kInterruptSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1,
                                     SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Set by the interrupt handler to the signal that came first, read by
// every loop that can take long and by the way out.
volatile sig_atomic_t interrupted = 0;
// The handler writes a byte here, so that a wait for console input wakes up.
int interruptPipe[2] = {-1, -1};

void OnInterrupt(int signal) {
  const int savedErrno = errno;
  // The handler runs with the other interrupt signals blocked, so the
  // first one stays recorded.
  if (interrupted == 0) interrupted = signal;
  const char byte = 0;
  if (write(interruptPipe[1], &byte, 1) < 0) {
    // The flag alone is enough for every loop but a wait.
  }
  errno = savedErrno;
}

}  // namespace

int Start(Handle& consoleIn, Handle& consoleOut, Handle& errorOut) {
  // A standard descriptor that came closed reads as an ended input or
  // discards, and no file opened later can take its number (the wake-up
  // pipe would be read as the console input). Each open takes the lowest
  // free number, which is the closed one.
  const int standards[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  for (const int standard : standards) {
    if (fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
    int descriptor = -1;
    const int flags = standard == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    if (const int error = Open("/dev/null", flags, descriptor)) return error;
  }
  consoleIn = STDIN_FILENO;
  consoleOut = STDOUT_FILENO;
  errorOut = STDERR_FILENO;
  if (pipe(interruptPipe) != 0) return errno;
  fcntl(interruptPipe[1], F_SETFL, O_NONBLOCK);
  fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
  // No SA_RESTART: a read blocked at a prompt comes back interrupted.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kInterruptSignals) {
    // A signal that the caller chose to ignore (nohup ignores the hangup)
    // stays ignored; Ctrl-C at the console is the user's own.
    struct sigaction inherited {};
    if (signal != SIGINT && sigaction(signal, nullptr, &inherited) == 0 &&
        inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
  // A console output nobody reads, and a file past its size limit, are
  // failed writes, not a silent death.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  return 0;
}

const UserConventions& Conventions() {
  static const UserConventions conventions{"\n", false};
  return conventions;
}

bool IsInteractive(Handle handle) { return isatty(static_cast<int>(handle)) == 1; }

bool Interrupted() { return interrupted != 0; }

void WaitForInput(Handle handle) {
  while (!interrupted) {
    pollfd waits[2] = {{static_cast<int>(handle), POLLIN, 0},
                       {interruptPipe[0], POLLIN, 0}};
    const int ready = poll(waits, 2, -1);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

int WriteWithoutWaiting(Handle handle, const unsigned char* data, int size, int& written) {
  written = 0;
  pollfd wait = {static_cast<int>(handle), POLLOUT, 0};
  if (poll(&wait, 1, 0) <= 0 || (wait.revents & POLLOUT) == 0) return 0;
  // Room for anything at all is room for PIPE_BUF bytes in a pipe.
  const size_t part = static_cast<size_t>(size < PIPE_BUF ? size : PIPE_BUF);
  const ssize_t result = write(static_cast<int>(handle), data, part);
  if (result < 0) return errno;
  written = static_cast<int>(result);
  return 0;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

char FolderSeparator() { return '/'; }

bool QuotesCanBeInNames() { return true; }

bool SlashQuestionAsksForHelp() { return false; }

// A terminal stays open after a program ends: there is no closing line.
void SkipClosingLine() {}

void Exit(int status) { _exit(status); }

void ExitInterrupted(int status) {
  // A signal asked the run to end: it ends by that signal, so that its
  // caller sees why.
  const int signal = interrupted;
  if (signal != 0 && signal != SIGINT) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    // Still here: the system ignores the signal for the first process of a
    // PID namespace, as in a container. The status is the one a shell
    // gives for an end by that signal.
    _exit(128 + signal);
  }
  _exit(status);
}

}  // namespace platform
