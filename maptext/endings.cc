// The ways a run ends without its result, and the words on the error
// stream. The platform's calls are made through platform.h.
#include "maptext/endings.h"

#include "maptext/platform.h"
#include "maptext/writeaside.h"

namespace {

// The program's name, set by StartEndings, and its error stream.
std::string_view programName;
platform::Handle errorOutput = -1;

// The outputs that the run began, for the explanations.
const TextFile* outputsOfRun[kMaxOutputReports] = {};
int outputsOfRunCount = 0;

// Whether `file` is an output whose place the platform has looked up: only
// an output has one, as every opening starts without.
bool HasPlace(const TextFile& file) {
  return file.role == FileRole::File && file.place.path[0] != '\0';
}

// The cause of a failure to create or put in place the output `file` that
// the platform's cause `cause` leaves vague: a missing file or folder is
// the folder that a link leads into, or the folder of the run itself, gone
// since the run began; a refused place says why.
Cause OutputCause(const TextFile& file, Cause cause, Explanation& why) {
  switch (file.place.refusal) {
    case PlaceRefusal::OthersLink:
      why.detail = file.place.path;
      why.owner = file.place.ownerName;
      return Cause::OthersLink;
    case PlaceRefusal::OthersFile: why.owner = file.place.ownerName; return Cause::OthersFile;
    case PlaceRefusal::Unchangeable: return Cause::Unchangeable;
    case PlaceRefusal::None: break;
  }
  if (cause != Cause::NoSuchFile && cause != Cause::NoSuchFolder) return cause;
  if (View(file.name) == std::string_view(file.place.path)) return Cause::FolderGone;
  why.detail = file.place.path;
  return Cause::LinkToMissingFolder;
}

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

// Writes `why` and the lines of `outputCount` outputs to the error stream,
// ignoring failures: the words must not change how the run ends.
void WriteToErrorStream(const Explanation& why, const OutputReport* outputs, int outputCount) {
  char text[kMaxExplanation];
  const size_t size = FormatExplanation(programName, why, outputs, outputCount,
                                        platform::Conventions(), text);
  int written = 0;
  platform::Write(errorOutput, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(size), written);
}

}  // namespace

void StartEndings(std::string_view name, platform::Handle errorStream) {
  programName = name;
  errorOutput = errorStream;
}

void NoteOutputOfRun(const TextFile& output) {
  if (outputsOfRunCount < kMaxOutputReports) outputsOfRun[outputsOfRunCount++] = &output;
}

void CheckInterrupt() {
  if (platform::Interrupted()) EndOnInterrupt();
}

void FailWithError(int error, FailureSite site, const TextFile& file) {
  PlatformName name;
  PlatformNameOf(file, name);
  const char* platformName = file.role == FileRole::File ? name : nullptr;
  Explanation why{platform::CauseOf(error, platformName, site == FailureSite::CreateForWriting),
                  NameOf(file)};
  if (HasPlace(file)) why.cause = OutputCause(file, why.cause, why);
  if (why.cause == Cause::NoSuchFile) why.cause = CauseOfMissingName(View(file.name));
  ReportRunTimeFailure(platform::FailureCodeOf(error, platformName), site, error, why);
}

void WriteExplanation(const Explanation& why) {
  OutputReport outputs[kMaxOutputReports];
  for (int i = 0; i < outputsOfRunCount; ++i) {
    const TextFile& output = *outputsOfRun[i];
    outputs[i] = {NameOf(output), output.fate, output.place.exists};
  }
  WriteToErrorStream(why, outputs, outputsOfRunCount);
}

void WriteWords(const Explanation& why) { WriteToErrorStream(why, nullptr, 0); }

void ReportRunTimeFailure(int code, FailureSite site, int platformError, Explanation why) {
  // An interrupt is an interrupt wherever it came: also when it broke off
  // the operation that failed (an opening that waited, a write).
  CheckInterrupt();
  DropOutputsAside();
  // A failure of the console output itself must not come back here: what
  // it holds is shown as far as it goes, and the line after it.
  consoleOutput.mode = FileMode::Writing;
  WriteCollected(consoleOutput);
  char line[kFailureLineLength];
  AppendCollected(consoleOutput, line, FormatFailureLine(code, site, platformError, line));
  WriteCollected(consoleOutput);
  why.code = code;
  WriteExplanation(why);
  platform::Exit(code);
}
