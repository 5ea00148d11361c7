// ReadMapLine over any file, in any layout, whatever the size of the
// platform's reads: a line never holds CR or LF and never more than 255
// characters, the lines are those of the layout's line end with the other
// of CR and LF dropped, nothing after a Ctrl-Z is read, and at the end of
// the text every further line is empty. ReadMarkedMapLine gives the same
// lines, whether in place or copied, with the marks of each line alone,
// and the walk over them takes the fields the plain walk takes.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_program.h"
#include "fuzz/walk_check.h"
#include "maptext/maplines.h"

namespace {

TextFile mapFile;

// The lines of `bytes` by the rules of the layout, read from a string.
std::vector<std::string> ExpectedLines(std::string_view bytes, MapFormat format) {
  const std::string_view text = bytes.substr(0, bytes.find(kCtrlZ));
  const char lineEnd = format == MapFormat::Cc2 ? kCr : kLf;
  const char dropped = format == MapFormat::Cc2 ? kLf : kCr;
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    std::string line;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == lineEnd) break;
      if (c != dropped && line.size() < kMaxTextLength) line += c;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const MapFormat formats[] = {MapFormat::OldEditorCc2, MapFormat::Cc2, MapFormat::Cc3};
  const MapFormat format = formats[data[0] % 3];
  const int chunk = data[1] == 0 ? kFileBufferSize : data[1];
  const std::string_view bytes = Bytes(data + 2, size - 2);
  StartProgramOn(bytes, chunk);

  const std::vector<std::string> expected = ExpectedLines(bytes, format);
  OpenTextForReading(mapFile, Text("map.txt"));
  std::vector<std::string> lines;
  ShortText line;
  while (!AtEndOfText(mapFile)) {
    ReadMapLine(mapFile, format, line);
    FUZZ_CHECK(line.length <= kMaxTextLength);
    FUZZ_CHECK(View(line).find_first_of("\r\n") == std::string_view::npos);
    lines.emplace_back(View(line));
    FUZZ_CHECK(lines.size() <= bytes.size());
  }
  FUZZ_CHECK(lines == expected);
  ReadMapLine(mapFile, format, line);
  FUZZ_CHECK(line.length == 0);
  FUZZ_CHECK(AtEndOfText(mapFile));
  CloseText(mapFile);

  StartProgramOn(bytes, chunk);
  OpenTextForReading(mapFile, Text("map.txt"));
  size_t count = 0;
  ShortText copy;
  MarkedLine marked;
  for (bool atEnd = AtEndOfText(mapFile); !atEnd;) {
    ReadMarkedMapLine(mapFile, format, copy, marked);
    // The line outlives the look at the next character.
    atEnd = AtEndOfText(mapFile);
    FUZZ_CHECK(count < expected.size() && marked.text == expected[count]);
    LineMarks marks;
    LineMarks alone;
    MarksOfLine(marked, marks);
    MarkLinePlain(marked.text, alone);
    FUZZ_CHECK(std::memcmp(&marks, &alone, sizeof marks) == 0);
    CheckWalkAgrees(marked);
    ++count;
  }
  FUZZ_CHECK(count == expected.size());
  CloseText(mapFile);
  return 0;
}
