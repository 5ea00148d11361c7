// The ways a run ends: a failed operation (its console line and its
// explanation), a refusal, an interrupt, the normal end. Part of the
// text-file layer, whose buffers they show on the way out.
#include <string_view>

#include "maptext/platform.h"
#include "maptext/textfile.h"
#include "maptext/textfile_detail.h"
#include "maptext/writeaside.h"

namespace textfile_detail {

namespace {

// The program's name, which begins each explanation, and the error stream.
std::string_view programName;
platform::Handle errorOutput = -1;

}  // namespace

void StartErrorStream(std::string_view program, platform::Handle handle) {
  programName = program;
  errorOutput = handle;
}

}  // namespace textfile_detail

using namespace textfile_detail;

namespace {

// Shows what the console output holds, ignoring failures, on the way out
// of a failure.
void ShowConsoleOutputAsFarAsPossible() { WriteCollected(consoleOutput); }

[[noreturn]] void EndOnInterrupt() {
  // A console output that no longer drains must not hold up the end: what
  // it takes at once is shown, the rest dropped.
  for (int written = 1; consoleOutput.count > 0 && written > 0;) {
    written = 0;
    platform::WriteWithoutWaiting(consoleOutput.handle, consoleOutput.buffer,
                                  consoleOutput.count, written);
    DropWritten(consoleOutput, written);
  }
  DropOutputsAside();
  platform::ExitInterrupted(kExitInterrupted);
}

// Writes the explanation `why` to the error stream, ignoring failures: the
// run ends anyway.
void WriteExplanation(const Explanation& why) {
  char text[kMaxExplanation];
  const size_t size = FormatExplanation(programName, why, platform::ErrorLineEnd(), text);
  int written = 0;
  platform::Write(errorOutput, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(size), written);
}

}  // namespace

void CheckInterrupt() {
  if (platform::Interrupted()) EndOnInterrupt();
}

void ReportRunTimeFailure(int code, FailureSite site, int platformError, Explanation why) {
  // An interrupt is an interrupt wherever it came: also when it broke off
  // the operation that failed (an opening that waited, a write).
  CheckInterrupt();
  DropOutputsAside();
  // A failure of the console output itself must not come back here.
  consoleOutput.mode = FileMode::Writing;
  ShowConsoleOutputAsFarAsPossible();
  char line[kFailureLineLength];
  PutBytes(consoleOutput, line, FormatFailureLine(code, site, platformError, line));
  ShowConsoleOutputAsFarAsPossible();
  why.code = code;
  WriteExplanation(why);
  platform::Exit(code);
}

void EndProgram() {
  WriteOut(consoleOutput);
  DropOutputsAside();
  platform::Exit(kExitNormal);
}

void EndCommandLineAnswer() {
  platform::SkipClosingLine();
  EndProgram();
}

void Refuse(const Explanation& why) {
  WriteOut(consoleOutput);
  DropOutputsAside();
  WriteExplanation(why);
  platform::Exit(kExitRefused);
}
