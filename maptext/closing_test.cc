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

}  // namespace
