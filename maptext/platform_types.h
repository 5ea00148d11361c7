// The plain types that the operating-system boundary and the text-file
// layer share: the handle of an open file, the identity of a file, the
// place an output goes to, what went wrong, how the words for the user fit
// the system, and the most that one read or write asks of the platform.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A file handle or descriptor of the platform.
using Handle = intptr_t;

}  // namespace platform

// What went wrong, finer than a failure code.
enum class Cause : uint8_t {
  // Run-time failures, which end with their failure code.
  NoSuchFile,
  QuotedName,         // no such file, and the name is in double quotes
  InvalidName,        // a name no file can have (NUL, or on Windows <>:"|?*)
  AnswersInUtf16,     // such a name, from answers saved as Unicode (UTF-16)
  NameTooLong,
  NoSuchFolder,
  LinkLoop,             // too many links in a row, or links in a circle
  LinkToMissingFolder,  // an output's link leads into a folder that does not exist
  FolderGone,           // the folder an output goes into was removed
  OthersLink,           // a link of another user's on the way to an output
  LinkInSharedFolder,   // a link on the way, in a folder that others may change
  NameTaken,            // a new output's name taken by another file during the run
  OthersFile,           // another user's file, which the user may not replace there
  Unchangeable,         // a file marked append-only or immutable
  FolderMarked,         // an output's folder marked append-only or immutable
  MountPoint,           // something mounted over an output's name
  MayNotReplace,        // no permission to put an output in place in its folder
  WriteRefused,         // a write to an output refused by the system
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
  SequenceCsv,             // an entry out of sequence in a table saved as CSV
  TableQuoted,             // a table whose cells are in double quotes, as a spreadsheet may save them
  SavedAsUtf16,            // a table or map saved as Unicode (UTF-16)
  MapWithoutSignature,
  MapWithByteOrderMark,
  Cc2MapWithLfLineEnds,
  Cc3MapWithCrLineEnds,
  MapWithoutSectionStart,
  AnswersEnded,            // the console input ended where a file's name was due
  // Warnings, which leave the status as it is.
  CodesBecameWrecks,       // codes outside the table, written as 84
  CodesBecameWrecksAfterEarlyEnd,  // the same, and the table ended at an end line before its last line
  CodesBecameWrecksPastLastSlot,   // the same, all above 1000, and the table had entries past code 1000, never read
  CodesBecameWrecksUntranslatable, // the same, all below 0 or above 1000, which no table holds
  AnswerWrapped,           // a range answer outside 16 bits
  RangeAskedAgain,         // the maximum below the minimum
  ReadingFromConsole,      // an empty name at an interactive console
  FolderNotSynced,         // a result in place whose folder could not be synced
  ZeroWidthRange,          // {name}, a result whose map's elevations were all one value
  RunFileAmongMaps,        // {name}, among the maps, is {detail} of the run itself
  MapsNotDone,             // a run over many maps, {count} of {maps} done; {detail} not
  NamesNotUsed,            // names given without options, which the dialogue does not take
  RunCutShort,             // a run over many maps ended by its console output
  // A command line that cannot run, which ends with status 64 before any
  // work. {name} is the option or name concerned.
  UnknownOption,
  OptionWithoutValue,
  EmptyValue,              // {name}, an option given an empty value
  FlagWithValue,
  OptionTwice,
  OptionsTogether,         // {name} and {detail} exclude each other
  OptionMissing,
  NoMapGiven,
  NoFileMatches,           // {name}, a pattern of map names that matches no file
  EmptyMapName,
  OutputWithManyMaps,
  ManyMapsWithoutInto,
  NotAWholeNumber,         // {name} {detail}
  ValueOutOfRange,         // {name} {detail}
  MinimumAboveMaximum,
  IntoMissingFolder,
  OutputFolderMissing,     // {name}, a --output whose folder does not exist
  SameMapNameTwice,        // {name}, whose results would meet in {detail}
  ResultIsAnInput,         // {name}, the result, would replace the input {detail}
  ResultNameTooLong,
};

// How the words for the user fit the system: the line end of the error
// stream, and whether they name Windows' keys and tools (Ctrl-Z, Enter,
// PowerShell) or those of POSIX systems (Ctrl-D, sed, chattr).
struct UserConventions {
  std::string_view lineEnd = "\n";
  bool windows = false;
  bool page = false;  // the page in a browser: no command line to type, files saved again in the editor
};

