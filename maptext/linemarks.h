// The marks of a text, the core of the line reading and the element-line
// walk: for each character, whether it is a TAB, an LF, a CR or a decimal
// digit, as bits. A block of a file is marked once, when it is read, and
// each line takes its own marks from the block's; a line that was copied
// together from two blocks is marked on its own. The vector path makes the
// marks 16 characters at a time (SSE2, on every x86-64 processor); the
// plain path, one character at a time, states the rule, and every other
// processor uses it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The marks of a line of at most 255 characters: bit p of word p / 64
// stands for the character at p.
struct LineMarks {
  uint64_t separators[4];  // TAB, LF, and every position from the end of the line on
  uint64_t lineFeeds[4];   // LF
  uint64_t digits[4];      // '0' to '9'
};

// The marks of `line` (at most 255 characters), one character at a time.
void MarkLinePlain(std::string_view line, LineMarks& marks);

// The same marks, made the fastest way this processor has: the vector
// path, or the plain one where there is none.
void MarkLineFast(std::string_view line, LineMarks& marks);

// Marks every position of `marks` from `size` on as a separator, as the
// end of a line of `size` characters.
void SeparateFromEnd(LineMarks& marks, size_t size);

// The most characters of a block that are marked at once.
inline constexpr size_t kMarkedBlockSize = size_t{1} << 16;

// The marks of a block of text: bit p of word p / 64 stands for the
// character at p. The words after the block's last are zero, five of them
// at least, so that a line's marks can be read as whole words.
inline constexpr size_t kBlockMarkWords = kMarkedBlockSize / 64 + 6;
struct BlockMarks {
  uint64_t separators[kBlockMarkWords];  // TAB and LF
  uint64_t lineFeeds[kBlockMarkWords];
  uint64_t carriageReturns[kBlockMarkWords];
  uint64_t digits[kBlockMarkWords];
};

// The marks of the `size` characters at `text` (at most kMarkedBlockSize),
// one character at a time.
void MarkBlockPlain(const unsigned char* text, size_t size, BlockMarks& marks);

// The same marks, the fastest way this processor has.
void MarkBlockFast(const unsigned char* text, size_t size, BlockMarks& marks);

// A line and its marks, as a window on the marks of the text that holds
// it: bit `start + p` of `separators`, `lineFeeds` and `digits` stands
// for character p of the line, and only the bits of the line's own
// characters count. The line's words of marks lie in a block that was
// marked as it was read, or, for a line marked alone, in `own`. It points
// into itself, so it is not copied.
struct MarkedLine {
  // The line `text` (at most 255 characters), marked alone by MarkLineFast.
  explicit MarkedLine(std::string_view text = {});
  MarkedLine(const MarkedLine&) = delete;
  MarkedLine& operator=(const MarkedLine&) = delete;

  // Makes this the line `text`, marked alone.
  void MarkAlone(std::string_view text);
  // Makes this the line `line` that begins at character `first` of a block
  // marked as `block`.
  void TakeFromBlock(std::string_view line, const BlockMarks& block, size_t first) {
    text = line;
    separators = block.separators;
    lineFeeds = block.lineFeeds;
    digits = block.digits;
    start = first;
  }

  // The marks of a line marked alone, with a fifth word past its end, so
  // that 64 marks can be read from any of its positions.
  struct OwnMarks {
    uint64_t separators[5];
    uint64_t lineFeeds[5];
    uint64_t digits[5];
  };

  std::string_view text;
  const uint64_t* separators = own.separators;
  const uint64_t* lineFeeds = own.lineFeeds;
  const uint64_t* digits = own.digits;
  size_t start = 0;
  OwnMarks own;
};

// The 64 marks of `words` (the separators, LFs or digits of `line`) from
// position `position` of the line on: bit p stands for character
// `position + p` of the line, and the bits past its end are those of what
// follows it. Two words are read, the block's and a line's own marks
// having one to spare after the last that a line reaches, and the second
// is shifted in two steps, so that no shift by 64 is asked for.
inline uint64_t MarksAt(const uint64_t* words, const MarkedLine& line, size_t position) {
  const uint64_t* at = words + (line.start + position) / 64;
  const unsigned bit = (line.start + position) % 64;
  return at[0] >> bit | (at[1] << 1) << (63 - bit);
}

// The marks of `line` as MarkLinePlain makes them of its text (at most 255
// characters), from its window.
void MarksOfLine(const MarkedLine& line, LineMarks& marks);

// The bits of a word below bit `count`: all of them from 64 on.
inline uint64_t LowBits(size_t count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// The position of the lowest marked bit of `bits`, which are not all zero:
// one instruction, without the test of zero that std::countr_zero adds.
inline size_t LowestMarked(uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<size_t>(__builtin_ctzll(bits));
#else
  return static_cast<size_t>(std::countr_zero(bits));
#endif
}

// The first position from `from` up to `to` marked in `some` or in
// `others`, or `to` when there is none.
inline size_t NextMarkedOfEither(const uint64_t* some, const uint64_t* others, size_t from, size_t to) {
  size_t word = from / 64;
  uint64_t marked = (some[word] | others[word]) & (~uint64_t{0} << (from % 64));
  while (marked == 0) {
    if (++word * 64 >= to) return to;
    marked = some[word] | others[word];
  }
  const size_t at = word * 64 + LowestMarked(marked);
  return at < to ? at : to;
}

// Whether position `at` is marked in `words`.
inline bool IsMarked(const uint64_t* words, size_t at) { return (words[at / 64] >> (at % 64) & 1u) != 0; }
