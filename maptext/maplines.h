// The map text format as both programs see it: layouts and their line
// ends, the header signature, marker lines, and reading and writing the
// lines of a map file.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "maptext/layout.h"
#include "maptext/textfile.h"

// The layout that a header line's signature names: Cc3 for "10", Cc2 for
// "41", nothing for any other start, a line of fewer than two characters
// included.
std::optional<MapFormat> FormatOfSignature(const ShortText& headerLine);

// The layout that Vennick reads from a header line: Cc3 for "10",
// OldEditorCc2 for "41" directly followed by LF (the old editor's CC2
// header), Cc2 for any other "41"; nothing otherwise.
std::optional<MapFormat> DetectMapFormat(const ShortText& headerLine);

// A section-start line begins with "&", an end line with "#"; an empty line
// is neither.
inline bool IsSectionStartLine(std::string_view line) {
  return !line.empty() && line[0] == '&';
}
inline bool IsEndLine(std::string_view line) { return !line.empty() && line[0] == '#'; }
inline bool IsSectionStartLine(const ShortText& line) { return IsSectionStartLine(View(line)); }
inline bool IsEndLine(const ShortText& line) { return IsEndLine(View(line)); }

// The next line of `file` in `format` into `line`: up to the character that
// ends a line in that layout, the other of CR and LF dropped, at most 255
// characters kept. At the end of the text `line` is empty. A failed read
// does not come back.
void ReadMapLine(TextFile& file, MapFormat format, ShortText& line);

// The next line of `file` in `format` into `line`, with its marks: the
// same characters ReadMapLine gives. When the characters read ahead hold
// the whole line, its end and at least one more character, and the line
// needs no cut and nothing dropped but right after its start or right
// before its end, the line is given in place, without a copy, and its
// marks are taken from those made when its block was read; otherwise it
// is read into `copy` and marked there. Either way the line lasts until
// the next read from `file` (AtEndOfText included only in the copied
// case). A failed read does not come back.
void ReadMarkedMapLine(TextFile& file, MapFormat format, ShortText& copy, MarkedLine& line);

// Whether the line ends of a map fit `format`, after the header test took
// `headerLine` from `file` with ReadFirstLine: false when the text (up to
// a Ctrl-Z or the physical end) holds the other of CR and LF but never the
// character that ends a line in `format`. The search stops at the first
// such line end and consumes what it read; the console input cannot be
// searched ahead and always fits. A failed read does not come back.
bool LineEndsFit(MapFormat format, const ShortText& headerLine, TextFile& file);

// The line-end test of a header test: when the line ends of the map do
// not fit `format` (Cc2 or Cc3; see LineEndsFit), writes a line end and
// the console line that refuses the map, and gives what the explanation
// names; nothing when they fit. A failed read or write does not come back.
std::optional<Cause> UnfitLineEnds(MapFormat format, const ShortText& headerLine,
                                         TextFile& file);

// What the explanation of a refused header line names: a file saved as
// Unicode (UTF-16), or a UTF-8 byte-order mark when the line begins with
// one.
Cause SignatureCause(const ShortText& headerLine);

// What a program shows at its header test: the text before a header line
// without a signature, and the text for each layout found.
struct HeaderWords {
  std::string_view noSignature;  // "aborting: no CC3-header: "
  std::string_view cc3;
  std::string_view cc2;
  std::string_view oldEditorCc2;
};

// The outcome of a header test: the layout, or why the map is refused.
struct HeaderTest {
  MapFormat format = MapFormat::Cc2;
  std::optional<Cause> refusal;
};

// The header test of `map`, opened at its first byte: reads the header line
// with ReadFirstLine, finds its layout with `detect` (FormatOfSignature or
// DetectMapFormat) and shows it as `words` say, or shows the line after
// `words.noSignature` and refuses the map; then refuses a map whose line
// ends do not fit the layout (UnfitLineEnds). A failed read or write
// does not come back.
HeaderTest TestHeader(TextFile& map, std::optional<MapFormat> (*detect)(const ShortText&),
                      const HeaderWords& words);

// Ends a run that refuses the map `map` for `cause` (or for the answers
// that ended where its name was due): closes it, abandons `output` when
// there is one (AbandonText), and refuses.
[[noreturn]] void RefuseMap(TextFile& map, Cause cause, TextFile* output);

// TestHeader, and RefuseMap when the header test refuses the map; gives
// the layout.
MapFormat TestHeaderOrRefuse(TextFile& map, std::optional<MapFormat> (*detect)(const ShortText&),
                             const HeaderWords& words, TextFile* output);

// Writes `line` and the line end of `format` (CR, or CR LF for any code but
// 2). A failed write does not come back.
void WriteMapLine(TextFile& file, MapFormat format, std::string_view line);
inline void WriteMapLine(TextFile& file, MapFormat format, const ShortText& line) {
  WriteMapLine(file, format, View(line));
}

