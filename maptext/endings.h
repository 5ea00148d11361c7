// The ways a run ends without its result, the middle of the text files:
// a failed operation (the failure line, the explanation on the error
// stream, the exit with its code) and an interrupt; and the words on the
// error stream, with what became of each output of the run.
#pragma once

#include <string_view>

#include "maptext/explanation.h"
#include "maptext/filebuffer.h"
#include "maptext/status.h"

// Keeps the program's name, which begins each line on the error stream,
// and the error stream itself. Called once, at the start.
void StartEndings(std::string_view programName, platform::Handle errorOutput);

// Keeps `output`, an output the run has begun, so that every explanation
// says what became of it.
void NoteOutputOfRun(const TextFile& output);

// Ends the program when the user has interrupted it: with status 255 after
// Ctrl-C, by the signal itself after SIGTERM or SIGHUP. The console output
// written so far is shown as far as the console takes it at once, outputs
// written aside are removed, the program's other files are left as after a
// run-time failure. A long pass calls this between lines.
void CheckInterrupt();

// Shows pending console output, writes the run-time failure line, writes
// the explanation `why` (its code set to `code`) to the error stream and
// ends the program with `code`; outputs written aside are removed, the
// program's other files are left as they are.
[[noreturn]] void ReportRunTimeFailure(int code, FailureSite site, int platformError,
                                       Explanation why);

// Ends the run after the platform's error `error`, met at `site` with
// `file`: its code, and the explanation that the file tells.
[[noreturn]] void FailWithError(int error, FailureSite site, const TextFile& file);

// Writes the explanation `why` to the error stream, with a line for each
// output of the run; failures are ignored.
void WriteExplanation(const Explanation& why);

// Writes the words `why` alone to the error stream (a warning); failures
// are ignored.
void WriteWords(const Explanation& why);
