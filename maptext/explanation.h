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
  LinkLoop,             // too many links in a row, or links in a circle
  LinkToMissingFolder,  // an output's link leads into a folder that does not exist
  FolderGone,           // the folder an output goes into was removed
  OthersLink,           // another user's link in a folder that others may write
  OthersFile,           // another user's file there, which only its owner may replace
  Unchangeable,         // a file marked append-only or immutable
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
  BlankAroundName,    // no such file, and the name begins or ends with a blank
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
  AnswersEnded,            // the console input ended where a file's name was due
  // Warnings, which leave the status as it is.
  CodesBecameWrecks,       // codes outside the table, written as 84
  CodesBecameWrecksAfterEarlyEnd,  // the same, and the table ended at an end line before its last line
  AnswerWrapped,           // a range answer outside 16 bits
  RangeAskedAgain,         // the maximum below the minimum
  ReadingFromConsole,      // an empty name at an interactive console
};

// How the words for the user fit the system: the line end of the error
// stream, and whether they name Windows' keys and tools (Ctrl-Z, Enter,
// PowerShell) or those of POSIX systems (Ctrl-D, sed, chattr).
struct UserConventions {
  std::string_view lineEnd = "\n";
  bool windows = false;
};

// What became of an output of the run by its end.
enum class OutputFate : uint8_t {
  AsItWas,     // not replaced: an earlier file is as it was, or there is none
  InPlace,     // complete and in place
  NotDurable,  // complete and in place, but not yet safe from a power cut
  LeftEmpty,   // emptied, so that no earlier result is taken for this run's
};

// An output that the run began, with what became of it.
struct OutputReport {
  std::string_view name;
  OutputFate fate = OutputFate::AsItWas;
  bool existed = false;  // a file of that name was there before the run
};

inline constexpr int kMaxOutputReports = 2;

// One explanation: its cause and the facts it names.
struct Explanation {
  Cause cause = Cause::OtherFailure;
  std::string_view subject;  // a file's name as typed, or an answer as typed
  int code = 0;              // the failure code
  int line = 0;              // a line of the translation table
  int found = 0;             // the CC3 code found on that line
  int due = 0;               // the CC3 code due there
  std::string_view detail = {};  // a path that a link leads to, or a link
  std::string_view owner = {};   // the user who owns the link or file refused
  std::string_view lineText = {};  // a table line as it stands
  int count = 0;                 // how many: codes, lines
};

inline constexpr size_t kMaxExplanation = 1024;  // bytes of a formatted explanation

// The cause an explanation gives for the file `name` that the system says
// is not there: a name wholly in quotes (blanks around them aside) that
// named no file either way, or one with a blank at an end, is most likely
// not what was meant; otherwise NoSuchFile.
Cause CauseOfMissingName(std::string_view name);

// The explanation (or warning) `why` of `program`, followed by a line for
// each of the `outputCount` outputs of `outputs`, each line begun with the
// program's name and ended as `conventions` say, into `out` (room for
// kMaxExplanation bytes, a longer one cut short); gives its length.
size_t FormatExplanation(std::string_view program, const Explanation& why,
                         const OutputReport* outputs, int outputCount,
                         const UserConventions& conventions, char* out);
