// The fields of a line: separated by runs of TAB and LF, taken one after
// another in a single scan, and the loose numbers they hold. Pure text
// routines, without files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maptext/text.h"
#include "maptext/wordscan.h"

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

// NextField for a short field: when at least nine characters of `line`
// stand from `position` on, and the field starts at `position` or after a
// single separator there, and it has one to seven characters and a TAB or
// LF after it, moves `position` past it and gives it; otherwise gives
// empty text and changes nothing. Eight characters can be read from the
// start of a field it gives.
inline std::string_view ShortFieldAhead(std::string_view line, size_t& position) {
  if (position + 9 > line.size()) return {};
  const size_t start = position + (IsFieldSeparator(line[position]) ? 1 : 0);
  const uint64_t word = LoadWord(line.data() + start);
  const int length = FirstMarked(TabOrLfMarks(word));
  if (length < 1 || length > 7) return {};
  position = start + static_cast<size_t>(length);
  return line.substr(start, static_cast<size_t>(length));
}

// NextNumberField from the first character of the field on, one character
// at a time.
std::string_view NumberFieldByCharacters(std::string_view line, size_t& position,
                                         int16_t& value);

// The next field of `line` from `position` on, as NextField gives it, and
// in `value` the number ParseLooseInt reads from it, both in one scan.
inline std::string_view NextNumberField(std::string_view line, size_t& position,
                                        int16_t& value) {
  // Most fields stand after a single TAB and are one to seven digits
  // followed by a TAB or the end of the line: one word holds the digits,
  // and no character needs a test of its own. Near the end of the line the
  // word is the line's last eight characters, moved down to the field.
  if (line.size() >= 8 && position + 1 < line.size() && line[position] == kTab) {
    const size_t start = position + 1;
    const size_t at = std::min(start, line.size() - 8);
    const uint64_t word = LoadWord(line.data() + at) >> (8 * (start - at));
    const int length = LeadingDigits(word);
    const size_t end = start + static_cast<size_t>(length);
    if (length >= 1 && length <= 7 && (end == line.size() || line[end] == kTab)) {
      value = static_cast<int16_t>(static_cast<uint16_t>(DigitsValue(word, length)));
      position = end;
      return line.substr(start, static_cast<size_t>(length));
    }
  }
  while (position < line.size() && IsFieldSeparator(line[position])) ++position;
  return NumberFieldByCharacters(line, position, value);
}

// NextNumberField for a field well before the end of `line`, as the
// codes of an element line stand: when at least eight characters follow
// the TAB at `position` and they start with one to seven digits and a TAB,
// moves `position` to that TAB, sets `value` and gives true, as
// NextNumberField would; otherwise gives false and changes nothing. Fields
// near the end are left to NextNumberField, so this path needs no word
// moved into place.
inline bool NumberFieldAhead(std::string_view line, size_t& position, int16_t& value) {
  if (position + 8 >= line.size() || line[position] != kTab) return false;
  const uint64_t word = LoadWord(line.data() + position + 1);
  const int length = LeadingDigits(word);
  const size_t end = position + 1 + static_cast<size_t>(length);
  if (length < 1 || length > 7 || line[end] != kTab) return false;
  value = static_cast<int16_t>(static_cast<uint16_t>(DigitsValue(word, length)));
  position = end;
  return true;
}

// Where the first `count` fields of `line` end (`count` at least 1), as
// `count` calls of NextField from 0 leave the position, when they stand
// from the start of the line with a single TAB after each but the last,
// and a TAB or the end of the line after the last, as most element lines
// hold them; npos otherwise.
size_t EndOfPlainFields(std::string_view line, int count);

// The numbers of the `count` fields of `line` that follow the TAB at
// `position`, when each stands after a single TAB and is one to seven
// digits, and the last is followed by a TAB or the end of the line: into
// `values` in order, with `position` moved past the last, as `count` calls
// of NextNumberField move it, and true. Otherwise false, with `position` as
// it was; a line of fewer than eight characters always gives false. Two
// short fields are read from one word, so that each field does not wait for
// the end of the one before.
bool TakeDigitFields(std::string_view line, size_t& position, int count, int16_t* values);

inline constexpr int kMaxIntegerText = 11;  // "-2147483648"

// The decimal text of `value`: "-" before the digits of a negative value,
// no leading zeros, "0" for zero; at the start of `text` (room for
// kMaxIntegerText characters). Gives its length.
int FormatInteger(int32_t value, char* text);

// Appends the decimal text of `value` to `text`, as far as it has room.
inline void AppendInteger(ShortText& text, int32_t value) {
  char digits[kMaxIntegerText];
  AppendPart(text, {digits, static_cast<size_t>(FormatInteger(value, digits))});
}

// The position after field `count` of `line`, as `count` calls of
// NextField from 0 leave it: in one search when the fields stand plainly
// (EndOfPlainFields), otherwise field by field.
inline size_t SkipFields(std::string_view line, int count) {
  size_t position = EndOfPlainFields(line, count);
  if (position != std::string_view::npos) return position;
  position = 0;
  for (int k = 0; k < count; ++k) NextField(line, position);
  return position;
}

// The number formed by all the digits of `text`, modulo 65536, negated when
// the text holds a minus sign anywhere. Every text gives a number.
int16_t ParseLooseInt(std::string_view text);
inline int16_t ParseLooseInt(const ShortText& text) { return ParseLooseInt(View(text)); }
