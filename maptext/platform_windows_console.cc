// The Windows side of the platform boundary, its console half: the console
// handles, the reader thread of the console input, answers files in the
// encodings Windows tools write, Ctrl-C and the console's control events,
// the closing line of a window of its own, and the end of the process.
#include <cstring>
#include <string>
#include <vector>

#include "maptext/answerfile.h"
#include "maptext/closing.h"
#include "maptext/platform.h"
#include "maptext/platform_windows.h"
#include "maptext/status.h"

// After windows.h, which platform_windows.h includes.
#include <shellapi.h>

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

const UserConventions& Conventions() {
  static const UserConventions conventions{"\r\n", true};
  return conventions;
}

bool IsInteractive(Handle handle) {
  DWORD mode = 0;
  return GetConsoleMode(FromHandle(handle), &mode) != 0;
}

bool Interrupted() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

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

int WriteWords(Handle handle, const unsigned char* data, int size, int& written) {
  const HANDLE output = FromHandle(handle);
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode) == 0) return Write(handle, data, size, written);
  constexpr int kPart = 4096;
  int whole = size < kPart ? size : kPart;
  // A sequence cut at the end goes with the next part, unless it is all
  // there is.
  int lead = whole;
  while (lead > 0 && whole - lead < 4 && (data[lead - 1] & 0xC0) == 0x80) --lead;
  if (lead > 0 && data[lead - 1] >= 0xC0) {
    const unsigned char first = data[lead - 1];
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (lead - 1 + length > whole && lead - 1 > 0) whole = lead - 1;
  }
  wchar_t wide[kPart];
  const int characters = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), whole,
                                             wide, kPart);
  if (characters == 0 && whole > 0) return LastError();
  for (int done = 0; done < characters;) {
    DWORD count = 0;
    if (!WriteConsoleW(output, wide + done, static_cast<DWORD>(characters - done), &count, nullptr)) {
      return LastError();
    }
    if (count == 0) break;
    done += static_cast<int>(count);
  }
  written = whole;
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

namespace {

std::string Utf8Of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

}  // namespace

bool AddMapNames(const std::string& name, std::vector<std::string>& names) {
  // Windows programs read `*.txt` themselves, since no shell of Windows
  // does.
  if (name.find_first_of("*?") == std::string::npos) {
    names.push_back(name);
    return true;
  }
  const int size = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  std::wstring pattern(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, pattern.data(), size);
  pattern.resize(pattern.size() - 1);
  const size_t folderEnd = pattern.find_last_of(L"\\/:");
  const std::wstring folder = folderEnd == std::wstring::npos ? L"" : pattern.substr(0, folderEnd + 1);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  const size_t before = names.size();
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        names.push_back(Utf8Of((folder + found.cFileName).c_str()));
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return names.size() > before;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  // The code-page arguments of main lose every letter outside that page.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
  LocalFree(wide);
  return arguments;
}

char FolderSeparator() { return '\\'; }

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
