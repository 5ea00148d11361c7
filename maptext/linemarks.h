// The marks of a line, the core of the element-line walk: for each of its
// up to 255 characters, whether it separates fields (TAB, LF, or past the
// end of the line), whether it is an LF, and whether it is a decimal
// digit, as bits. The vector
// path makes them 16 characters at a time (SSE2, on every x86-64
// processor); the plain path, one character at a time, states the rule,
// and every other processor uses it. Only elementline.cc, its tests and
// the fuzz targets include this.
#pragma once

#include <cstdint>
#include <string_view>

// Bit p of word p / 64 stands for the character at p.
struct LineMarks {
  uint64_t separators[4];  // TAB, LF, and every position from the end of the line on
  uint64_t lineFeeds[4];   // LF
  uint64_t digits[4];      // '0' to '9'
};

// The marks of `line` (at most 255 characters), one character at a time.
void MarkLinePlain(std::string_view line, LineMarks& marks);

// The same marks, made the fastest way this processor has: the vector
// path, or the plain one where there is none; only the first `words`
// words (64 characters each) when fewer than four are asked for, the
// others left as they were.
void MarkLineFast(std::string_view line, LineMarks& marks, int words = 4);
