// Reading, writing and taking apart the lines of a map text file.
#include "maptext/maplines.h"

namespace {

bool IsSeparator(char c) { return c == kTab || c == kLf; }

}  // namespace

std::optional<MapFormat> FormatOfSignature(const ShortText& headerLine) {
  const std::string_view signature = View(headerLine).substr(0, 2);
  if (signature == "10") return MapFormat::Cc3;
  if (signature == "41") return MapFormat::Cc2;
  return std::nullopt;
}

bool IsSectionStartLine(const ShortText& line) {
  return line.length > 0 && line.chars[0] == '&';
}

bool IsEndLine(const ShortText& line) {
  return line.length > 0 && line.chars[0] == '#';
}

void ReadMapLine(TextFile& file, MapFormat format, ShortText& line) {
  const char lineEnd = format == MapFormat::Cc2 ? kCr : kLf;
  const char dropped = format == MapFormat::Cc2 ? kLf : kCr;
  line.length = 0;
  while (!AtEndOfText(file)) {
    const char c = ReadChar(file);
    if (c == lineEnd) return;
    if (c != dropped) AppendChar(line, c);
  }
}

void WriteMapLine(TextFile& file, MapFormat format, const ShortText& line) {
  WriteText(file, View(line));
  WriteChar(file, kCr);
  if (format != MapFormat::Cc2) WriteChar(file, kLf);
}

void ExtractField(const ShortText& line, int16_t n, ShortText& field) {
  if (n < 1) return;
  int position = 0;
  // A 16-bit count would wrap before reaching n = 32767 and never stop.
  for (int count = 1; count <= n; ++count) {
    while (position < line.length && IsSeparator(line.chars[position])) {
      ++position;
    }
    const int start = position;
    while (position < line.length && !IsSeparator(line.chars[position])) {
      ++position;
    }
    if (count == n) {
      field.length = static_cast<uint8_t>(position - start);
      for (int i = 0; i < field.length; ++i) field.chars[i] = line.chars[start + i];
    }
  }
}

int16_t ParseLooseInt(const ShortText& text) {
  uint16_t value = 0;
  bool negative = false;
  for (const char c : View(text)) {
    if (c >= '0' && c <= '9') {
      value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    } else if (c == '-') {
      negative = true;
    }
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}
