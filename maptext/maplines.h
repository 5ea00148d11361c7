// The map text format as both programs see it: layouts and their line
// ends, the header signature, marker lines, and the fields of an element
// line.
#pragma once

#include <cstdint>
#include <optional>

#include "maptext/console.h"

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
void WriteMapLine(TextFile& file, MapFormat format, const ShortText& line);

// The n-th field of `line` into `field`: fields are separated by runs of TAB
// and LF. A missing field is empty text; for n below 1 `field` is left as
// it was.
void ExtractField(const ShortText& line, int16_t n, ShortText& field);

// The number formed by all the digits of `text`, modulo 65536, negated when
// the text holds a minus sign anywhere. Every text gives a number.
int16_t ParseLooseInt(const ShortText& text);
