// The operating-system boundary on Windows. Error numbers here are the
// system's own (GetLastError), most of which already are the failure
// codes: 2 file not found, 3 path not found, 4 too many open files, 5
// access denied.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "maptext/answerfile.h"
#include "maptext/closing.h"
#include "maptext/platform.h"
#include "maptext/status.h"

namespace platform {
namespace {

// Set by the console control handler, which runs on a thread of its own.
volatile LONG interrupted = 0;
// Signalled with `interrupted`, so that a wait for console input ends.
HANDLE interruptEvent = nullptr;

// How long a console read that Ctrl-C ended waits for the handler.
constexpr DWORD kHandlerWaitMs = 1000;

// The console input is read by a thread of its own, so that the program's
// thread can wait for either the bytes or an interrupt: a read of an
// anonymous pipe can be neither waited for nor, everywhere, cancelled.
struct ConsoleReader {
  HANDLE input = nullptr;
  HANDLE requested = nullptr;  // set by the program's thread: read once more
  HANDLE done = nullptr;       // set by the reader thread: the read is over
  DWORD size = 0;              // bytes asked for
  DWORD got = 0;               // bytes read into `bytes`
  DWORD error = 0;             // 0, or the read's error
  bool isConsole = false;      // the console itself, not a file or a pipe
  unsigned char bytes[kFileBufferSize];
};
ConsoleReader consoleReader;

DWORD WINAPI RunConsoleReader(void*) {
  for (;;) {
    WaitForSingleObject(consoleReader.requested, INFINITE);
    DWORD got = 0;
    SetLastError(0);
    const BOOL read = ReadFile(consoleReader.input, consoleReader.bytes,
                               consoleReader.size, &got, nullptr);
    consoleReader.got = got;
    consoleReader.error = read ? 0 : GetLastError();
    // Ctrl-C at a console ends its read early and empty.
    if (read && got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
      consoleReader.error = ERROR_OPERATION_ABORTED;
    }
    SetEvent(consoleReader.done);
  }
}

// A console handler's event as the closing rules name it.
ControlEvent ControlEventOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return ControlEvent::CtrlC;
    case CTRL_BREAK_EVENT: return ControlEvent::CtrlBreak;
    case CTRL_CLOSE_EVENT: return ControlEvent::Close;
    case CTRL_LOGOFF_EVENT: return ControlEvent::Logoff;
    case CTRL_SHUTDOWN_EVENT: return ControlEvent::Shutdown;
    default: return ControlEvent::Other;
  }
}

// Ctrl-C and Ctrl-Break, and the console's close, logoff and shutdown
// events, end the run alike. The system ends the process when the handler
// of one of the last three comes back, so that handler waits for the
// program's thread, which ends the process itself.
BOOL WINAPI OnControl(DWORD event) {
  const ControlAction action = ActionOf(ControlEventOf(event));
  if (action == ControlAction::PassOn) return FALSE;
  // The program's thread sees the interrupt at its next check, or its
  // wait for the console input ends, and it cleans up as after Ctrl-C.
  InterlockedExchange(&interrupted, 1);
  SetEvent(interruptEvent);
  if (action == ControlAction::InterruptAndHold) Sleep(INFINITE);
  return TRUE;
}

Handle ToHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }
HANDLE FromHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(GetLastError()); }

int ErrorOf(BOOL result) { return result ? 0 : LastError(); }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow};
}

// A standard handle, or the null device where the program was started
// without one: a missing console input reads as ended, a missing console
// output discards.
int StandardHandle(DWORD which, DWORD access, Handle& handle) {
  HANDLE standard = GetStdHandle(which);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE) {
    standard = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (standard == INVALID_HANDLE_VALUE) return LastError();
  }
  handle = ToHandle(standard);
  return 0;
}

