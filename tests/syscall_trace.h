// The system calls of a program run, as strace records them, and the
// command prefixes that make one chosen call fail or bring an interrupt
// with it. The tests use the system's own tracer, so the programs under
// test are the ones users get, without any hook for testing.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program_run.h"

// One system call of a run.
struct TracedCall {
  std::string name;       // "openat", "read", ...
  std::string arguments;  // as strace shows them, without the parentheses
  std::string result;     // "5", "-1 ENOSPC (No space left on device)", ...
  int ordinal = 0;        // 1 for the first call of this name in the run
  bool injected = false;  // tampered with by the tracer

  // The first argument as a number (a descriptor), or -1.
  int Descriptor() const;
  // The first quoted argument (a file name), or empty.
  std::string Path() const;
  // The result as a number (a new descriptor), or -1.
  int ResultNumber() const;
  // Whether it moves a file to another name: rename, renameat or renameat2.
  bool IsRename() const;
  // What tells the call from others of its name in a run like this one:
  // its descriptor or its flags and file name, with digits of a process
  // number left out.
  std::string Key() const;
};

// The calls that the tracer records and that the tests can tamper with.
inline constexpr const char* kTracedCalls =
    "openat,read,write,close,fsync,rename,renameat,renameat2,newfstatat,pipe2,rt_sigaction,poll,lseek,linkat";

struct Trace {
  std::vector<TracedCall> calls;
  size_t programStart = 0;      // the first call of the program's own code
  size_t handlerInstalled = 0;  // the call that installs the interrupt handler
};

// True when strace can trace programs here.
bool TracerWorks();

// True when the programs under test can be traced: strace works here and
// they are not run under Wine.
bool CanTrace();

// Skips a test where strace cannot run, except in CI, which installs it.
#define REQUIRE_TRACER()                                                              \
  do {                                                                                \
    if (!CanTrace()) {                                                                \
      if (std::getenv("CI") != nullptr && !RunsUnderWine()) FAIL() << "strace does not work here"; \
      GTEST_SKIP() << "strace is not available";                                      \
    }                                                                                 \
  } while (false)

// `run` with the tracer in front, logging into `log`; `tamper` is an
// inject expression such as "write:error=ENOSPC:when=7" (none when empty).
ProgramRun Traced(ProgramRun run, const std::string& log, const std::string& tamper = "");

// Reads a log that Traced wrote.
Trace ReadTrace(const std::string& log);

// A fresh directory for logs, removed with the object.
class LogDirectory {
 public:
  LogDirectory();
  ~LogDirectory();
  LogDirectory(const LogDirectory&) = delete;
  LogDirectory& operator=(const LogDirectory&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A run recorded plainly under the tracer, to which every tampered run of
// the same scenario is compared.
struct Baseline {
  ProgramRun run;
  std::string output;  // the fixed output name of the run
  RunResult result;
  Trace trace;
};

Baseline RecordBaseline(const ProgramRun& run, const std::string& output,
                        const LogDirectory& logs);

// The bytes that reached the console output before the call at `index`.
size_t ConsoleBytesBefore(const Trace& trace, size_t index);

// A run with one call tampered with.
struct TamperedRun {
  RunResult result;
  Trace trace;                      // its own calls
  size_t hit = std::string::npos;   // the call tampered with; npos when none was
};

// Runs the baseline's run with the call at `index` tampered with: `how` is
// "error=ENOSPC" or "signal=SIGINT". The run is made again, up to three
// times in all, when it hits another call than the planned one, as happens
// when the clock decides on one console write more or less than in the
// baseline; the last run is judged by the call it hit.
TamperedRun RunTampered(const Baseline& baseline, size_t index, const std::string& how,
                        const std::string& log);

// True when the run put its output in place before the call at `hit`, or
// with it when `callDone` (a signal does not stop the call it comes with).
bool ReplacedBefore(const Trace& trace, size_t hit, bool callDone);

// What a run that ended early must leave: every file of the scenario as it
// was (the output name holding the complete result when the output was put
// in place by then), an output that was not there before absent (or
// complete, when put in place), and nothing else, no scratch file in
// particular.
void ExpectNothingLost(const Baseline& baseline, bool replacedBefore, const RunResult& result);
