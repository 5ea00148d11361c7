// Every way a run ends, and the words on the error stream. The platform's
// calls are made through platform.h.
#include "maptext/endings.h"

#include "maptext/errorstream.h"
#include "maptext/outputs.h"
#include "maptext/platform.h"

namespace {

// The failure line, the explanation `why` and the end with `code`; the
// whole run's end when `endsRun`.
[[noreturn]] void Fail(int code, FailureSite site, int platformError, Explanation why, bool endsRun);

// The program's name, set by StartEndings, which begins each line of its
// words.
std::string_view programName;

std::chrono::steady_clock::time_point consoleShownAt;

// Ends the run with `status`: only the map of a run over many, unless
// `endsRun`.
[[noreturn]] void EndWith(int status, bool endsRun = false) { throw RunEnded{status, endsRun}; }

// What the words say of `output`.
OutputFate FateOf(const Output& output) {
  switch (output.state) {
    case OutputState::Synced: return OutputFate::InPlace;
    case OutputState::InPlace:
    case OutputState::Unsynced: return OutputFate::NotDurable;
    case OutputState::LeftEmpty: return OutputFate::LeftEmpty;
    default: return OutputFate::AsItWas;
  }
}

// The cause of a failure with the output `output`: a refused place says
// why; a missing file or folder is the folder that a link leads into, or
// the folder of the run itself, gone since the run began; otherwise what
// the place tells of the error at `site`.
Cause OutputCause(Output& output, int error, FailureSite site, Explanation& why) {
  OutputPlace& place = output.place;
  switch (place.refusal) {
    case PlaceRefusal::OthersLink:
      why.detail = place.path;
      why.owner = place.ownerName;
      return Cause::OthersLink;
    case PlaceRefusal::LinkInSharedFolder:
      why.detail = place.path;
      return Cause::LinkInSharedFolder;
    case PlaceRefusal::OthersFile: why.owner = place.ownerName; return Cause::OthersFile;
    case PlaceRefusal::Unchangeable: return Cause::Unchangeable;
    case PlaceRefusal::FolderMarked: return Cause::FolderMarked;
    case PlaceRefusal::MountPoint: return Cause::MountPoint;
    case PlaceRefusal::None: break;
  }
  const Cause cause = platform::CauseAtPlace(error, place, site);
  if (cause == Cause::OthersFile) why.owner = place.ownerName;
  if (cause != Cause::NoSuchFile && cause != Cause::NoSuchFolder) return cause;
  if (View(output.name) == std::string_view(place.path)) return Cause::FolderGone;
  why.detail = place.path;
  return Cause::LinkToMissingFolder;
}

// Rare, so kept out of CheckInterrupt, which every line passes.
[[noreturn, gnu::noinline, gnu::cold]] void EndOnInterrupt() {
  // A console output that no longer drains must not hold up the end: what
  // it takes at once is shown, the rest dropped.
  for (int written = 1; consoleOutput.count > 0 && written > 0;) {
    written = 0;
    platform::WriteWithoutWaiting(consoleOutput.handle, consoleOutput.buffer,
                                  consoleOutput.count, written);
    DropWritten(consoleOutput, written);
  }
  DropOutputsAside();
  throw RunEnded{kExitInterrupted, true, true};
}

// Writes `why` to the error stream, with a line for each output of the
// run when `withOutputs`, ignoring failures: the words must not change
// how the run ends.
void WriteToErrorStream(const Explanation& why, bool withOutputs) {
  std::vector<OutputReport> reports;
  if (withOutputs) {
    for (const Output* output : OutputsBegun()) {
      reports.push_back({View(output->name), FateOf(*output), output->place.exists});
    }
  }
  static char text[kMaxExplanation];
  const size_t size = FormatExplanation(programName, why, reports.data(), static_cast<int>(reports.size()),
                                        platform::Conventions(), text);
  ClearCounterLine();
  WriteErrorText({text, size});
}

}  // namespace

void StartEndings(std::string_view name, platform::Handle errorStream) {
  programName = name;
  StartErrorStream(errorStream);
  consoleShownAt = std::chrono::steady_clock::now();
}

