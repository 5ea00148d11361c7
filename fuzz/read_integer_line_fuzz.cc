// The integer answer over any console input, whatever the size of the
// platform's reads: each answer either gives the value of its number text
// or ends the program with failure 106 and its failure line, nothing else;
// an answer that the end of the console input cuts off is failure 106 too.
#include <string>

#include "fuzz/fuzz_program.h"
#include "maptext/console.h"

namespace {

constexpr size_t kNumberText = 32;  // characters of a number text that count

// The answers of the console input read by the rules of the integer
// answer, from a string.
class Answers {
 public:
  explicit Answers(std::string text) : text_(std::move(text)) {}

  // The next answer's value, or false for a malformed or missing number.
  bool Next(int32_t& value) {
    while (at_ < text_.size() && Byte(at_) <= ' ' && text_[at_] != kCtrlZ) ++at_;
    std::string number;
    while (at_ < text_.size() && Byte(at_) > ' ') {
      if (number.size() < kNumberText) number += text_[at_];
      ++at_;
    }
    value = 0;
    if (number.empty() || !Parse(number, value)) return false;
    // The rest of the line is skipped, up to a Ctrl-Z at most.
    while (at_ < text_.size() && text_[at_] != kCtrlZ) {
      if (text_[at_++] == kCr) {
        if (at_ < text_.size() && text_[at_] == kLf) ++at_;
        break;
      }
    }
    return true;
  }

 private:
  unsigned Byte(size_t at) const { return static_cast<unsigned char>(text_[at]); }

  static bool Parse(std::string number, int32_t& value) {
    bool negative = false;
    if (number[0] == '+' || number[0] == '-') {
      negative = number[0] == '-';
      number.erase(0, 1);
    }
    const bool hexadecimal = !number.empty() && number[0] == '$';
    if (hexadecimal) number.erase(0, 1);
    if (number.empty()) return false;
    uint64_t magnitude = 0;
    for (const char c : number) {
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : 99;
      if (digit >= (hexadecimal ? 16 : 10)) return false;
      magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    if (hexadecimal) {
      const uint32_t bits = static_cast<uint32_t>(magnitude);
      value = static_cast<int32_t>(negative ? 0u - bits : bits);
      return true;
    }
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return true;
  }

  std::string text_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int chunk = data[0] == 0 ? kFileBufferSize : data[0];
  const std::string_view bytes = Bytes(data + 1, size - 1);
  StartProgramOn(bytes, chunk);
  Answers answers(AsConsolePresentsIt(bytes.substr(0, bytes.find(kCtrlZ))));
  // Vennick asks again and again while the minimum is above the maximum.
  for (int answer = 0; answer < 8; ++answer) {
    int32_t expected = 0;
    const bool wellFormed = answers.Next(expected);
    try {
      const int32_t value = ReadIntegerLine(consoleInput, "the number");
      FUZZ_CHECK(wellFormed);
      FUZZ_CHECK(value == expected);
    } catch (const RunEnded& end) {
      FUZZ_CHECK(!wellFormed);
      FUZZ_CHECK(end.status == 106);
      const std::string line = "Runtime error 106 at 0007:0000.\r\n";
      FUZZ_CHECK(fuzzing::ConsoleOutput() == line);
      return 0;
    }
  }
  return 0;
}
