// Taking the fields of a line apart, and their loose numbers.
#include "maptext/fields.h"

#include <charconv>
#include <cstring>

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

TabbedNumber TabbedNumberOf(int16_t value) {
  TabbedNumber text{};
  char digits[kMaxIntegerText];
  const int length = FormatInteger(value, digits);  // at most 6 for 16 bits
  text.chars[0] = kTab;
  std::memcpy(text.chars + 1, digits, static_cast<size_t>(length));
  text.chars[7] = static_cast<char>(1 + length);
  return text;
}

WholeNumber ReadWholeNumber(std::string_view text, int16_t& value) {
  // A sign of its own, as a typed answer may have.
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  long number = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, number);
  if (digits.empty() || digits.starts_with('-') != text.starts_with('-') || stop != end) {
    return WholeNumber::NotANumber;
  }
  if (error == std::errc::result_out_of_range || number < -32768 || number > 32767) return WholeNumber::OutOfRange;
  value = static_cast<int16_t>(number);
  return WholeNumber::Read;
}
