// The element line taken apart. The walk takes the line's separators and
// digits from its marks (linemarks.h), made where the line was read, finds
// each field's bounds from them, with no field waiting for the one before
// it, and reads a number of a few digits from one word.
#include "maptext/elementline.h"

#include <bit>
#include <cstring>

#include "maptext/fields.h"
#include "maptext/linemarks.h"
#include "maptext/wordscan.h"

namespace {

// The most fields an element line has that the programs look at.
constexpr int kMaxFields = kLastCc3ElevationField;

// Where the first fields of a line stand: field k (from 1) from start[k-1]
// to end[k-1]; a field the line does not have is empty at its end.
struct FieldBounds {
  uint8_t start[kMaxFields];
  uint8_t end[kMaxFields];
};

// The bounds of the first `count` fields of a line of `size` characters
// from its marks: a field starts where a separator is followed by another
// character (the start of the line counts as a separator), and ends at the
// next separator.
void FindBounds(const LineMarks& marks, size_t size, int count, FieldBounds& bounds) {
  int starts = 0;
  int ends = 0;
  uint64_t before = 1;  // the position before the line separates
  for (int word = 0; word < 4 && ends < count; ++word) {
    const uint64_t separators = marks.separators[word];
    const uint64_t previous = separators << 1 | before;
    before = separators >> 63;
    for (uint64_t marked = ~separators & previous; marked != 0 && starts < count; marked &= marked - 1) {
      bounds.start[starts++] = static_cast<uint8_t>(word * 64 + LowestMarked(marked));
    }
    for (uint64_t marked = separators & ~previous; marked != 0 && ends < count; marked &= marked - 1) {
      bounds.end[ends++] = static_cast<uint8_t>(word * 64 + LowestMarked(marked));
    }
  }
  for (; starts < count; ++starts) {
    bounds.start[starts] = static_cast<uint8_t>(size);
    bounds.end[starts] = static_cast<uint8_t>(size);
  }
}

// The `length` bits of `marks` from `start` on, `length` at most 8.
inline uint32_t MarksFrom(const uint64_t (&marks)[4], int start, int length) {
  const int word = start / 64;
  const int bit = start % 64;
  uint64_t window = marks[word] >> bit;
  if (bit > 56 && word < 3) window |= marks[word + 1] << (64 - bit);
  return static_cast<uint32_t>(window) & ((1u << length) - 1);
}

// The eight characters of `line` from `start` on as a word, those past its
// end zero; the line is never read past its end.
inline uint64_t WordAt(std::string_view line, size_t start) {
  if (start + 8 <= line.size()) [[likely]] return LoadWord(line.data() + start);
  if (line.size() >= 8) return LoadWord(line.data() + line.size() - 8) >> (8 * (start + 8 - line.size()));
  char padded[8] = {};
  std::memcpy(padded, line.data() + start, line.size() - start);
  return LoadWord(padded);
}

// The number ParseLooseInt reads from the field of `line` from `start` to
// `end`: a field of one to seven digits from one word, any other by the
// rule.
inline int16_t FieldValue(std::string_view line, const LineMarks& marks, int start, int end) {
  const int length = end - start;
  if (length >= 1 && length <= 7 && MarksFrom(marks.digits, start, length) == (1u << length) - 1) [[likely]] {
    return static_cast<int16_t>(
        static_cast<uint16_t>(DigitsValue(WordAt(line, static_cast<size_t>(start)), length)));
  }
  return ParseLooseInt(line.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

// Whether any of the first `count` positions is marked in `marks`.
inline bool AnyMarked(const uint64_t (&marks)[4], size_t count) {
  for (size_t word = 0; word * 64 < count; ++word) {
    if ((marks[word] & LowBits(count - word * 64)) != 0) return true;
  }
  return false;
}

inline std::string_view FieldText(std::string_view line, const FieldBounds& bounds, int field) {
  return line.substr(bounds.start[field - 1], static_cast<size_t>(bounds.end[field - 1] - bounds.start[field - 1]));
}

// Copies fields 1 to 17 to `out`, each followed by one TAB; gives how
// many characters. Most lines hold them so already: one copy then does.
size_t CopyLeadingFields(std::string_view line, const LineMarks& marks, const FieldBounds& bounds,
                         char* out) {
  bool plain = bounds.start[0] == 0;
  for (int k = 1; k < kLastCodeField && plain; ++k) plain = bounds.start[k] == bounds.end[k - 1] + 1;
  const size_t end = bounds.end[kLastCodeField - 1];
  // Plain fields have single TABs between them (no LF): the line's own
  // characters up to the end of the last are the copy.
  if (plain && bounds.start[kLastCodeField - 1] < end && !AnyMarked(marks.lineFeeds, end)) {
    std::memcpy(out, line.data(), end);
    out[end] = kTab;
    return end + 1;
  }
  size_t size = 0;
  for (int k = 1; k <= kLastCodeField; ++k) {
    const std::string_view field = FieldText(line, bounds, k);
    if (!field.empty()) std::memcpy(out + size, field.data(), field.size());
    size += field.size();
    out[size++] = kTab;
  }
  return size;
}

int ElevationCount(MapFormat format) { return LastElevationField(format) - kFirstElevationField + 1; }

// Copies the `size` characters at `from` to `out` in pieces of 16, the
// last one overlapping the piece before: a few characters of a line are
// copied faster so than by a copy of any length. `size` is 16 or more:
// 17 fields and the TABs between them.
inline void CopyShort(char* out, const char* from, size_t size) {
  for (size_t at = 0; at + 16 < size; at += 16) std::memcpy(out + at, from + at, 16);
  std::memcpy(out + size - 16, from + size - 16, 16);
}

// The fast path, for the lines that nearly every map holds: fields after
// single TABs from the line's start on, and numbers of one to four digits.

// Room for the positions of a line's separators: one for each character,
// and eight more, which the expansion below writes past the last.
using SeparatorRoom = uint8_t[kMaxTextLength + 1 + 8];

// For each byte value, the positions of its set bits, lowest first, one in
// each byte of a word, and how many there are: the separators of eight
// characters are put down with one look-up, however many there are.
struct BytePositions {
  uint64_t positions[256];
  uint8_t counts[256];
};

constexpr BytePositions MakeBytePositions() {
  BytePositions table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned count = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((value >> bit & 1u) != 0) table.positions[value] |= uint64_t{bit} << (8 * count++);
    }
    table.counts[value] = static_cast<uint8_t>(count);
  }
  return table;
}

constexpr BytePositions kBytePositions = MakeBytePositions();

// When the first `count` separators of a line are all single TABs (none at
// the start, none right after another, no LF) within the line, their
// positions in `room`, and those of the rest of the words read after them:
// gives how many were put down. Gives 0 otherwise.
[[gnu::always_inline]] inline size_t PlainTabs(const MarkedLine& line, size_t count, SeparatorRoom& room) {
  const size_t size = line.text.size();
  uint8_t* found = room;
  const uint8_t* const wanted = room + count;
  // The position before the line counts as a separator, so that one at
  // its start is one right after another.
  uint64_t before = 1;
  for (size_t word = 0; word * 64 < size; ++word) {
    const uint64_t own = LowBits(size - word * 64);
    const uint64_t separators = MarksAt(line.separators, line, 64 * word) & own;
    const uint64_t bad = (separators & (separators << 1 | before)) | (MarksAt(line.lineFeeds, line, 64 * word) & own);
    before = separators >> 63;
    for (unsigned byte = 0; byte < 8; ++byte) {
      const unsigned bits = (separators >> (8 * byte)) & 0xFFu;
      const uint64_t positions = kBytePositions.positions[bits] + (word * 64 + 8 * byte) * kEveryByte;
      // Byte by byte, which the compiler makes one store of the word.
      for (unsigned i = 0; i < 8; ++i) found[i] = static_cast<uint8_t>(positions >> (8 * i));
      found += kBytePositions.counts[bits];
    }
    if (found < wanted) {
      // Every separator of this word comes before the last one wanted.
      if (bad != 0) return 0;
      continue;
    }
    // Only the characters up to the last one wanted count.
    const unsigned last = wanted[-1] - static_cast<unsigned>(word) * 64;
    return (bad & ((uint64_t{2} << last) - 1)) == 0 ? static_cast<size_t>(found - room) : 0;
  }
  return 0;
}

// Whether every character of the line from `from` up to `to` is a digit or
// a separator, with no five digits in a row: between single separators,
// fields of one to four digits. The marks are read 64 at a time, each
// piece 60 on from the one before, so that every five in a row lie in one.
[[gnu::always_inline]] inline bool ShortDigitFields(const MarkedLine& line, size_t from, size_t to) {
  for (size_t at = from; at < to; at += 60) {
    const uint64_t kept = LowBits(to - at);
    const uint64_t digits = MarksAt(line.digits, line, at) & kept;
    if (~(digits | MarksAt(line.separators, line, at)) & kept) return false;
    if ((digits & digits >> 1 & digits >> 2 & digits >> 3 & digits >> 4) != 0) return false;
  }
  return true;
}

// The number of the field of `length` digits (1 to 4) of `line` from
// `start` on, from one four-character word.
inline int16_t ShortNumber(std::string_view line, size_t start, int length) {
  uint32_t word = 0;
  if (start + 4 <= line.size()) [[likely]] {
    std::memcpy(&word, line.data() + start, 4);
  } else {
    word = static_cast<uint32_t>(WordAt(line, start));
  }
  return static_cast<int16_t>(static_cast<uint16_t>(ShortDigitsValue(word, length)));
}

// The end of the field that starts at `at` (not a separator): the next
// separator, or the end of the line.
inline size_t FieldEnd(const MarkedLine& line, size_t at) {
  const size_t size = line.text.size();
  size_t word = at / 64;
  uint64_t marked = MarksAt(line.separators, line, 64 * word) & (~uint64_t{0} << (at % 64));
  while (marked == 0) {
    if (++word * 64 >= size) return size;
    marked = MarksAt(line.separators, line, 64 * word);
  }
  const size_t end = word * 64 + LowestMarked(marked);
  return end < size ? end : size;
}

// Whether a field begins right at the position `at` of a line: within the
// line and no separator.
inline bool FieldAt(const MarkedLine& line, size_t at) {
  return at < line.text.size() && (MarksAt(line.separators, line, at) & 1u) == 0;
}

// The numbers of the `count` fields of `line` from after the separator at
// tabs[k] up to the one at tabs[k + 1], each of one to four digits, into
// `values`. The four characters of a field are read as one word; all but
// the last two fields have that many characters of the line from their
// start on.
[[gnu::always_inline]] inline void ShortNumbers(std::string_view line, const uint8_t* tabs, int count,
                                                int16_t* values) {
  int k = 0;
#pragma GCC unroll 16
  for (; k < count - 2; ++k) {
    uint32_t word;
    std::memcpy(&word, line.data() + tabs[k] + 1, sizeof word);
    values[k] = static_cast<int16_t>(static_cast<uint16_t>(ShortDigitsValue(word, tabs[k + 1] - tabs[k] - 1)));
  }
  for (; k < count; ++k) values[k] = ShortNumber(line, tabs[k] + 1u, tabs[k + 1] - tabs[k] - 1);
}

// The codes of a plain line, or false.
bool TakeCodesFast(const MarkedLine& marked, ElementCodes& codes) {
  const std::string_view line = marked.text;
  SeparatorRoom tabs;
  const size_t known = PlainTabs(marked, kElementCodes + 1, tabs);
  if (known == 0 || !ShortDigitFields(marked, tabs[0] + 1u, tabs[kElementCodes])) return false;
  codes.key = line.substr(0, tabs[0]);
  ShortNumbers(line, tabs, kElementCodes, codes.codes);
  // Field 18, mostly right after the TAB, as NextField finds it: up to the
  // next separator, which the walk has mostly put down already.
  const size_t after = tabs[kElementCodes] + 1u;
  if (known > kElementCodes + 1 && tabs[kElementCodes + 1] > after) [[likely]] {
    codes.firstElevation = line.substr(after, tabs[kElementCodes + 1] - after);
  } else if (FieldAt(marked, after)) {
    codes.firstElevation = line.substr(after, FieldEnd(marked, after) - after);
  } else {
    size_t position = after;
    codes.firstElevation = NextField(line, position);
  }
  return true;
}

// The `count` elevations of a plain line, and its leading fields where
// wanted, or false. Made for each count, so that its loops have a fixed
// length.
template <int count>
bool TakeElevationsFast(const MarkedLine& marked, Elevations& elevations, char* leading,
                        size_t& leadingSize) {
  const std::string_view line = marked.text;
  // The separators from the one that ends the leading fields on.
  SeparatorRoom room;
  if (PlainTabs(marked, kLastCodeField + count - 1, room) == 0) return false;
  uint8_t* const tabs = room + kLastCodeField - 1;
  // The last field: right after the last TAB, up to the next separator.
  const size_t lastStart = tabs[count - 1] + 1u;
  if (!FieldAt(marked, lastStart)) return false;
  tabs[count] = static_cast<uint8_t>(FieldEnd(marked, lastStart));
  if (!ShortDigitFields(marked, tabs[0] + 1u, tabs[count])) return false;
  ShortNumbers(line, tabs, count, elevations.values);
  elevations.counting = static_cast<uint16_t>((1u << count) - 1);
  leadingSize = 0;
  if (leading != nullptr) {
    const size_t end = tabs[0];
    CopyShort(leading, line.data(), end);
    leading[end] = kTab;
    leadingSize = end + 1;
  }
  return true;
}

}  // namespace

