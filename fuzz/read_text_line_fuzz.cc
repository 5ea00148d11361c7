// The standard line input over any file or console input, whatever the
// size of the platform's reads: a line never holds CR or Ctrl-Z and never
// more than 255 characters; a line ends at CR, and an LF right after the
// CR belongs to its end; the rest of a longer line is skipped, and the
// line input tells that it cut the line; nothing
// after a Ctrl-Z is read. The console input presents an LF that does not
// follow a CR as CR LF.
#include <string>
#include <vector>

#include "fuzz/fuzz_program.h"
#include "maptext/lineinput.h"
#include "maptext/textfile.h"

namespace {

TextFile textFile;

// A line as the standard line input gives it, and whether it was cut.
struct Line {
  std::string text;
  bool cut;
  bool operator==(const Line&) const = default;
};

// The lines of `text` by the rules of the standard line input.
std::vector<Line> ExpectedLines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(kCr, at), text.size());
    lines.push_back({text.substr(at, std::min<size_t>(end - at, kMaxTextLength)),
                     end - at > static_cast<size_t>(kMaxTextLength)});
    at = end + 1;
    if (at < text.size() && text[at] == kLf) ++at;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool fromConsole = data[0] % 2 == 1;
  const int chunk = data[1] == 0 ? kFileBufferSize : data[1];
  const std::string_view bytes = Bytes(data + 2, size - 2);
  StartProgramOn(bytes, chunk);

  const std::vector<Line> expected =
      ExpectedLines(fromConsole ? AsConsolePresentsIt(bytes) : std::string(bytes));
  // An empty name reads the console input.
  OpenTextForReading(textFile, Text(fromConsole ? "" : "table.txt"));
  std::vector<Line> lines;
  ShortText line;
  while (!AtEndOfText(textFile)) {
    const bool cut = ReadTextLine(textFile, line);
    FUZZ_CHECK(line.length <= kMaxTextLength);
    FUZZ_CHECK(View(line).find_first_of(std::string_view("\r\x1a", 2)) == std::string_view::npos);
    lines.push_back({std::string(View(line)), cut});
    FUZZ_CHECK(lines.size() <= bytes.size());
  }
  FUZZ_CHECK(lines == expected);
  FUZZ_CHECK(!ReadTextLine(textFile, line));
  FUZZ_CHECK(line.length == 0);
  FUZZ_CHECK(AtEndOfText(textFile));
  CloseText(textFile);
  return 0;
}