// A read of the console input, which comes back early when the user
// interrupts.
int ReadFromConsoleInput(unsigned char* data, int size, int& got) {
  got = 0;
  consoleReader.size = static_cast<DWORD>(size) < sizeof consoleReader.bytes
                           ? static_cast<DWORD>(size)
                           : static_cast<DWORD>(sizeof consoleReader.bytes);
  SetEvent(consoleReader.requested);
  // The interrupt comes first: a console read that Ctrl-C ends also
  // signals `done`, with nothing read.
  const HANDLE waits[] = {interruptEvent, consoleReader.done};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
    return ERROR_OPERATION_ABORTED;
  }
  if (consoleReader.error == ERROR_OPERATION_ABORTED) {
    // The handler, on a thread of its own, is about to record the
    // interrupt.
    WaitForSingleObject(interruptEvent, kHandlerWaitMs);
    return ERROR_OPERATION_ABORTED;
  }
  // The writer of a pipe has gone: that is the end of the input.
  if (consoleReader.error == ERROR_BROKEN_PIPE) return 0;
  if (consoleReader.error != 0) return static_cast<int>(consoleReader.error);
  CopyMemory(data, consoleReader.bytes, consoleReader.got);
  got = static_cast<int>(consoleReader.got);
  return 0;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The console input when it is a file or a pipe: its bytes as the
// decoder gives them, marks dropped and UTF-16 made UTF-8.
AnswerDecoder answerDecoder;
unsigned char answerBytes[kFileBufferSize];

int ReadFromAnswersFile(unsigned char* data, int size, int& got) {
  const int room = static_cast<int>(RawRoomFor(static_cast<size_t>(size)));
  got = 0;
  // A start that may still become a mark gives nothing yet: read on.
  for (;;) {
    int raw = 0;
    if (const int error = ReadFromConsoleInput(answerBytes, room, raw)) return error;
    got = static_cast<int>(DecodeAnswers(answerDecoder, answerBytes, static_cast<size_t>(raw),
                                         raw == 0, data));
    if (got > 0 || raw == 0) return 0;
  }
}

// The status that a run waiting at its closing line ends with.
UINT closingStatus = 0;
// Set when the run answered its command line.
bool closingLineSkipped = false;

// While the program waits at its closing line, Ctrl-C, Ctrl-Break and the
// window's close button end it at once with the status the run already
// had. Registered last, this handler comes before OnControl.
BOOL WINAPI EndWithClosingStatus(DWORD) {
  TerminateProcess(GetCurrentProcess(), closingStatus);
  return TRUE;
}

// A program started by double-click has a console window of its own, which
// closes when it ends: the closing line asks the user to read it first.
// Waits for Enter, the end of the input, Ctrl-C or the close button.
void WaitBeforeClosing(int status) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD processes[2];
  ConsoleEnding ending;
  ending.interrupted = status == kExitInterrupted || Interrupted();
  ending.processesOnConsole = GetConsoleProcessList(processes, 2);
  ending.inputIsConsole = IsConsole(input);
  ending.outputIsConsole = IsConsole(output);
  // A console made with CREATE_NO_WINDOW has no window, and a launcher
  // can ask for its window to be hidden. Wine's console on a terminal has
  // a window that is never shown, though the terminal shows its text.
  const HWND window = GetConsoleWindow();
  STARTUPINFOA startup{};
  GetStartupInfoA(&startup);
  const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 &&
                      startup.wShowWindow == SW_HIDE;
  ending.windowVisible = window != nullptr && (IsWindowVisible(window) || !hidden);
  ending.commandLineAnswered = closingLineSkipped;
  if (!WaitsBeforeClosing(ending)) return;
  closingStatus = static_cast<UINT>(status);
  SetConsoleCtrlHandler(EndWithClosingStatus, TRUE);
  DWORD written = 0;
  WriteFile(output, kClosingLine.data(), static_cast<DWORD>(kClosingLine.size()),
            &written, nullptr);
  const char lineEnd[] = {'\r', '\n'};
  WriteFile(output, lineEnd, sizeof lineEnd, &written, nullptr);
  // Keys pressed before the line was shown must not close the window
  // unread.
  FlushConsoleInputBuffer(input);
  char typed[256];
  DWORD got = 0;
  while (ReadFile(input, typed, sizeof typed, &got, nullptr) && got > 0 &&
         std::memchr(typed, '\n', got) == nullptr) {
  }
}

}  // namespace

