// What the two POSIX halves of the platform boundary share: a system call
// made again after a signal that was no interrupt, and the opening of a
// descriptor. Only platform_posix.cc and platform_posix_console.cc include
// this.
#pragma once

#include <fcntl.h>

#include <cerrno>

#include "maptext/platform.h"

namespace platform {

// Makes a system call again when a signal other than an interrupt broke
// it off; an interrupt gives the call's EINTR back.
template <typename Call>
inline auto Retrying(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR || Interrupted()) return result;
  }
}

inline int Open(const char* name, int flags, int& descriptor) {
  descriptor = Retrying([&] { return open(name, flags | O_CLOEXEC, 0666); });
  return descriptor < 0 ? errno : 0;
}

inline int ErrorOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace platform
