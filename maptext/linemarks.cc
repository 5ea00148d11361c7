// The marks by the rule, one character at a time, and a line's marks taken
// from those of its block: the same on every processor.
#include "maptext/linemarks.h"

#include <cstring>

#include "maptext/text.h"

namespace {

// The rule of the marks: which kinds character `c` is of.
struct Kinds {
  bool separator;  // TAB or LF
  bool lineFeed;
  bool carriageReturn;
  bool digit;
};

inline Kinds KindsOf(char c) { return {c == kTab || c == kLf, c == kLf, c == kCr, c >= '0' && c <= '9'}; }

}  // namespace

// A line of 70 characters leaves word 0 alone, gets bits 6 to 63 of word 1 set, and words 2 and 3
// filled whole.
void SeparateFromEnd(LineMarks& marks, size_t size) {
  for (size_t word = 0; word < 4; ++word) {
    const size_t first = word * 64;
    if (size <= first) {
      marks.separators[word] = ~uint64_t{0};
    } else if (size < first + 64) {
      // The shift is from 1 to 63 here, as the branch above takes the word that begins right at
      // the end; a shift by 64 would be undefined.
      marks.separators[word] |= ~uint64_t{0} << (size - first);
    }
  }
}

void MarkLinePlain(std::string_view line, LineMarks& marks) {
  // The loop only sets bits, so marks left from an earlier line must go first.
  marks = {};
  // Four words hold 256 marks; characters beyond that are not marked.
  const size_t size = line.size() < 256 ? line.size() : 256;
  for (size_t at = 0; at < size; ++at) {
    const Kinds kinds = KindsOf(line[at]);
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (kinds.separator) marks.separators[at / 64] |= bit;
    if (kinds.lineFeed) marks.lineFeeds[at / 64] |= bit;
    if (kinds.digit) marks.digits[at / 64] |= bit;
  }
  SeparateFromEnd(marks, size);
}

MarkedLine::MarkedLine(std::string_view line) { MarkAlone(line); }

// Only the view is kept, so the characters must outlive this line's use of them.
void MarkedLine::MarkAlone(std::string_view line) {
  text = line;
  LineMarks marks;
  MarkLineFast(line, marks);
  for (size_t word = 0; word < 4; ++word) {
    own.separators[word] = marks.separators[word];
    own.lineFeeds[word] = marks.lineFeeds[word];
    own.digits[word] = marks.digits[word];
  }
  // MarksAt also reads the word after the one it starts in, so word 3 needs this one; its
  // separators go on marking everything past the end.
  own.separators[4] = ~uint64_t{0};
  own.lineFeeds[4] = 0;
  own.digits[4] = 0;
  // After TakeFromBlock these still point into a block, so they are set back to the line's own
  // words.
  separators = own.separators;
  lineFeeds = own.lineFeeds;
  digits = own.digits;
  start = 0;
}

void MarkBlockPlain(const unsigned char* text, size_t size, BlockMarks& marks) {
  // 65 characters take 2 words and 6 zero ones; a full block of 65536 takes 1024 + 6, exactly
  // kBlockMarkWords.
  const size_t words = (size + 63) / 64 + 6;
  std::memset(marks.separators, 0, words * sizeof(uint64_t));
  std::memset(marks.lineFeeds, 0, words * sizeof(uint64_t));
  std::memset(marks.carriageReturns, 0, words * sizeof(uint64_t));
  std::memset(marks.digits, 0, words * sizeof(uint64_t));
  for (size_t at = 0; at < size; ++at) {
    const Kinds kinds = KindsOf(static_cast<char>(text[at]));
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (kinds.separator) marks.separators[at / 64] |= bit;
    if (kinds.lineFeed) marks.lineFeeds[at / 64] |= bit;
    if (kinds.carriageReturn) marks.carriageReturns[at / 64] |= bit;
    if (kinds.digit) marks.digits[at / 64] |= bit;
  }
}

void MarksOfLine(const MarkedLine& line, LineMarks& marks) {
  const size_t size = line.text.size();
  for (size_t word = 0; word < 4; ++word) {
    const size_t at = word * 64;
    // This test also keeps `size - at` below from wrapping round.
    if (at >= size) {
      marks.separators[word] = ~uint64_t{0};
      marks.lineFeeds[word] = 0;
      marks.digits[word] = 0;
      continue;
    }
    // Past the line's end only the separators are marked.
    const uint64_t kept = LowBits(size - at);
    // In a block the bits past the line's end belong to the text after it, so they are masked off.
    marks.separators[word] = (MarksAt(line.separators, line, 64 * word) & kept) | ~kept;
    marks.lineFeeds[word] = MarksAt(line.lineFeeds, line, 64 * word) & kept;
    marks.digits[word] = MarksAt(line.digits, line, 64 * word) & kept;
  }
}
