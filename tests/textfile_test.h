// The test fixture of the text-file layer that the tests of the console
// dialogue share: a child process whose console input reads the file
// "console.in" and whose console output goes to the file "console.out".
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

// Each test that touches the console or ends the process runs its
// statement in a child of its own, since the console input keeps its place
// and its end.
class ConsoleDeathTest : public InFreshDirectory {
 protected:
  void SetUp() override {
    // The child must run in this test's directory, with the files just
    // written; a re-executed child would make a directory of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    InFreshDirectory::SetUp();
  }
  std::string ConsoleOutput() { return ReadWhole("console.out"); }
  std::string Result() { return ReadWhole("result.txt"); }
};

inline void RedirectTo(const char* path, int flags, int target) {
  const int handle = open(path, flags, 0666);
  if (handle < 0 || dup2(handle, target) < 0) std::_Exit(90);
  close(handle);
}

// In the child: console input from "console.in", console output into
// "console.out"; the console files are opened next.
inline void RedirectConsoleToFiles() {
  RedirectTo("console.in", O_RDONLY | O_CREAT, STDIN_FILENO);
  RedirectTo("console.out", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
}

// In the child: hands `result` to the parent and ends without showing the
// console output, so that "console.out" holds only what was shown before.
[[noreturn]] inline void ExitWithResult(const std::string& result) {
  WriteWhole("result.txt", result);
  std::_Exit(0);
}