// The marks hold a line of at most this many characters; a longer one,
// which no map line is, goes the plain way.
constexpr size_t kMostMarked = kMaxTextLength;

void TakeElementCodes(const MarkedLine& marked, ElementCodes& codes) {
  const std::string_view line = marked.text;
  if (line.size() > kMostMarked) {
    TakeElementCodesPlain(line, codes);
    return;
  }
  if (TakeCodesFast(marked, codes)) [[likely]] return;
  LineMarks marks;
  MarksOfLine(marked, marks);
  FieldBounds bounds;
  FindBounds(marks, line.size(), kFirstElevationField, bounds);
  codes.key = FieldText(line, bounds, kKeyField);
  for (int k = 0; k < kElementCodes; ++k) {
    codes.codes[k] = FieldValue(line, marks, bounds.start[kFirstCodeField - 1 + k],
                                bounds.end[kFirstCodeField - 1 + k]);
  }
  codes.firstElevation = FieldText(line, bounds, kFirstElevationField);
}

size_t TakeElevations(const MarkedLine& marked, MapFormat format, Elevations& elevations, char* leading) {
  const std::string_view line = marked.text;
  if (line.size() > kMostMarked) return TakeElevationsPlain(line, format, elevations, leading);
  elevations.count = ElevationCount(format);
  size_t leadingSize = 0;
  const bool plain = elevations.count == kElevationFields
                         ? TakeElevationsFast<kElevationFields>(marked, elevations, leading, leadingSize)
                         : TakeElevationsFast<1>(marked, elevations, leading, leadingSize);
  if (plain) [[likely]] return leadingSize;
  LineMarks marks;
  MarksOfLine(marked, marks);
  FieldBounds bounds;
  FindBounds(marks, line.size(), kLastCodeField + elevations.count, bounds);
  elevations.counting = 0;
  for (int k = 0; k < elevations.count; ++k) {
    const int start = bounds.start[kLastCodeField + k];
    const int end = bounds.end[kLastCodeField + k];
    // A field counts when it begins with a digit.
    const bool counts = start < end && MarksFrom(marks.digits, start, 1) != 0;
    elevations.counting = static_cast<uint16_t>(elevations.counting | (counts ? 1u << k : 0u));
    elevations.values[k] = counts ? FieldValue(line, marks, start, end) : 0;
  }
  return leading != nullptr ? CopyLeadingFields(line, marks, bounds, leading) : 0;
}

void TakeElementCodesPlain(std::string_view line, ElementCodes& codes) {
  size_t position = 0;
  codes.key = NextField(line, position);
  for (int16_t& code : codes.codes) code = ParseLooseInt(NextField(line, position));
  codes.firstElevation = NextField(line, position);
}

size_t TakeElevationsPlain(std::string_view line, MapFormat format, Elevations& elevations, char* leading) {
  size_t position = 0;
  size_t size = 0;
  for (int k = 1; k <= kLastCodeField; ++k) {
    const std::string_view field = NextField(line, position);
    if (leading != nullptr) {
      if (!field.empty()) std::memcpy(leading + size, field.data(), field.size());
      size += field.size();
      leading[size++] = kTab;
    }
  }
  elevations.count = ElevationCount(format);
  elevations.counting = 0;
  for (int k = 0; k < elevations.count; ++k) {
    const std::string_view field = NextField(line, position);
    const bool counts = IsElevationField(field);
    elevations.counting = static_cast<uint16_t>(elevations.counting | (counts ? 1u << k : 0u));
    elevations.values[k] = counts ? ParseLooseInt(field) : 0;
  }
  return size;
}
