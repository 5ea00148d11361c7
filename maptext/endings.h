// Every way a run ends, side by side, and the words on the error stream
// (written through errorstream.h, with the line counter of a pass):
// the normal end, a refusal, a failed operation (the failure line, the
// explanation, the exit with its code) and an interrupt; a warning on the
// way. What each says of the outputs is read from their records
// (outputs.h).
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

#include "maptext/errorstream.h"
#include "maptext/explanation.h"
#include "maptext/filebuffer.h"
#include "maptext/status.h"

// Keeps the program's name, which begins each line on the error stream,
// and the error stream itself. Called once, at the start.
void StartEndings(std::string_view programName, platform::Handle errorOutput);

// Writes out the bytes collected in `file`. A failure does not come back.
void WriteOut(TextFile& file);

// When the console output was last written out.
std::chrono::steady_clock::time_point ConsoleShownAt();

// Ends the program when the user has interrupted it: with status 255 after
// Ctrl-C, by the signal itself after SIGTERM or SIGHUP. The console output
// written so far is shown as far as the console takes it at once, outputs
// written aside are removed, the program's other files are left as after a
// run-time failure. A long pass calls this between lines.
void CheckInterrupt();

// Shows pending console output and ends the program with status 0, the
// normal end; outputs not put in place by now are removed.
[[noreturn]] void EndProgram();

// EndProgram for a run that answered its command line (--help,
// --version): never with the closing line of a console window of its own.
[[noreturn]] void EndCommandLineAnswer();

// EndProgram with `status`: the end of a run over many maps.
[[noreturn]] void EndRun(int status);

// Writes the explanation `why` to the error stream, then `usage`, one
// line each, and ends the program with status 64: a command line that
// cannot run. Nothing has been read or written.
[[noreturn]] void RefuseCommandLine(const Explanation& why, std::span<const std::string_view> usage);

// How a run ends, raised where the ending is met (a refusal, a failed
// operation, an interrupt, the normal end) and caught in one place for
// each form of a run: RunToEnd for the whole program, and the loop over
// many maps for each map. Its words are written and the outputs not in
// place dropped by the time it is raised. In a run over many maps, a map
// that ends so ends alone unless `endsRun`: an interrupt, a failure of the
// console output (no map after it could say where its result went), the
// end of the whole run.
struct RunEnded {
  int status;
  bool endsRun = false;
  bool interrupted = false;  // ends the process by the signal that asked for the end, where there is one
};

// Runs `run`, which ends by raising RunEnded, and ends the process as that
// ending says.
[[noreturn]] void RunToEnd(const std::function<void()>& run);

// Shows pending console output, writes the explanation `why` to the error
// stream and ends the program with status 1: the end of a run that a
// program refuses itself (a bad header, a bad table). Outputs not put in
// place by now are removed.
[[noreturn]] void Refuse(const Explanation& why);

// The explanation of refusing `file` for `cause`: when `file` read the
// console input because the answers had ended where its name was due (a
// name that `due` describes), it says that instead.
Explanation ExplanationOfRefusal(const TextFile& file, Cause cause, std::string_view due);

// Shows pending console output, writes the run-time failure line, writes
// the explanation `why` (its code set to `code`) to the error stream and
// ends the program with `code`; outputs written aside are removed, the
// program's other files are left as they are.
[[noreturn]] void ReportRunTimeFailure(int code, FailureSite site, int platformError,
                                       Explanation why);

// Ends the run after the platform's error `error`, met at `site` with
// `file`: its code, and the explanation that the file tells.
[[noreturn]] void FailWithError(int error, FailureSite site, TextFile& file);

// Ends a run of the command line that a failure of the console output cut
// short, with `status`: over many maps, one line on the error stream says
// how many maps before it are done and how many were not begun (none for
// a run of one map, -1).
[[noreturn]] void EndRunCutShort(int status, int mapsDone, int mapsNotBegun);

// Shows pending console output and writes the warning `why` to the error
// stream: a completed result that is likely not what the user meant, or a
// word at a prompt. The run goes on.
void Warn(const Explanation& why);
