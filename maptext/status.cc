// The run-time failure line.
#include "maptext/status.h"

#include <cstring>

namespace {

// Fills the four places from the last back, since the lowest digit comes off first: 0x2A gives
// "002A". Bits above the low 16 are dropped.
char* PutHex4(char* out, unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value >>= 4;
  }
  return out + 4;
}

// Copies no NUL; the next piece starts at the pointer returned.
char* PutText(char* out, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

}  // namespace

int FormatFailureLine(int code, FailureSite site, int platformError,
                      char (&line)[kFailureLineLength]) {
  // The pieces add up to 14 + 3 + 4 + 4 + 1 + 4 + 3 = 33 characters, which fills `line` exactly.
  char* out = PutText(line, "Runtime error ");
  *out++ = static_cast<char>('0' + code / 100 % 10);
  *out++ = static_cast<char>('0' + code / 10 % 10);
  *out++ = static_cast<char>('0' + code % 10);
  out = PutText(out, " at ");
  out = PutHex4(out, static_cast<unsigned>(site));
  *out++ = ':';
  out = PutHex4(out, static_cast<unsigned>(platformError) & 0xFFFFu);
  out = PutText(out, ".\r\n");
  return static_cast<int>(out - line);
}