int Start(Handle& consoleIn, Handle& consoleOut, Handle& errorOut) {
  if (const int error = StandardHandle(STD_INPUT_HANDLE, GENERIC_READ, consoleIn)) return error;
  if (const int error = StandardHandle(STD_OUTPUT_HANDLE, GENERIC_WRITE, consoleOut)) {
    return error;
  }
  if (const int error = StandardHandle(STD_ERROR_HANDLE, GENERIC_WRITE, errorOut)) {
    return error;
  }
  consoleReader.input = FromHandle(consoleIn);
  consoleReader.isConsole = IsConsole(consoleReader.input);
  interruptEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  consoleReader.requested = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  consoleReader.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (interruptEvent == nullptr || consoleReader.requested == nullptr ||
      consoleReader.done == nullptr) {
    return LastError();
  }
  const HANDLE reader =
      CreateThread(nullptr, 0, RunConsoleReader, nullptr, 0, nullptr);
  if (reader == nullptr) return LastError();
  CloseHandle(reader);
  return ErrorOf(SetConsoleCtrlHandler(OnControl, TRUE));
}

std::string_view ErrorLineEnd() { return "\r\n"; }

bool Interrupted() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

namespace {

// A name in wide characters for the file calls.
using WideName = wchar_t[kPlacePathSize];

// `name` read in the code page `codePage` into `wide`; false when it is
// not text of that code page.
bool Widen(const char* name, UINT codePage, WideName& wide) {
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  return MultiByteToWideChar(codePage, flags, name, -1, wide, kPlacePathSize) != 0;
}

// Opens the existing file `name` for reading. A name comes as bytes, and
// the code page they are in is not told: a name from an editor's answers
// file is mostly UTF-8, a typed one in the console's input code page, and
// one from an older tool in the system's ANSI code page. Each reading of
// the name is tried in that order until one names a file; a name in ASCII
// reads the same in all of them and is tried once.
HANDLE OpenNamed(const char* name) {
  const UINT consolePage = GetConsoleCP() != 0 ? GetConsoleCP() : GetOEMCP();
  const UINT codePages[] = {CP_UTF8, consolePage, CP_ACP};
  WideName tried[3];
  DWORD firstError = 0;
  for (int page = 0; page < 3; ++page) {
    if (!Widen(name, codePages[page], tried[page])) continue;
    bool seen = false;
    for (int earlier = 0; earlier < page; ++earlier) {
      seen = seen || std::wcscmp(tried[earlier], tried[page]) == 0;
    }
    if (seen) continue;
    // Without backup semantics a directory cannot be opened: access denied.
    const HANDLE file = CreateFileW(
        tried[page], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (firstError == 0) firstError = error;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) break;
  }
  // The failure of the first reading tells what the name meant.
  SetLastError(firstError != 0 ? firstError : ERROR_INVALID_NAME);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  const HANDLE file = OpenNamed(name);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // Only a file on a disk has an end and can be read again from its first
  // byte: a device or a pipe is refused like a directory.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return ERROR_ACCESS_DENIED;
  }
  handle = ToHandle(file);
  identity = IdentityOf(handle);
  return 0;
}

FileIdentity IdentityOf(Handle handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(FromHandle(handle), &information)) {
    return IdentityOf(information);
  }
  // Wine gives no such information for a standard handle that it was
  // handed as a Unix file (`Tarsel.exe < MAP-CC2`), but the file's ID, and
  // a volume of 0 for one it cannot tell. Their low bits are the volume
  // serial number and the file index above. A console or pipe holds no
  // content that an output could overwrite.
  FILE_ID_INFO id;
  if (GetFileType(FromHandle(handle)) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(FromHandle(handle), FileIdInfo, &id, sizeof id)) {
    return {};
  }
  uint64_t file = 0;
  CopyMemory(&file, id.FileId.Identifier, sizeof file);
  return {id.VolumeSerialNumber & 0xFFFFFFFFu, file};
}

