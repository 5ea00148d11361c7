// The fields of a line as the map format has them: separated by runs of
// TAB and LF, taken one after another, and the loose numbers they hold.
// Pure text routines, without files; this is the rule, which the
// element-line walk (elementline.h) keeps however it walks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "maptext/text.h"

// The n-th field of `line` into `field`: fields are separated by runs of TAB
// and LF. A missing field is empty text; for n below 1 `field` is left as
// it was.
void ExtractField(const ShortText& line, int16_t n, ShortText& field);

// TAB and LF separate the fields of a line.
inline bool IsFieldSeparator(char c) { return c == kTab || c == kLf; }

// The next field of `line` from `position` on, moving `position` past it;
// empty text when the line has no further field. Starting at 0, one call
// after another gives fields 1, 2, 3 and so on, the same texts that
// ExtractField gives, in a single scan of the line.
inline std::string_view NextField(std::string_view line, size_t& position) {
  while (position < line.size() && IsFieldSeparator(line[position])) ++position;
  const size_t start = position;
  while (position < line.size() && !IsFieldSeparator(line[position])) ++position;
  return line.substr(start, position - start);
}
inline std::string_view NextField(const ShortText& line, int& position) {
  size_t at = static_cast<size_t>(position);
  const std::string_view field = NextField(View(line), at);
  position = static_cast<int>(at);
  return field;
}

inline constexpr int kMaxIntegerText = 11;  // "-2147483648"

// The decimal text of `value`: "-" before the digits of a negative value,
// no leading zeros, "0" for zero; at the start of `text` (room for
// kMaxIntegerText characters). Gives its length.
int FormatInteger(int32_t value, char* text);

// The text of a number field with the TAB before it, as the element lines
// are written: TAB and up to six characters (16 bits), then in the last
// byte how many of the eight count. It is copied as one word; all zero
// until it is made.
struct TabbedNumber {
  char chars[8];
};

// `value` as a TabbedNumber.
TabbedNumber TabbedNumberOf(int16_t value);

// The word that the eight characters of `text` make in memory.
inline uint64_t WordOf(const TabbedNumber& text) {
  uint64_t word;
  std::memcpy(&word, text.chars, sizeof word);
  return word;
}

// Character `at` of eight characters read as a word.
inline unsigned CharOfWord(uint64_t word, int at) {
  const int shift = std::endian::native == std::endian::little ? 8 * at : 56 - 8 * at;
  return static_cast<unsigned>(word >> shift) & 0xFFu;
}

// Puts the TabbedNumber read as `word` at `out`, whole; gives the place
// after the characters that count.
inline char* PutTabbedNumber(char* out, uint64_t word) {
  std::memcpy(out, &word, sizeof word);
  return out + CharOfWord(word, 7);
}

// Appends the decimal text of `value` to `text`, as far as it has room.
inline void AppendInteger(ShortText& text, int32_t value) {
  char digits[kMaxIntegerText];
  AppendPart(text, {digits, static_cast<size_t>(FormatInteger(value, digits))});
}

// The number formed by all the digits of `text`, modulo 65536, negated when
// the text holds a minus sign anywhere. Every text gives a number.
int16_t ParseLooseInt(std::string_view text);

// How `text` reads as a whole number of 16 bits given as it stands (a
// value of the command line, a cell of a table made by hand): decimal
// digits with one optional sign before them and nothing else; nothing is
// wrapped. The number into `value` when it is Read.
enum class WholeNumber : uint8_t { Read, NotANumber, OutOfRange };
WholeNumber ReadWholeNumber(std::string_view text, int16_t& value);
inline int16_t ParseLooseInt(const ShortText& text) { return ParseLooseInt(View(text)); }
