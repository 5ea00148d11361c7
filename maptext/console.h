// The console dialogue, built on the text files: the start of a program,
// messages, the integer answer at a prompt, number text, and the line
// progress counter.
#pragma once

#include <cstdint>
#include <string_view>

#include "maptext/fields.h"
#include "maptext/textfile.h"

// Writes `text` and CR LF to the console output.
void WriteConsoleLine(std::string_view text);

// The answer at a file-name prompt for `what` ("the map"), read from
// `file` with the standard line input; where quotes cannot be part of a
// name, an answer wholly enclosed in one pair of them names what is
// inside. An empty answer reads that file from the console input: the name
// is marked when the console input had ended, and at a terminal the user
// is told how to end the file. A failed read does not come back.
FileName ReadFileName(TextFile& file, std::string_view what);

// `name` without the double quotes that enclose it whole, if they do.
void DropEnclosingQuotes(ShortText& name);

// Integer answer from the console input for `what` ("the minimum"): a
// decimal or $-hexadecimal number with an optional sign, leading blanks and
// empty lines skipped, the rest of its line skipped. Anything else, the end
// of the console input included, is failure 106, which does not come back.
int32_t ReadIntegerLine(TextFile& file, std::string_view what);

// Writes `value` in decimal, right-aligned after blanks when it is shorter
// than `width`. A failed write does not come back.
void WriteInteger(TextFile& file, int32_t value, int16_t width = 0);

// The line progress counter of a pass on the console output: the label
// and five blanks, then for each line that CountLine counts five
// backspaces and the line's number right-aligned in five columns. Each
// pass counts its lines from 1, as NextLineNumber gives them.
void StartLineProgress(std::string_view label);
void CountLine();

// Where the line progress counter shows: on the console output, as the
// dialogue has it; on the error stream, for a run of the command line at a
// terminal, where it is shown every few thousand lines; or nowhere.
enum class CounterPlace : uint8_t { Console, ErrorStream, Nowhere };
void PlaceLineCounter(CounterPlace place);

// How many lines the pass counted, in full.
int64_t LinesCounted();

// The number that the line progress counter shows for the line after
// `lineNumber`. A pass counts its lines from 1 in 16 bits: 32767 is
// followed by -32768.
inline int16_t NextLineNumber(int16_t lineNumber) {
  return static_cast<int16_t>(static_cast<uint16_t>(lineNumber) + 1u);
}