int FindOutputPlace(const char* name, OutputPlace& place) {
  place = {};
  if (std::strlen(name) >= sizeof place.path) return ERROR_FILENAME_EXCED_RANGE;
  std::strcpy(place.path, name);
  // Names are compared by the file they lead to: Windows takes them in any
  // case, and a second name can be a link.
  const HANDLE file = CreateFileA(
      name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // No file of that name: the result is a new file. Wine cannot open a
    // Unix device or FIFO that way at all, which is no file either.
    const int error = LastError();
    if (error == ERROR_INVALID_PARAMETER) return ERROR_ACCESS_DENIED;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
  }
  // A device, a directory or a read-only file cannot take the result.
  BY_HANDLE_FILE_INFORMATION information;
  int error = GetFileType(file) != FILE_TYPE_DISK ? ERROR_ACCESS_DENIED : 0;
  if (error == 0 && !GetFileInformationByHandle(file, &information)) error = LastError();
  if (error == 0 && (information.dwFileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    error = ERROR_ACCESS_DENIED;
  }
  // The file's own path: through a symbolic link the result goes to the
  // file it names, and the link stays.
  if (error == 0 &&
      GetFinalPathNameByHandleA(file, place.path, sizeof place.path, FILE_NAME_NORMALIZED) >=
          sizeof place.path) {
    error = ERROR_FILENAME_EXCED_RANGE;
  }
  CloseHandle(file);
  if (error != 0) return error;
  place.exists = true;
  place.identity = IdentityOf(information);
  place.mode = information.dwFileAttributes;
  return 0;
}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  // The attributes that a replaced file keeps; its access rights come
  // from its folder, as those of a new file do.
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = place.exists && (place.mode & kKept) != 0 ? place.mode & kKept
                                                                     : FILE_ATTRIBUTE_NORMAL;
  const int kept = ScratchStemLength(place.path, '\\');
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%.*s.%lu-%d.part", kept, place.path,
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    const HANDLE file = CreateFileA(scratchName, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle = ToHandle(file);
      return 0;
    }
    const int error = LastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
}

int Truncate(Handle handle) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(FromHandle(handle), start, nullptr, FILE_BEGIN)) return LastError();
  return ErrorOf(SetEndOfFile(FromHandle(handle)));
}

int Read(Handle handle, unsigned char* data, int size, int& got) {
  if (FromHandle(handle) == consoleReader.input) {
    return consoleReader.isConsole ? ReadFromConsoleInput(data, size, got)
                                   : ReadFromAnswersFile(data, size, got);
  }
  DWORD count = 0;
  if (!ReadFile(FromHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
    return LastError();
  }
  got = static_cast<int>(count);
  return 0;
}

void WaitForInput(Handle) {
  // A console read waits by itself, and an interrupt ends the wait.
}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  DWORD count = 0;
  if (!WriteFile(FromHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
    return LastError();
  }
  written = static_cast<int>(count);
  return 0;
}

int WriteWithoutWaiting(Handle handle, const unsigned char* data, int size, int& written) {
  // A pipe that no longer drains would hold a write up: in its no-wait
  // mode a write takes what fits at once. A disk file or a console takes
  // the bytes as they come.
  if (GetFileType(FromHandle(handle)) == FILE_TYPE_PIPE) {
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    SetNamedPipeHandleState(FromHandle(handle), &mode, nullptr, nullptr);
  }
  return Write(handle, data, size, written);
}

int Flush(Handle handle) { return ErrorOf(FlushFileBuffers(FromHandle(handle))); }

int Close(Handle handle) { return ErrorOf(CloseHandle(FromHandle(handle))); }

int Replace(const char* scratchName, const char* path) {
  // Another program that holds `path` open without allowing its deletion
  // keeps it in place: access denied or a sharing violation, both 5.
  return ErrorOf(MoveFileExA(scratchName, path,
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

void Remove(const char* name) { DeleteFileA(name); }

namespace {

// What each error number of the system means: its failure code (0: the
// number itself) and the cause that the explanation names.
struct Mapping {
  int error;
  int code;
  Cause cause;
};

const Mapping kMappings[] = {
    {ERROR_FILE_NOT_FOUND, kFileNotFound, Cause::NoSuchFile},
    {ERROR_PATH_NOT_FOUND, kPathNotFound, Cause::NoSuchFolder},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles, Cause::TooManyFiles},
    {ERROR_ACCESS_DENIED, kAccessDenied, Cause::NotAllowed},
    // A name that no file can have (a control character, one of <>:"|?*).
    {ERROR_INVALID_NAME, kFileNotFound, Cause::InvalidName},
    {ERROR_FILENAME_EXCED_RANGE, 0, Cause::NameTooLong},
    // Another program holds the file.
    {ERROR_SHARING_VIOLATION, kAccessDenied, Cause::InUse},
    {ERROR_LOCK_VIOLATION, kAccessDenied, Cause::InUse},
    {ERROR_USER_MAPPED_FILE, kAccessDenied, Cause::InUse},
    {ERROR_CANT_ACCESS_FILE, kAccessDenied, Cause::NotAllowed},
    {ERROR_PRIVILEGE_NOT_HELD, kAccessDenied, Cause::NotAllowed},
    // A name that cannot lead to a directory.
    {ERROR_DIRECTORY, kPathNotFound, Cause::NoSuchFolder},
    {ERROR_BAD_PATHNAME, kPathNotFound, Cause::NoSuchFolder},
    {ERROR_CANT_RESOLVE_FILENAME, kPathNotFound, Cause::NoSuchFolder},
    // No room left.
    {ERROR_HANDLE_DISK_FULL, kDiskWriteError, Cause::DiskFull},
    {ERROR_DISK_FULL, kDiskWriteError, Cause::DiskFull},
    // The console output has no reader.
    {ERROR_BROKEN_PIPE, 0, Cause::ConsoleGone},
    {ERROR_NO_DATA, 0, Cause::ConsoleGone},
    {ERROR_PIPE_NOT_CONNECTED, 0, Cause::ConsoleGone},
    // The device failed.
    {ERROR_WRITE_PROTECT, 0, Cause::ReadOnly},
    {ERROR_NO_MEDIA_IN_DRIVE, kDriveNotReady, Cause::DeviceFailed},
    {ERROR_DEVICE_NOT_CONNECTED, kDriveNotReady, Cause::DeviceFailed},
    {ERROR_IO_DEVICE, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_DISK_OPERATION_FAILED, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_FILE_CORRUPT, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_DISK_CORRUPT, kGeneralDeviceFailure, Cause::DeviceFailed},
};

const Mapping* MappingOf(int error) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.error == error) return &mapping;
  }
  return nullptr;
}

}  // namespace

