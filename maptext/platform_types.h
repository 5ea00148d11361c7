// The plain types that the operating-system boundary and the text-file
// layer share: the handle of an open file, the identity of a file, and the
// most that one read or write asks of the platform.
#pragma once

#include <cstdint>

namespace platform {

// A file handle or descriptor of the platform.
using Handle = intptr_t;

}  // namespace platform

// What tells one file from another: one file under two names has one
// identity.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
};

// The size of a text file's buffer: no read or write of the text-file
// layer asks the platform for more.
inline constexpr int kFileBufferSize = 1 << 16;
