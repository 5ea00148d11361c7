// ParseLooseInt on any text: only digits and minus signs count, a minus
// sign anywhere negates, each further digit multiplies by ten and adds
// itself modulo 65536, and up to four digits read as their decimal value.
#include <string>

#include "fuzz/fuzz_check.h"
#include "maptext/fields.h"

namespace {

int16_t Parse(const std::string& text) { return ParseLooseInt(Text(text)); }

int16_t Wrap(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ShortText text = Text(Bytes(data, size));
  const int16_t value = ParseLooseInt(text);

  std::string digits;
  std::string digitsAndMinus;
  for (const char c : View(text)) {
    if (c >= '0' && c <= '9') digits += c;
    if ((c >= '0' && c <= '9') || c == '-') digitsAndMinus += c;
  }
  const bool negative = digitsAndMinus.size() != digits.size();
  FUZZ_CHECK(Parse(digitsAndMinus) == value);
  FUZZ_CHECK((negative ? Wrap(-Parse(digits)) : Parse(digits)) == value);
  if (!digits.empty()) {
    const int last = digits.back() - '0';
    const int16_t rest = Parse(digits.substr(0, digits.size() - 1));
    FUZZ_CHECK(Parse(digits) == Wrap(static_cast<uint16_t>(rest) * 10 + last));
  }
  if (digits.size() <= 4) {
    FUZZ_CHECK(Parse(digits) == (digits.empty() ? 0 : std::stoi(digits)));
  }
  return 0;
}
