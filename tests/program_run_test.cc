// Tests of the program-run helper itself: the caps on what a program under
// test may write, shown with small system commands that write without end.
#include <signal.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/program_run.h"

namespace {

// `yes` writes "y" and a line end for ever.
std::string Yes(size_t bytes) {
  std::string text(bytes, 'y');
  for (size_t i = 1; i < bytes; i += 2) text[i] = '\n';
  return text;
}

TEST(ProgramRunCaps, FileSize) {
  if (RunsUnderWine()) GTEST_SKIP() << "the commands here are Linux commands";
  // The shell reports how `yes` ended (153: killed by SIGXFSZ; 1: its write
  // failed, with SIGXFSZ ignored) and how much it wrote into the file.
  const std::string script = "yes > big 2> /dev/null; echo $?; wc -c < big; rm big\n";
  struct Row {
    rlim_t ownLimit;  // 0: none
    std::string console;
    const char* why;
  };
  const Row rows[] = {
      {0, "153\n" + std::to_string(kFileSizeCap) + "\n", "the helper's cap"},
      {1 << 20, "1\n1048576\n", "a lower limit of the test's own stays"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    FileSizeCap cap(row.ownLimit);
    ProgramRun run;
    run.program = "sh";
    run.input = script;
    if (row.ownLimit > 0) run.prepare = [&cap](const std::string&) { cap.Apply(); };
    const RunResult result = ::Run(run);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(row.console, result.console);
    EXPECT_FILES(Files{}, result.files);
  }
}

TEST(ProgramRunCaps, ConsoleOutput) {
  if (RunsUnderWine()) GTEST_SKIP() << "the commands here are Linux commands";
  struct Row {
    std::optional<std::string> readerLeavesAfter;
    const char* why;
  };
  const Row rows[] = {
      {std::nullopt, "the console output is a file"},
      {"never shown", "the console output is a pipe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run;
    run.program = "yes";
    run.readerLeavesAfter = row.readerLeavesAfter;
    RunResult result;
    EXPECT_NONFATAL_FAILURE(result = ::Run(run), "stopped: the console output reached 64 MiB");
    EXPECT_EQ(1000 + SIGKILL, result.exitStatus);
    EXPECT_EQ("the console output reached 64 MiB", result.stopped);
    EXPECT_EQ(kConsoleCap, result.console.size());
    EXPECT_TRUE(Yes(kConsoleCap) == result.console);
  }
}

}  // namespace
