// What the two halves of the Windows side of the platform boundary share:
// the platform's handle and the system's, and the system's errors.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

#include "maptext/platform_types.h"

namespace platform {

inline Handle ToHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }
inline HANDLE FromHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

inline int LastError() { return static_cast<int>(GetLastError()); }

inline int ErrorOf(BOOL result) { return result ? 0 : LastError(); }

inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow};
}

}  // namespace platform