void WriteOut(TextFile& file) {
  if (file.count == 0) return;
  const int error = WriteCollected(file);
  CheckInterrupt();
  if (error < 0) {
    Fail(kDiskWriteError, FailureSite::Writing, 0, {Cause::DiskFull, NameOf(file)},
         file.role == FileRole::ConsoleOutput);
  }
  if (error > 0) FailWithError(error, FailureSite::Writing, file);
  if (file.role == FileRole::ConsoleOutput) consoleShownAt = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point ConsoleShownAt() { return consoleShownAt; }

void CheckInterrupt() {
  if (platform::Interrupted()) EndOnInterrupt();
}

void EndProgram() { EndRun(kExitNormal); }

void EndCommandLineAnswer() {
  platform::SkipClosingLine();
  EndProgram();
}

void EndRun(int status) {
  WriteOut(consoleOutput);
  DropOutputsAside();
  throw RunEnded{status, true};
}

void RunToEnd(const std::function<void()>& run) {
  try {
    run();
  } catch (const RunEnded& ended) {
    if (ended.interrupted) platform::ExitInterrupted(ended.status);
    platform::Exit(ended.status);
  }
  // A run always ends by raising its ending; one that returns ends normally.
  platform::Exit(kExitNormal);
}

void RefuseCommandLine(const Explanation& why, std::span<const std::string_view> usage) {
  WriteToErrorStream(why, false);
  for (const std::string_view line : usage) {
    WriteErrorText(line);
    WriteErrorText(platform::Conventions().lineEnd);
  }
  throw RunEnded{kExitUsage, true};
}

void Refuse(const Explanation& why) {
  WriteOut(consoleOutput);
  DropOutputsAside();
  WriteToErrorStream(why, true);
  EndWith(kExitRefused);
}

Explanation ExplanationOfRefusal(const TextFile& file, Cause cause, std::string_view due) {
  if (file.answersEnded) return {Cause::AnswersEnded, due};
  return {cause, NameOf(file)};
}

void ReportRunTimeFailure(int code, FailureSite site, int platformError, Explanation why) {
  Fail(code, site, platformError, why, false);
}

void EndRunCutShort(int status, int mapsDone, int mapsNotBegun) {
  if (mapsNotBegun >= 0) {
    Explanation why{Cause::RunCutShort, {}};
    why.count = mapsDone;
    why.mapsLeft = mapsNotBegun;
    WriteToErrorStream(why, false);
  }
  DropOutputsAside();
  throw RunEnded{status, true};
}

namespace {

void Fail(int code, FailureSite site, int platformError, Explanation why, bool endsRun) {
  // An interrupt is an interrupt wherever it came: also when it broke off
  // the operation that failed (an opening that waited, a write).
  CheckInterrupt();
  DropOutputsAside();
  // A failure of the console output itself must not come back here: what
  // it holds is shown as far as it goes, and the line after it.
  consoleOutput.mode = FileMode::Writing;
  WriteCollected(consoleOutput);
  // Without the dialogue there is no failure line: the explanation says it.
  if (!consoleOutput.muted) {
    char line[kFailureLineLength];
    AppendCollected(consoleOutput, line, FormatFailureLine(code, site, platformError, line));
    WriteCollected(consoleOutput);
  }
  why.code = code;
  WriteToErrorStream(why, true);
  EndWith(code, endsRun);
}

}  // namespace

void FailWithError(int error, FailureSite site, TextFile& file) {
  PlatformName name;
  PlatformNameOf(file, name);
  const bool output = file.role == FileRole::File &&
                      (file.mode == FileMode::Writing || site == FailureSite::CreateForWriting);
  const char* platformName = file.role == FileRole::File ? name : nullptr;
  Explanation why{Cause::OtherFailure, NameOf(file)};
  why.cause = output ? OutputCause(file.output, error, site, why) : platform::CauseOf(error, platformName);
  if (why.cause == Cause::NoSuchFile) why.cause = CauseOfMissingName(View(file.name));
  Fail(platform::FailureCodeOf(error, platformName), site, error, why,
       file.role == FileRole::ConsoleOutput);
}

void Warn(const Explanation& why) {
  WriteOut(consoleOutput);
  WriteToErrorStream(why, false);
}