// What tells one file from another: one file under two names has one
// identity.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
};

// The most that one read of the text-file layer asks the platform for,
// and what the console collects before it is written out.
inline constexpr int kFileBufferSize = 1 << 16;

// What an output collects before it is written out: its first megabyte in
// blocks of 128 KiB, so that the disk takes the first blocks while the
// program works on, the rest in blocks of 1 MiB, which the system writes
// faster than smaller ones. A text file's buffer holds the larger.
inline constexpr int kFirstOutputBlock = 1 << 17;
inline constexpr int kOutputBlock = 1 << 20;

// Room for the path of an output's place, and for the ".PID-N.part" that
// its scratch file adds.
inline constexpr int kPlacePathSize = 4096;
inline constexpr int kScratchNameSize = kPlacePathSize + 32;

// How much of `path` begins the name of its scratch file: all of it, but
// for a last part so long that the scratch name would pass the 255
// characters a name may have. `separator` ends the folders of a path
// (also '/' on Windows).
inline int ScratchStemLength(const char* path, char separator) {
  constexpr int kLongestStem = 200;
  int length = 0;
  int partStart = 0;
  for (; path[length] != '\0'; ++length) {
    if (path[length] == '/' || path[length] == separator) partStart = length + 1;
  }
  return length - partStart > kLongestStem ? partStart + kLongestStem : length;
}

// Whether `tail` is what follows the stem of a scratch name: ".", the
// digits of a process, "-", the digits of an attempt, ".part", and nothing
// after it.
inline bool IsScratchTail(const char* tail) {
  const char* at = tail;
  const auto digits = [&at] {
    const char* start = at;
    while (*at >= '0' && *at <= '9') ++at;
    return at > start;
  };
  if (*at++ != '.' || !digits() || *at++ != '-' || !digits()) return false;
  return std::string_view(at) == ".part";
}

// Whether `entry`, a name in a folder, is a scratch name of some output:
// any stem, then the scratch tail, which begins at the last "." that a
// digit follows.
inline bool LooksLikeScratchName(const char* entry) {
  const char* dot = nullptr;
  for (const char* at = entry; *at != '\0'; ++at) {
    if (*at == '.' && at[1] >= '0' && at[1] <= '9') dot = at;
  }
  return dot != nullptr && IsScratchTail(dot);
}

// Whether `entry`, a name in a folder, is a scratch name of the output
// whose scratch names begin with the `stemLength` characters of `stem`:
// the stem, then the scratch tail. Nothing else is ever taken for a
// scratch file.
inline bool IsScratchNameOf(const char* entry, const char* stem, int stemLength) {
  for (int i = 0; i < stemLength; ++i) {
    if (entry[i] != stem[i]) return false;
  }
  return IsScratchTail(entry + stemLength);
}

// Why a place for an output is refused before any work, although the
// user could write there: a link on the way to it that belongs to someone
// other than the user or the superuser; another user's file that the move
// into place could not replace (in a folder that keeps its entries to
// their owners) or, for the superuser, one that another user keeps in a
// folder that everybody may write; a file or folder that the system marks
// append-only or immutable; something mounted over the name; a link in a
// folder that others may change, where the system cannot hold a link
// while it reads it.
enum class PlaceRefusal : uint8_t {
  None,
  OthersLink,
  OthersFile,
  Unchangeable,
  FolderMarked,
  MountPoint,
  LinkInSharedFolder,
};

// Room for the name of a file's owner.
inline constexpr int kOwnerNameSize = 64;


// Where an output goes: the file that its name leads to, symbolic links
// followed, and what its replacement keeps of it. Filled by the platform
// and read back by it; the layers above only keep it and look at `path`,
// `exists`, `identity` and a refusal.
struct OutputPlace {
  char path[kPlacePathSize] = {};  // the file that receives the result; when refused, the entry refused
  platform::Handle folder = -1;    // where the platform has it: the folder of that file, held open
  bool exists = false;             // false: the result is a new file
  PlaceRefusal refusal = PlaceRefusal::None;
  char ownerName[kOwnerNameSize] = {};  // of the entry refused for its owner
  FileIdentity identity;           // of the existing file
  FileIdentity folderIdentity;     // of the folder held, where the platform holds one
  uint32_t mode = 0;               // its permission bits, or its attributes
  uint32_t owner = 0;              // its owner and group, where the platform has them
  uint32_t group = 0;
};
