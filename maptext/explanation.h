// The plain words beside the fixed console lines: for every ending that is
// not a completed result, one or two lines for the error stream that say
// what went wrong, about which file, answer or table line, and what to do.
// The texts live in one table in explanation.cc, keyed by the cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "maptext/platform_types.h"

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

// One explanation: its cause and the facts it names. A cause names only
// some of them.
struct Explanation {
  Cause cause = Cause::OtherFailure;
  std::string_view subject;  // a file's name as typed, an answer as typed, an option
  int code = 0;              // the failure code
  int line = 0;              // a line of the translation table
  int codeFound = 0;         // the CC3 code found on that line
  int codeDue = 0;           // the CC3 code due there
  int answer = 0;            // a range answer as typed
  int takenAs = 0;           // what that answer is taken as
  int minimum = 0;           // of a range
  int maximum = 0;
  int lastCode = 0;          // the highest CC3 code of the table
  int linesAfter = 0;        // lines with text after the table's end line
  int entriesPastLastSlot = 0;  // entry lines after code 1000, never read
  int count = 0;             // how many: codes, maps
  int mapsLeft = 0;          // maps of the run not begun
  int maps = 0;              // maps of the run in all
  std::string_view detail = {};    // a path that a link leads to, a link, a list, a second option
  std::string_view owner = {};     // the user who owns the link or file refused
  std::string_view lineText = {};  // a table line as it stands
};

// A fact longer than this is shown cut in its middle, where "..." stands
// for what is left out, so that every explanation fits kMaxExplanation
// whole, with every line after it.
inline constexpr size_t kMaxFactShown = 1024;
// Bytes of a formatted explanation: room for each line's words and at
// most four facts of the longest shown, for the two lines and those of
// the outputs.
inline constexpr size_t kMaxExplanation = 24 * 1024;

// What stands for the part of a text left out where it is cut.
inline constexpr std::string_view kLeftOut = "...";

// Cuts `text` in its middle to `size` characters where it is longer: the
// `head` and `tail` kept, which kLeftOut joins; false, with `head` the
// whole text, where nothing is cut.
bool CutInItsMiddle(std::string_view text, size_t size, std::string_view& head, std::string_view& tail);

// `name` as the words show it: as it is, or, when it holds a control
// character (C0, DEL, C1), quoted as the shell quotes such a name,
// $'north\nridge.txt', so that the form shown is never ambiguous.
std::string ShownName(std::string_view name);

// The cause an explanation gives for the file `name` that the system says
// is not there: a name wholly in quotes (blanks around them aside) that
// named no file either way, or one with a blank at an end, is most likely
// not what was meant; otherwise NoSuchFile.
Cause CauseOfMissingName(std::string_view name);

// The explanation (or warning) `why` of `program`, followed by a line for
// each of the `outputCount` outputs of `outputs`, each line begun with the
// program's name and ended as `conventions` say, into `out` (room for
// kMaxExplanation bytes); gives its length.
size_t FormatExplanation(std::string_view program, const Explanation& why,
                         const OutputReport* outputs, int outputCount,
                         const UserConventions& conventions, char* out);
