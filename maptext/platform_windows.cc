// The operating-system boundary on Windows. Error numbers here are the
// system's own, most of which already are the failure codes.
#include <windows.h>

#include <cstdio>

#include "maptext/platform.h"
#include "maptext/status.h"

namespace platform {
namespace {

// Set by the console control handler, which runs on a thread of its own.
volatile LONG interrupted = 0;
// The thread that reads the console input, so the handler can wake it.
HANDLE mainThread = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interrupted, 1);
  // A read blocked at a prompt comes back aborted.
  CancelSynchronousIo(mainThread);
  return TRUE;
}

Handle ToHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }
HANDLE FromHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow};
}

int OpenNew(const char* name, DWORD disposition, Handle& handle) {
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle = ToHandle(file);
  return 0;
}

int ErrorOf(BOOL result) {
  return result ? 0 : static_cast<int>(GetLastError());
}

}  // namespace

int Start(Handle& consoleIn, Handle& consoleOut) {
  consoleIn = ToHandle(GetStdHandle(STD_INPUT_HANDLE));
  consoleOut = ToHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(),
                       GetCurrentProcess(), &mainThread, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return static_cast<int>(GetLastError());
  }
  return ErrorOf(SetConsoleCtrlHandler(OnControl, TRUE));
}

bool Interrupted() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  // Without backup semantics a directory cannot be opened: access denied.
  const HANDLE file = CreateFileA(
      name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle = ToHandle(file);
  identity = IdentityOf(handle);
  return 0;
}

FileIdentity IdentityOf(Handle handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(FromHandle(handle), &information)) return {};
  return IdentityOf(information);
}

bool FindIdentity(const char* name, FileIdentity& identity) {
  const HANDLE file = CreateFileA(
      name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool found = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (found) identity = IdentityOf(information);
  return found;
}

int CreateForWriting(const char* name, Handle& handle) {
  return OpenNew(name, CREATE_ALWAYS, handle);
}

int CreateScratch(const char* name, char* scratchName, int size,
                  Handle& handle) {
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%s.%lu-%d.part", name,
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    const int error = OpenNew(scratchName, CREATE_NEW, handle);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
}

int Read(Handle handle, unsigned char* data, int size, int& got) {
  DWORD count = 0;
  SetLastError(0);
  if (ReadFile(FromHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
    got = static_cast<int>(count);
    // Ctrl-C ends a console read early and empty; give the handler, which
    // runs on its own thread, time to record it.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
      Sleep(100);
      return ERROR_OPERATION_ABORTED;
    }
    return 0;
  }
  const DWORD error = GetLastError();
  // The writer of a pipe has gone: that is the end of the input.
  if (error == ERROR_BROKEN_PIPE) {
    got = 0;
    return 0;
  }
  return static_cast<int>(error);
}

void WaitForInput(Handle) {
  // A read blocks by itself; Ctrl-C cancels it.
}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  DWORD count = 0;
  if (!WriteFile(FromHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
    return static_cast<int>(GetLastError());
  }
  written = static_cast<int>(count);
  return 0;
}

int Flush(Handle handle) { return ErrorOf(FlushFileBuffers(FromHandle(handle))); }

int Close(Handle handle) { return ErrorOf(CloseHandle(FromHandle(handle))); }

int Replace(const char* scratchName, const char* name) {
  return ErrorOf(MoveFileExA(scratchName, name,
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

void Remove(const char* name) { DeleteFileA(name); }

int FailureCodeOf(int error, const char*) {
  struct Mapping {
    int error;
    int code;
  };
  static const Mapping mappings[] = {
      {ERROR_SHARING_VIOLATION, kAccessDenied},
      {ERROR_LOCK_VIOLATION, kAccessDenied},
      {ERROR_HANDLE_DISK_FULL, kDiskWriteError},
      {ERROR_DISK_FULL, kDiskWriteError},
  };
  int code = error;
  for (const Mapping& mapping : mappings) {
    if (mapping.error == error) code = mapping.code;
  }
  // The device errors follow the old numbering: 150 write-protected medium
  // up to 162 general failure.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    code = 150 + (error - ERROR_WRITE_PROTECT);
  }
  if (code < 1 || code > 255) code = 255;
  return code;
}

void Exit(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
