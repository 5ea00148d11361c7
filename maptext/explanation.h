// The plain words beside the fixed console lines: for every ending that is
// not a completed result, one or two lines for the error stream that say
// what went wrong, about which file, answer or table line, and what to do.
// The texts live in one table in explanation.cc, keyed by the cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What went wrong, finer than a failure code.
enum class Cause : uint8_t {
  // Run-time failures, which end with their failure code.
  NoSuchFile,
  QuotedName,         // no such file, and the name is in double quotes
  InvalidName,        // a name no file can have (NUL, or on Windows <>:"|?*)
  NameTooLong,
  NoSuchFolder,
  TooManyFiles,
  NotAllowed,         // no permission to read
  ReadOnly,           // an output over a read-only file or medium
  FolderNotWritable,  // no permission to create a file in the folder
  IsAFolder,
  NotAFile,           // a FIFO, a device or a socket
  InUse,              // another program holds the file (Windows)
  DiskFull,           // or a file past its size limit
  ConsoleGone,        // the console output has no reader any more
  DeviceFailed,
  NotANumber,         // an integer answer as typed
  AnswerMissing,      // the console input ended where a number was due
  OtherFailure,
  // Refusals, which end with status 1.
  TableWithoutSectionStart,
  TableWithoutEntries,
  SequenceBlankSeparated,  // an entry out of sequence, with its likely cause
  SequenceEmptyLine,
  SequenceNoCode,
  SequenceGap,
  SequenceTwice,
  MapWithoutSignature,
  MapWithByteOrderMark,
  Cc2MapWithLfLineEnds,
  Cc3MapWithCrLineEnds,
  MapWithoutSectionStart,
};

// One explanation: its cause and the facts it names.
struct Explanation {
  Cause cause = Cause::OtherFailure;
  std::string_view subject;  // a file's name as typed, or an answer as typed
  int code = 0;              // the failure code
  int line = 0;              // a line of the translation table
  int found = 0;             // the CC3 code found on that line
  int due = 0;               // the CC3 code due there
};

inline constexpr size_t kMaxExplanation = 1024;  // bytes of a formatted explanation

// The explanation `why` of `program`, each line begun with the program's
// name and ended by `lineEnd`, into `out` (room for kMaxExplanation bytes,
// a longer one cut short); gives its length.
size_t FormatExplanation(std::string_view program, const Explanation& why,
                         std::string_view lineEnd, char* out);