int FailureCodeOf(int error, const char*) {
  const Mapping* mapping = MappingOf(error);
  int code = mapping != nullptr && mapping->code != 0 ? mapping->code : error;
  // The device errors keep their old numbering: 150 write-protected
  // medium, 152 drive not ready, up to 162 general failure.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    code = kDeviceFailureBase + (error - ERROR_WRITE_PROTECT);
  }
  // Any other error beyond an exit status is a failure of no known kind;
  // 255 stays the status of an interrupt.
  if (code < 1 || code > 254) code = kGeneralDeviceFailure;
  return code;
}

Cause CauseOf(int error, const char* name, bool creating) {
  const Mapping* mapping = MappingOf(error);
  if (mapping == nullptr) {
    return error > ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE ? Cause::DeviceFailed
                                                                     : Cause::OtherFailure;
  }
  if (mapping->cause != Cause::NotAllowed || name == nullptr) return mapping->cause;
  // Access denied: to a file that is there, or to its folder; a folder, a
  // device and a read-only file are denied as well.
  // A device opens without access (Wine shows its links as such), though
  // it has no attributes.
  const HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  const bool device = file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (device) return Cause::NotAFile;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return creating ? Cause::FolderNotWritable : Cause::NotAllowed;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Cause::IsAFolder;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && creating) return Cause::ReadOnly;
  return creating ? Cause::FolderNotWritable : Cause::NotAllowed;
}

bool QuotesCanBeInNames() { return false; }

bool SlashQuestionAsksForHelp() { return true; }

void SkipClosingLine() { closingLineSkipped = true; }

void Exit(int status) {
  WaitBeforeClosing(status);
  // Not ExitProcess: right after an interrupt its library detach code can
  // wait for the thread of the control handler, and the process hangs
  // (seen under Wine). Nothing is left to write out.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // Not reached: the process ends with its own thread.
  for (;;) Sleep(INFINITE);
}

// No signal is raised again on Windows: every interrupt ends with
// `status`, as Ctrl-C does.
void ExitInterrupted(int status) { Exit(status); }

}  // namespace platform
