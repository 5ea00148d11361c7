// The operating-system boundary on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "maptext/platform.h"
#include "maptext/status.h"

namespace platform {
namespace {

// Set by the interrupt handler, read by every loop that can take long.
volatile sig_atomic_t interrupted = 0;
// The handler writes a byte here, so that a wait for console input wakes up.
int interruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
  const int savedErrno = errno;
  interrupted = 1;
  const char byte = 0;
  if (write(interruptPipe[1], &byte, 1) < 0) {
    // The flag alone is enough for every loop but a wait.
  }
  errno = savedErrno;
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino)};
}

int OpenNew(const char* name, int flags, Handle& handle) {
  const int descriptor = open(name, flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return errno;
  handle = descriptor;
  return 0;
}

int ErrorOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace

int Start(Handle& consoleIn, Handle& consoleOut) {
  consoleIn = STDIN_FILENO;
  consoleOut = STDOUT_FILENO;
  if (pipe(interruptPipe) != 0) return errno;
  fcntl(interruptPipe[1], F_SETFL, O_NONBLOCK);
  fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
  // No SA_RESTART: a read blocked at a prompt comes back interrupted.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  // A console output nobody reads is a failed write, not a silent death.
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

bool Interrupted() { return interrupted != 0; }

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  const int descriptor = open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    const int error = errno;
    close(descriptor);
    return error;
  }
  // Linux opens a directory for reading; as a text file it is denied.
  if (S_ISDIR(status.st_mode)) {
    close(descriptor);
    return EISDIR;
  }
  handle = descriptor;
  identity = IdentityOf(status);
  return 0;
}

FileIdentity IdentityOf(Handle handle) {
  struct stat status;
  if (fstat(static_cast<int>(handle), &status) != 0) return {};
  return IdentityOf(status);
}

int FindIdentity(const char* name, FileIdentity& identity, bool& found) {
  found = false;
  struct stat status;
  if (stat(name, &status) != 0) {
    // No file of that name: there is nothing an output could overwrite.
    return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  }
  found = true;
  identity = IdentityOf(status);
  return 0;
}

int CreateForWriting(const char* name, Handle& handle) {
  return OpenNew(name, O_TRUNC, handle);
}

int CreateScratch(const char* name, char* scratchName, int size,
                  Handle& handle) {
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%s.%d-%d.part", name,
                  static_cast<int>(getpid()), attempt);
    const int error = OpenNew(scratchName, O_EXCL, handle);
    if (error != EEXIST) return error;
  }
}

int Read(Handle handle, unsigned char* data, int size, int& got) {
  for (;;) {
    const ssize_t result = read(static_cast<int>(handle), data, static_cast<size_t>(size));
    if (result >= 0) {
      got = static_cast<int>(result);
      return 0;
    }
    if (errno != EINTR || interrupted) return errno;
  }
}

void WaitForInput(Handle handle) {
  while (!interrupted) {
    pollfd waits[2] = {{static_cast<int>(handle), POLLIN, 0},
                       {interruptPipe[0], POLLIN, 0}};
    const int ready = poll(waits, 2, -1);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  for (;;) {
    const ssize_t result = write(static_cast<int>(handle), data, static_cast<size_t>(size));
    if (result >= 0) {
      written = static_cast<int>(result);
      return 0;
    }
    if (errno != EINTR || interrupted) return errno;
  }
}

int Flush(Handle handle) { return ErrorOf(fsync(static_cast<int>(handle))); }

int Close(Handle handle) { return ErrorOf(close(static_cast<int>(handle))); }

int Replace(const char* scratchName, const char* name) {
  return ErrorOf(rename(scratchName, name));
}

void Remove(const char* name) { unlink(name); }

int FailureCodeOf(int error, const char* name) {
  struct Mapping {
    int error;
    int code;
  };
  static const Mapping mappings[] = {
      {ENOENT, kFileNotFound},     {ENOTDIR, kPathNotFound},
      {EMFILE, kTooManyOpenFiles}, {ENFILE, kTooManyOpenFiles},
      {EACCES, kAccessDenied},     {EPERM, kAccessDenied},
      {EISDIR, kAccessDenied},     {EROFS, kAccessDenied},
      {ENOSPC, kDiskWriteError},   {EDQUOT, kDiskWriteError},
      {EIO, kGeneralDeviceFailure},
  };
  int code = error;
  for (const Mapping& mapping : mappings) {
    if (mapping.error == error) code = mapping.code;
  }
  // A missing file in a missing directory is a missing path.
  if (code == kFileNotFound && name != nullptr) {
    if (const char* slash = std::strrchr(name, '/')) {
      char directory[256];
      const size_t length = static_cast<size_t>(slash - name) + 1;
      if (length < sizeof directory) {
        std::memcpy(directory, name, length);
        directory[length] = '\0';
        struct stat status;
        if (stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
          code = kPathNotFound;
        }
      }
    }
  }
  if (code < 1 || code > 255) code = 255;
  return code;
}

void Exit(int status) { _exit(status); }

}  // namespace platform
