// Unit tests of the closing-line decision.
#include "maptext/closing.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitsBeforeClosing, Cases) {
  struct Row {
    ConsoleEnding ending;  // interrupted, processes, input, output, window, command line
    bool expected;
    const char* why;
  };
  const Row rows[] = {
      {{false, 1, true, true, true, false}, true, "started by double-click: the window is its own"},
      {{true, 1, true, true, true, false}, false, "Ctrl-C ends at once, also in a window of its own"},
      {{false, 2, true, true, true, false}, false, "a Command Prompt shares the console"},
      {{false, 3, true, true, true, false}, false, "a script in a Command Prompt"},
      {{false, 0, false, false, true, false}, false, "no console at all"},
      {{false, 1, false, true, true, false}, false, "answers from a file or a pipe"},
      {{false, 1, true, false, true, false}, false, "console output sent to a file or a pipe"},
      {{false, 1, false, false, true, false}, false, "both redirected"},
      {{false, 1, true, true, false, false}, false,
       "started without a window (CREATE_NO_WINDOW, by a launcher): nobody sees the line"},
      {{false, 1, true, true, true, true}, false, "--help or --version, read in the window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, WaitsBeforeClosing(row.ending));
  }
}

// Closing the window, logging off and shutting down end the run as Ctrl-C
// does, through the same cleanup that the interrupt tests show; the
// handler then holds the process until that cleanup is done.
TEST(ActionOf, ControlEventCases) {
  const struct Row {
    ControlEvent event;
    ControlAction expected;
  } rows[] = {
      {ControlEvent::CtrlC, ControlAction::Interrupt},
      {ControlEvent::CtrlBreak, ControlAction::Interrupt},
      {ControlEvent::Close, ControlAction::InterruptAndHold},
      {ControlEvent::Logoff, ControlAction::InterruptAndHold},
      {ControlEvent::Shutdown, ControlAction::InterruptAndHold},
      {ControlEvent::Other, ControlAction::PassOn},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.expected, ActionOf(row.event)) << static_cast<int>(row.event);
  }
}

}  // namespace
