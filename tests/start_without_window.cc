// A launcher of the Windows tests: starts a program as a mod manager or a
// pythonw script does, with CreateProcess and CREATE_NO_WINDOW and nothing
// redirected, so that it runs on a console that has no window, and ends
// with the program's exit status, or with 124 when the program still runs
// after ten seconds (it is then ended). With --type TEXT the keys of TEXT
// are typed into that console once the program has started.
//
//   start_without_window.exe [--type TEXT] PROGRAM [ARGUMENT ...]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kPatienceMs = 10000;
constexpr UINT kStillRunning = 124;

// Types `text` into the console of process `id`.
bool TypeInto(DWORD id, const std::wstring& text) {
  FreeConsole();
  if (!AttachConsole(id)) return false;
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  for (const wchar_t c : text) {
    INPUT_RECORD keys[2] = {};
    for (int down = 0; down < 2; ++down) {
      keys[down].EventType = KEY_EVENT;
      keys[down].Event.KeyEvent.bKeyDown = down == 0;
      keys[down].Event.KeyEvent.wRepeatCount = 1;
      keys[down].Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      keys[down].Event.KeyEvent.uChar.UnicodeChar = c;
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(input, keys, 2, &written)) return false;
  }
  CloseHandle(input);
  // Left attached, the launcher would share the console, and the program
  // would not count it as its own.
  FreeConsole();
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  std::wstring typed;
  if (argc > 2 && std::wstring(argv[1]) == L"--type") {
    typed = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fputs("usage: start_without_window.exe [--type TEXT] PROGRAM [ARGUMENT ...]\n", stderr);
    return 2;
  }
  std::wstring command;
  for (int at = first; at < argc; ++at) {
    if (at > first) command += L' ';
    command += L'"' + std::wstring(argv[at]) + L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "start_without_window: CreateProcess failed, error %lu\n", GetLastError());
    return 3;
  }
  if (!typed.empty()) {
    // The program's console exists once it has started.
    WaitForInputIdle(process.hProcess, 2000);
    Sleep(500);
    if (!TypeInto(process.dwProcessId, typed)) {
      TerminateProcess(process.hProcess, 1);
      std::fprintf(stderr, "start_without_window: cannot type, error %lu\n", GetLastError());
      return 3;
    }
  }
  if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, kStillRunning);
    WaitForSingleObject(process.hProcess, INFINITE);
    return static_cast<int>(kStillRunning);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
