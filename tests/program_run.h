// Runs a built program the way a user meets it: in a fresh temporary
// directory holding the given files, with scripted console input, and
// collects the console bytes, the exit status and every file left behind.
#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

// What a program under test may write, so that a program that loops
// writing fails its test in seconds instead of filling the disk: every file
// it writes up to kFileSizeCap (RLIMIT_FSIZE in the child; a lower limit
// that the test has set stays), and a console output up to kConsoleCap.
inline constexpr size_t kFileSizeCap = size_t{256} << 20;
inline constexpr size_t kConsoleCap = size_t{64} << 20;

struct ProgramRun {
  std::string program;            // path of the executable
  Files files;                    // written into the directory before the run
  std::string input;              // console input, given at once and then closed
  // Called with the directory before the run, for what `files` cannot
  // express (a directory, a link).
  Prepare prepare;
  // When not empty: the console input stays open, and once the console
  // output holds this text the program gets `interruptSignal`.
  std::string interruptAfter;
  // When not empty: the command that the program runs under (a tracer),
  // with the program's path appended.
  std::vector<std::string> prefix = {};
  // Called with the directory after the run, before it is removed, for
  // what `RunResult::files` does not hold (file modes, a mount to undo).
  Prepare examine = {};
  // Given to the program after its name.
  std::vector<std::string> arguments = {};
  // When not empty: the console input is this file of the directory, as
  // after `Program < name`, and `input` is not used.
  std::string inputFile = {};
  // When not empty: the console output is this file of the directory, as
  // after `Program > name`: emptied before the program starts; `console`
  // is what it holds at the end.
  std::string consoleFile = {};
  // When set: the console output is a pipe that the run reads, and whose
  // reading end it closes as soon as what it read holds this text (before
  // the program starts when the text is empty), so that the program's
  // later console writes find no reader.
  std::optional<std::string> readerLeavesAfter = {};
  int interruptSignal = SIGINT;
  // When true: the console output is a pipe that nobody reads while the
  // program runs. Once it is full, so that the program's console writes
  // wait, the program gets `interruptSignal`; what the pipe holds then is
  // the console.
  bool consoleHeldUp = false;
  // With consoleHeldUp: the pipe is full before the program starts, so
  // that its first console write sends nothing and waits; the program gets
  // `interruptSignal` once it waits there. The bytes that filled the pipe
  // are not part of the console.
  bool consoleFullFromStart = false;
  // The standard descriptors (0, 1, 2) that the program starts without:
  // closed in the child before it runs.
  std::vector<int> closedStreams = {};
  // When not empty: the error stream is this file, such as /dev/full, which
  // takes nothing; `errors` is then empty.
  std::string errorsTo = {};
  // Signals that the program starts with ignored, as after `nohup`; every
  // other signal starts with its default action, whatever the test runner
  // had.
  std::vector<int> ignoredSignals = {};
  // A program still running after this long is killed (exit status 1009).
  std::chrono::seconds timeLimit = std::chrono::seconds(30);
  // When set: the console input stays open, and once the console output
  // holds `alongsideAfter`, `alongside` is called with the directory (for a
  // second run there) and with `finish`, which gives the program
  // `laterInput` and closes its console input; it is called after
  // `alongside` if `alongside` did not. With `readerLeavesAfter`, the
  // reader leaves first when both wait for the same text.
  std::function<void(const std::string& directory, const std::function<void()>& finish)>
      alongside = {};
  std::string alongsideAfter = {};
  std::string laterInput = {};
  // When not empty: the run takes place in this existing directory, which
  // is left where it is; `files` are added to it.
  std::string directory = {};
  // When true: the standard error output goes where the console output
  // goes, as after `2>&1`, so that the console shows the order of the two.
  bool errorsOnConsole = false;
  // When true and the tests run as the superuser: the program runs as the
  // user nobody, to whom the files of the directory are read-only, from a
  // copy that nobody can reach wherever the build tree lies.
  bool asNobody = false;
};

struct RunResult {
  int exitStatus = -1;   // the program's exit status; 1000 + signal when killed
  std::string console;   // every byte written to the console output
  // Every entry of the directory after the run: a regular file's content,
  // "<directory>" for a directory, "-> target" for a symbolic link.
  Files files;
  std::string errors;    // every byte written to the standard error output
  // Why the run stopped the program, or empty: a time limit or a cap
  // passed. The run then also fails the test with it.
  std::string stopped;
};

// A run of 30 s at most. The program and every process it starts are
// killed when it passes the time limit or the console cap; the console
// output is then its first kConsoleCap bytes.
RunResult Run(const ProgramRun& run);

// The command that every program under test runs through, after
// `ProgramRun::prefix`: the build's MAPTEXT_TEST_LAUNCHER split at blanks.
// Empty when the programs are the ones built here; a launcher runs the
// Windows executables under Wine.
const std::vector<std::string>& Launcher();

// True when the programs under test are the Windows executables, run
// under Wine: the launcher tells.
bool RunsUnderWine();

// What the platform of the programs decides in a failure line: `posix` for
// the programs built here, `windows` under Wine. Above all the second
// group, the platform's own error number (errno, GetLastError):
// PlatformError("0002", "0003") for a missing directory.
std::string PlatformError(const std::string& posix, const std::string& windows);

// A name under which no regular file lies, for the tests that such a file
// is refused as an input: how to make it, how the directory shows it
// afterwards, and the failure line's second group on this platform.
struct SpecialFile {
  std::string name;
  Prepare prepare;
  Files shown;
  std::string platformError;
  const char* why;
};

// A FIFO, a character device, a symbolic link to a FIFO and (where the
// programs run natively) a socket.
std::vector<SpecialFile> SpecialFiles();

// Checks that the run explained its ending on the error stream and that
// the explanation names each of `facts` (a file's name, a line number, a
// cause).
void ExpectExplained(const RunResult& result, const std::vector<std::string>& facts);

// `errors` without the warnings that a run writes as it goes or after a
// completed result: a range answer outside 16 bits, a range asked again,
// codes that became wrecks (with the advice after it).
std::string WithoutWarnings(const std::string& errors);

// The console text as a terminal shows it: each line progress counter
// collapses to its last number ("processing line    12").
std::string CollapseProgress(const std::string& console);
