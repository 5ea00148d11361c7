// The standard line input, on the read-ahead view of the text files.
#include "maptext/lineinput.h"

#include <cstring>

namespace {

// The next character without consuming it, or -1 at the end of the text.
int NextChar(TextFile& file) {
  const std::string_view text = PendingText(file);
  return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}

// Step 1 of the line input: the characters up to the next CR, Ctrl-Z or
// the end of the text, at most 255 of them.
void TakeLineStart(TextFile& file, ShortText& line) {
  line.length = 0;
  for (std::string_view text = PendingText(file);
       !text.empty() && line.length < kMaxTextLength; text = PendingText(file)) {
    const size_t room = static_cast<size_t>(kMaxTextLength - line.length);
    const std::string_view part = text.substr(0, room);
    const size_t cr = part.find(kCr);
    const size_t taken = cr == std::string_view::npos ? part.size() : cr;
    std::memcpy(line.chars + line.length, part.data(), taken);
    line.length = static_cast<uint8_t>(line.length + taken);
    ConsumeText(file, taken);
    if (cr != std::string_view::npos) return;
  }
}

}  // namespace

bool ReadTextLine(TextFile& file, ShortText& line) {
  TakeLineStart(file, line);
  // Step 1 stops at 255 characters; a line that goes on was cut.
  const int next = NextChar(file);
  SkipLineEnd(file);
  return next >= 0 && next != kCr;
}

void ReadFirstLine(TextFile& file, ShortText& line) {
  // Reading from the console goes on after this line, so its end is
  // passed over; a file is read again from its first byte instead, and the
  // rest of a long line (all of an LF-ended file) need not be read.
  TakeLineStart(file, line);
  if (ReadsConsoleInput(file)) SkipLineEnd(file);
}

void SkipLineEnd(TextFile& file) {
  // Step 2 of the line input.
  for (std::string_view text = PendingText(file); !text.empty(); text = PendingText(file)) {
    const size_t cr = text.find(kCr);
    if (cr == std::string_view::npos) {
      ConsumeText(file, text.size());
      continue;
    }
    ConsumeText(file, cr + 1);
    if (NextChar(file) == kLf) ConsumeText(file, 1);
    return;
  }
}
