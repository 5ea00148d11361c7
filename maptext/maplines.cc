// Reading, writing and taking apart the lines of a map text file.
#include "maptext/maplines.h"

namespace {

// The character that ends a line of `format` on reading, and the other of
// CR and LF, which a line drops wherever it stands.
char LineEndOf(MapFormat format) { return format == MapFormat::Cc2 ? kCr : kLf; }
char DroppedOf(MapFormat format) { return format == MapFormat::Cc2 ? kLf : kCr; }

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Appends `part` to `line` as far as it has room.
void AppendPart(ShortText& line, std::string_view part) {
  const size_t room = static_cast<size_t>(kMaxTextLength - line.length);
  const size_t size = part.size() < room ? part.size() : room;
  if (size > 0) std::memcpy(line.chars + line.length, part.data(), size);
  line.length = static_cast<uint8_t>(line.length + size);
}

// Appends the characters of `part` other than `dropped`, as far as `line`
// has room.
void AppendKept(ShortText& line, std::string_view part, char dropped) {
  for (size_t cut = part.find(dropped); cut != std::string_view::npos;
       cut = part.find(dropped)) {
    AppendPart(line, part.substr(0, cut));
    part.remove_prefix(cut + 1);
  }
  AppendPart(line, part);
}

}  // namespace

std::optional<MapFormat> FormatOfSignature(const ShortText& headerLine) {
  const std::string_view signature = View(headerLine).substr(0, 2);
  if (signature == "10") return MapFormat::Cc3;
  if (signature == "41") return MapFormat::Cc2;
  return std::nullopt;
}

void ReadMapLine(TextFile& file, MapFormat format, ShortText& line) {
  const char lineEnd = LineEndOf(format);
  const char dropped = DroppedOf(format);
  line.length = 0;
  // The line is taken from what the file has read ahead, one search for its
  // end per block instead of one call per character.
  for (std::string_view text = PendingText(file); !text.empty();
       text = PendingText(file)) {
    const size_t end = text.find(lineEnd);
    AppendKept(line, text.substr(0, end), dropped);
    if (end != std::string_view::npos) {
      ConsumeText(file, end + 1);
      return;
    }
    ConsumeText(file, text.size());
  }
}

std::string_view ReadMapLineView(TextFile& file, MapFormat format, ShortText& copy) {
  const char lineEnd = LineEndOf(format);
  const char dropped = DroppedOf(format);
  const std::string_view text = PendingText(file);
  const size_t end = text.find(lineEnd);
  // A character must stay read ahead after the line end, so that
  // AtEndOfText does not read more and overwrite the line.
  if (end != std::string_view::npos && end + 1 < text.size()) {
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.front() == dropped) line.remove_prefix(1);
    if (!line.empty() && line.back() == dropped) line.remove_suffix(1);
    if (line.size() <= static_cast<size_t>(kMaxTextLength) &&
        line.find(dropped) == std::string_view::npos) {
      ConsumeText(file, end + 1);
      return line;
    }
  }
  ReadMapLine(file, format, copy);
  return View(copy);
}

bool LineEndsFit(MapFormat format, const ShortText& headerLine, TextFile& file) {
  if (ReadsConsoleInput(file)) return true;
  const char lineEnd = LineEndOf(format);
  const char other = DroppedOf(format);
  // The header line first, then the text from where its reading stopped.
  if (Holds(View(headerLine), lineEnd)) return true;
  bool otherSeen = Holds(View(headerLine), other);
  for (std::string_view text = PendingText(file); !text.empty(); text = PendingText(file)) {
    if (Holds(text, lineEnd)) return true;
    otherSeen = otherSeen || Holds(text, other);
    ConsumeText(file, text.size());
  }
  return !otherSeen;
}

std::string_view LineEndRefusal(MapFormat format) {
  return format == MapFormat::Cc2
             ? "aborting: this CC2 map has LF line ends, CC2 lines end with CR"
             : "aborting: this CC3 map has CR line ends, CC3 lines end with LF";
}

Cause LineEndCause(MapFormat format) {
  return format == MapFormat::Cc2 ? Cause::Cc2MapWithLfLineEnds : Cause::Cc3MapWithCrLineEnds;
}

Cause SignatureCause(const ShortText& headerLine) {
  return View(headerLine).starts_with("\xEF\xBB\xBF") ? Cause::MapWithByteOrderMark
                                                        : Cause::MapWithoutSignature;
}

void WriteMapLine(TextFile& file, MapFormat format, std::string_view line) {
  char lineEnd[2];
  WriteText(file, line);
  WriteText(file, {lineEnd, PutMapLineEnd(format, lineEnd)});
}

void ExtractField(const ShortText& line, int16_t n, ShortText& field) {
  if (n < 1) return;
  int position = 0;
  std::string_view text;
  // A 16-bit count would wrap before reaching n = 32767 and never stop.
  for (int count = 1; count <= n; ++count) text = NextField(line, position);
  field.length = static_cast<uint8_t>(text.size());
  // Copied forward, so that `field` may be `line` itself.
  for (size_t i = 0; i < text.size(); ++i) field.chars[i] = text[i];
}

std::string_view NumberFieldByCharacters(std::string_view line, size_t& position,
                                         int16_t& value) {
  const size_t start = position;
  // Wrapping modulo 2^32 keeps the value modulo 65536.
  uint32_t number = 0;
  bool negative = false;
  for (; position < line.size(); ++position) {
    const char c = line[position];
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    if (digit < 10) {
      number = number * 10u + digit;
    } else if (IsFieldSeparator(c)) {
      break;
    } else if (c == '-') {
      negative = true;
    }
  }
  if (negative) number = 0u - number;
  value = static_cast<int16_t>(static_cast<uint16_t>(number));
  return line.substr(start, position - start);
}

size_t EndOfPlainFields(std::string_view line, int count) {
  if (line.empty() || IsFieldSeparator(line[0])) return std::string_view::npos;
  // The fields end at the count-th TAB, or at the end of a line that holds
  // just `count` fields. Up to there no LF may stand and no TAB right
  // after a TAB (which the first character is not).
  int tabs = 0;
  bool afterTab = false;
  size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    const uint64_t word = LoadWord(line.data() + at);
    const uint64_t tabMarks = MarksOf(word, kTab);
    const uint64_t spoiled =
        MarksOf(word, kLf) | (tabMarks & (tabMarks << 8 | (afterTab ? 0x80u : 0u)));
    const int found = CountMarked(tabMarks);
    if (tabs + found < count) {
      if (spoiled != 0) return std::string_view::npos;
      tabs += found;
      afterTab = (tabMarks >> 63) != 0;
      continue;
    }
    const uint64_t fromEnd = FromNthMark(tabMarks, count - tabs);
    // The marks up to and including the one of the TAB that ends the
    // fields.
    const uint64_t upToEnd = fromEnd ^ (fromEnd - 1);
    if ((spoiled & upToEnd) != 0) return std::string_view::npos;
    return at + static_cast<size_t>(FirstMarked(fromEnd));
  }
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == kLf || (c == kTab && afterTab)) return std::string_view::npos;
    afterTab = c == kTab;
    if (afterTab && ++tabs == count) return at;
  }
  return tabs == count - 1 && !afterTab ? line.size() : std::string_view::npos;
}

int16_t ParseLooseInt(std::string_view text) {
  uint16_t value = 0;
  bool negative = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    } else if (c == '-') {
      negative = true;
    }
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}
