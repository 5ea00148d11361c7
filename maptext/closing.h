// The closing line of a program started by double-click on Windows: its
// console window is its own and closes the moment the program ends, so the
// last messages would vanish unread. The decision is kept apart from the
// platform layer that acts on it.
#pragma once

#include <cstdint>
#include <string_view>

// What the program knows about its console as it ends.
struct ConsoleEnding {
  bool interrupted = false;         // the run ended by Ctrl-C or the like
  unsigned processesOnConsole = 0;  // processes attached, this one included; 0 without a console
  bool inputIsConsole = false;      // the console input is the console itself, not redirected
  bool outputIsConsole = false;     // the console output is the console itself, not redirected
  bool windowVisible = false;       // the console has a window, and it is not hidden
  bool commandLineAnswered = false;  // the run answered --help or --version
};

inline constexpr std::string_view kClosingLine = "press Enter to close this window";

// True when the program ends by writing kClosingLine and waiting for Enter:
// its console window is its own (no other process shares it, as a Command
// Prompt would) and can be seen (a launcher can start it on a console
// without a window), neither console file is redirected, the run was a
// dialogue and not an answer to --help or --version, and the user did not
// interrupt it.
inline bool WaitsBeforeClosing(const ConsoleEnding& ending) {
  return !ending.interrupted && ending.processesOnConsole == 1 && ending.inputIsConsole &&
         ending.outputIsConsole && ending.windowVisible && !ending.commandLineAnswered;
}

// The console's control events, as a Windows console handler gets them.
enum class ControlEvent : uint8_t { CtrlC, CtrlBreak, Close, Logoff, Shutdown, Other };

// What a control event does to the run.
enum class ControlAction : uint8_t {
  PassOn,     // not the program's: the next handler, or the system, decides
  Interrupt,  // ends the run as Ctrl-C does: outputs aside removed, status 255
  // The same, and the handler keeps the process alive until the program's
  // thread has cleaned up: after the handler of these events comes back the
  // system ends the process at once.
  InterruptAndHold,
};

inline ControlAction ActionOf(ControlEvent event) {
  switch (event) {
    case ControlEvent::CtrlC:
    case ControlEvent::CtrlBreak: return ControlAction::Interrupt;
    case ControlEvent::Close:
    case ControlEvent::Logoff:
    case ControlEvent::Shutdown: return ControlAction::InterruptAndHold;
    case ControlEvent::Other: break;
  }
  return ControlAction::PassOn;
}
