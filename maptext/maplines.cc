// The map text format on files: the header test and the layout it names,
// the test of a map's line ends, and the reading and writing of map lines.
// The fields of an element line are taken apart in elementline.cc.
#include "maptext/maplines.h"

#include <cstring>

#include "maptext/console.h"
#include "maptext/lineinput.h"

namespace {

// The character that ends a line of `format` on reading, and the other of
// CR and LF, which a line drops wherever it stands.
char LineEndOf(MapFormat format) { return format == MapFormat::Cc2 ? kCr : kLf; }
char DroppedOf(MapFormat format) { return format == MapFormat::Cc2 ? kLf : kCr; }

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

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
  if (signature == kCc3Signature) return MapFormat::Cc3;
  if (signature == kCc2Signature) return MapFormat::Cc2;
  return std::nullopt;
}

std::optional<MapFormat> DetectMapFormat(const ShortText& headerLine) {
  const std::optional<MapFormat> format = FormatOfSignature(headerLine);
  if (format == MapFormat::Cc2 && headerLine.length > 2 && headerLine.chars[2] == kLf) {
    return MapFormat::OldEditorCc2;
  }
  return format;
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

namespace {

// Makes `line` the next line of `pending`, the characters `file` has read
// ahead, in place on its block's marks, and consumes it, where
// ReadMarkedMapLine can give it so; otherwise false, with nothing consumed.
inline bool TakeLineInPlace(TextFile& file, const MarkedText& pending, MapFormat format, MarkedLine& line) {
  const size_t start = pending.start;
  const size_t stop = start + pending.text.size();
  if (stop == start) return false;
  const BlockMarks& marks = *pending.marks;
  const uint64_t* lineEnds = format == MapFormat::Cc2 ? marks.carriageReturns : marks.lineFeeds;
  const uint64_t* dropped = format == MapFormat::Cc2 ? marks.lineFeeds : marks.carriageReturns;
  // Past 255 characters and two dropped ones the line is cut: copied.
  const size_t limit = stop - start > kMaxTextLength + 3 ? start + kMaxTextLength + 3 : stop;
  // The first line end or dropped character; a dropped one is dropped in
  // place only right at the line's start or right before its end.
  size_t first = start;
  size_t last = NextMarkedOfEither(lineEnds, dropped, first, limit);
  if (last < limit && IsMarked(dropped, last) && last == first) {
    first = last + 1;
    last = NextMarkedOfEither(lineEnds, dropped, first, limit);
  }
  size_t end = last;
  if (last < limit && IsMarked(dropped, last)) end = last + 1 < limit && IsMarked(lineEnds, last + 1) ? last + 1 : limit;
  // A character must stay read ahead after the line end, so that
  // AtEndOfText does not read more and overwrite the line.
  if (end < limit && end + 1 < stop && last - first <= static_cast<size_t>(kMaxTextLength)) {
    line.TakeFromBlock({pending.text.data() + (first - start), last - first}, marks, first);
    ConsumeText(file, end + 1 - start);
    return true;
  }
  return false;
}

// ReadMarkedMapLine where the buffer must be refilled or the line copied:
// apart, so that the quick way saves and guards nothing on the stack.
[[gnu::noinline]] void ReadMarkedMapLineAnyWay(TextFile& file, MapFormat format, ShortText& copy,
                                               MarkedLine& line) {
  if (TakeLineInPlace(file, PendingMarkedText(file), format, line)) return;
  ReadMapLine(file, format, copy);
  line.MarkAlone(View(copy));
}

}  // namespace

void ReadMarkedMapLine(TextFile& file, MapFormat format, ShortText& copy, MarkedLine& line) {
  if (ReadsOwnBuffer(file) && TakeLineInPlace(file, PendingIn(file), format, line)) [[likely]] return;
  ReadMarkedMapLineAnyWay(file, format, copy, line);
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

std::optional<Cause> UnfitLineEnds(MapFormat format, const ShortText& headerLine,
                                         TextFile& file) {
  if (LineEndsFit(format, headerLine, file)) return std::nullopt;
  WriteLineEnd(consoleOutput);
  if (format == MapFormat::Cc2) {
    WriteConsoleLine("aborting: this CC2 map has LF line ends, CC2 lines end with CR");
    return Cause::Cc2MapWithLfLineEnds;
  }
  WriteConsoleLine("aborting: this CC3 map has CR line ends, CC3 lines end with LF");
  return Cause::Cc3MapWithCrLineEnds;
}

Cause SignatureCause(const ShortText& headerLine) {
  if (LooksUtf16(View(headerLine))) return Cause::SavedAsUtf16;
  return View(headerLine).starts_with("\xEF\xBB\xBF") ? Cause::MapWithByteOrderMark
                                                        : Cause::MapWithoutSignature;
}

void WriteMapLine(TextFile& file, MapFormat format, std::string_view line) {
  char lineEnd[2];
  WriteText(file, line);
  WriteText(file, {lineEnd, PutMapLineEnd(format, lineEnd)});
}

void RefuseMap(TextFile& map, Cause cause, TextFile* output) {
  const Explanation why = ExplanationOfRefusal(map, cause, "the name of the map");
  CloseText(map);
  if (output != nullptr) AbandonText(*output);
  Refuse(why);
}

MapFormat TestHeaderOrRefuse(TextFile& map, std::optional<MapFormat> (*detect)(const ShortText&),
                             const HeaderWords& words, TextFile* output) {
  const HeaderTest header = TestHeader(map, detect, words);
  if (header.refusal) RefuseMap(map, *header.refusal, output);
  return header.format;
}

HeaderTest TestHeader(TextFile& map, std::optional<MapFormat> (*detect)(const ShortText&),
                      const HeaderWords& words) {
  ShortText headerLine;
  ReadFirstLine(map, headerLine);
  const std::optional<MapFormat> format = detect(headerLine);
  if (!format) {
    WriteText(consoleOutput, words.noSignature);
    WriteConsoleLine(View(headerLine));
    return {MapFormat::Cc2, SignatureCause(headerLine)};
  }
  switch (*format) {
    case MapFormat::Cc3: WriteText(consoleOutput, words.cc3); break;
    case MapFormat::Cc2: WriteText(consoleOutput, words.cc2); break;
    case MapFormat::OldEditorCc2: WriteText(consoleOutput, words.oldEditorCc2); break;
  }
  return {*format, UnfitLineEnds(*format, headerLine, map)};
}
