// Taking the fields of a line apart, and their loose numbers.
#include "maptext/fields.h"

void ExtractField(const ShortText& line, int16_t n, ShortText& field) {
  if (n < 1) return;
  int position = 0;
  std::string_view text;
  // A 16-bit count would wrap before reaching n = 32767 and never stop.
  for (int count = 1; count <= n; ++count) text = NextField(line, position);
  field.length = static_cast<uint8_t>(text.size());
  // Copied forward, so that `field` may be `line` itself.
  for (size_t i = 0; i < text.size(); ++i) field.chars[i] = text[i];
}

std::string_view NumberFieldByCharacters(std::string_view line, size_t& position,
                                         int16_t& value) {
  const size_t start = position;
  // Wrapping modulo 2^32 keeps the value modulo 65536.
  uint32_t number = 0;
  bool negative = false;
  for (; position < line.size(); ++position) {
    const char c = line[position];
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    if (digit < 10) {
      number = number * 10u + digit;
    } else if (IsFieldSeparator(c)) {
      break;
    } else if (c == '-') {
      negative = true;
    }
  }
  if (negative) number = 0u - number;
  value = static_cast<int16_t>(static_cast<uint16_t>(number));
  return line.substr(start, position - start);
}

size_t EndOfPlainFields(std::string_view line, int count) {
  if (line.empty() || IsFieldSeparator(line[0])) return std::string_view::npos;
  // The fields end at the count-th TAB, or at the end of a line that holds
  // just `count` fields. Up to there no LF may stand and no TAB right
  // after a TAB (which the first character is not).
  int tabs = 0;
  bool afterTab = false;
  size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    const uint64_t word = LoadWord(line.data() + at);
    const uint64_t tabMarks = MarksOf(word, kTab);
    const uint64_t spoiled =
        MarksOf(word, kLf) | (tabMarks & (tabMarks << 8 | (afterTab ? 0x80u : 0u)));
    const int found = CountMarked(tabMarks);
    if (tabs + found < count) {
      if (spoiled != 0) return std::string_view::npos;
      tabs += found;
      afterTab = (tabMarks >> 63) != 0;
      continue;
    }
    const uint64_t fromEnd = FromNthMark(tabMarks, count - tabs);
    // The marks up to and including the one of the TAB that ends the
    // fields.
    const uint64_t upToEnd = fromEnd ^ (fromEnd - 1);
    if ((spoiled & upToEnd) != 0) return std::string_view::npos;
    return at + static_cast<size_t>(FirstMarked(fromEnd));
  }
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == kLf || (c == kTab && afterTab)) return std::string_view::npos;
    afterTab = c == kTab;
    if (afterTab && ++tabs == count) return at;
  }
  return tabs == count - 1 && !afterTab ? line.size() : std::string_view::npos;
}

bool TakeDigitFields(std::string_view line, size_t& position, int count, int16_t* values) {
  const size_t size = line.size();
  if (size < 8 || position >= size || line[position] != kTab) return false;
  size_t at = position;  // at a TAB, and a field follows
  for (int k = 0; k < count;) {
    const size_t start = at + 1;
    uint64_t word = 0;
    uint64_t lineEnd = 0;  // the mark of the byte past the end of the line
    if (start + 8 <= size) [[likely]] {
      word = LoadWord(line.data() + start);
    } else if (start < size) {
      // The last eight characters moved down to the field: the bytes past
      // the end of the line are zero.
      word = LoadWord(line.data() + size - 8) >> (8 * (start + 8 - size));
      lineEnd = uint64_t{0x80} << (8 * (size - start));
    } else {
      return false;
    }
    // The walk from field to field waits only for where each field ends:
    // the first character whose bit 5 is clear, as in a TAB and in no
    // digit. That the fields are digits, each followed by a TAB or the end
    // of the line, is checked for the whole word beside it.
    const uint64_t stops = ~word << 2 & kMarkBits;
    const uint64_t fit = DigitMarks(word) | MarksOf(word, kTab) | lineEnd;
    const uint64_t firstUpTo = (stops ^ (stops - 1)) & kMarkBits;  // up to its end
    const int length = FirstMarked(stops);
    if (length == 0 || length == 8 || (fit & firstUpTo) != firstUpTo) return false;
    values[k++] = static_cast<int16_t>(static_cast<uint16_t>(DigitsValue(word, length)));
    at = start + static_cast<size_t>(length);
    // The next field, when it ends in the same word.
    const uint64_t rest = stops & (stops - 1);
    const uint64_t secondUpTo = (rest ^ (rest - 1)) & kMarkBits;
    const int second = FirstMarked(rest);
    if (k == count || (firstUpTo & lineEnd) != 0 || rest == 0 || second == length + 1 ||
        (fit & secondUpTo) != secondUpTo) {
      continue;
    }
    values[k++] = static_cast<int16_t>(
        static_cast<uint16_t>(DigitsValue(word >> (8 * (length + 1)), second - length - 1)));
    at = start + static_cast<size_t>(second);
  }
  position = at;
  return true;
}

int16_t ParseLooseInt(std::string_view text) {
  uint16_t value = 0;
  bool negative = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    } else if (c == '-') {
      negative = true;
    }
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

int FormatInteger(int32_t value, char* text) {
  // The magnitude is taken unsigned, so that -2^31 needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  int length = value < 0 ? 2 : 1;
  for (uint32_t rest = magnitude / 10; rest != 0; rest /= 10) ++length;
  if (value < 0) text[0] = '-';
  for (int i = length - 1; i >= (value < 0 ? 1 : 0); --i) {
    text[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  return length;
}
