// The map text format as both programs see it: layouts and their line
// ends, the header signature, marker lines, and the fields of an element
// line.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "maptext/textfile.h"

// The layout of a map text file. It decides which character ends a line on
// reading and which line end is written.
enum class MapFormat : uint8_t {
  OldEditorCc2 = 0,  // CC2 written by an old editor: LF line ends
  Cc2 = 2,           // lines end with CR
  Cc3 = 3,           // lines end with LF; also the layout of CC4 and CC5
};

// The layout that a header line's signature names: Cc3 for "10", Cc2 for
// "41", nothing for any other start, a line of fewer than two characters
// included.
std::optional<MapFormat> FormatOfSignature(const ShortText& headerLine);

// A section-start line begins with "&", an end line with "#"; an empty line
// is neither.
bool IsSectionStartLine(const ShortText& line);
bool IsEndLine(const ShortText& line);

// The next line of `file` in `format` into `line`: up to the character that
// ends a line in that layout, the other of CR and LF dropped, at most 255
// characters kept. At the end of the text `line` is empty. A failed read
// does not come back.
void ReadMapLine(TextFile& file, MapFormat format, ShortText& line);

// Writes `line` and the line end of `format` (CR, or CR LF for any code but
// 2). A failed write does not come back.
void WriteMapLine(TextFile& file, MapFormat format, std::string_view line);
inline void WriteMapLine(TextFile& file, MapFormat format, const ShortText& line) {
  WriteMapLine(file, format, View(line));
}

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
inline std::string_view NextField(const ShortText& line, int& position) {
  while (position < line.length && IsFieldSeparator(line.chars[position])) ++position;
  const int start = position;
  while (position < line.length && !IsFieldSeparator(line.chars[position])) ++position;
  return {line.chars + start, static_cast<size_t>(position - start)};
}

// The number formed by all the digits of `text`, modulo 65536, negated when
// the text holds a minus sign anywhere. Every text gives a number.
int16_t ParseLooseInt(std::string_view text);
inline int16_t ParseLooseInt(const ShortText& text) { return ParseLooseInt(View(text)); }

// The number that the line progress counter shows for the line after
// `lineNumber`. A pass counts its lines from 1 in 16 bits: 32767 is
// followed by -32768.
inline int16_t NextLineNumber(int16_t lineNumber) {
  return static_cast<int16_t>(static_cast<uint16_t>(lineNumber) + 1u);
}

// Copies as much of `text` as fits behind the `length` characters of
// `chars`, which has room for `capacity`; gives the new length.
inline int AppendBounded(char* chars, int length, int capacity, std::string_view text) {
  const size_t room = static_cast<size_t>(capacity - length);
  const size_t size = text.size() < room ? text.size() : room;
  if (size > 0) std::memcpy(chars + length, text.data(), size);
  return length + static_cast<int>(size);
}

inline constexpr int kMaxBuiltLine = 1024;

// A line put together piece by piece before it goes out in one write. It
// can be longer than a ShortText: a converted element line holds the
// element key, 16 codes and an elevation field. Pieces that find no room
// are cut.
struct BuiltLine {
  int length = 0;
  char chars[kMaxBuiltLine];
};

inline void AppendText(BuiltLine& line, std::string_view text) {
  line.length = AppendBounded(line.chars, line.length, kMaxBuiltLine, text);
}

inline void AppendChar(BuiltLine& line, char c) {
  if (line.length < kMaxBuiltLine) line.chars[line.length++] = c;
}

inline std::string_view View(const BuiltLine& line) {
  return {line.chars, static_cast<size_t>(line.length)};
}

// Writes what `line` holds, without a line end: the first part of a line
// that WriteMapLine ends. A failed write does not come back.
inline void WriteBuiltLine(TextFile& file, const BuiltLine& line) { WriteText(file, View(line)); }

// Writes `line` and the line end of `format`, as WriteMapLine does. A
// failed write does not come back.
inline void WriteMapLine(TextFile& file, MapFormat format, const BuiltLine& line) {
  WriteMapLine(file, format, View(line));
}
