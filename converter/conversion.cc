// Tarsel's conversion run: the header test and rewrite, the prologue, the
// section-start search, the element lines and the tail.
#include "converter/conversion.h"

#include <cstring>

#include "converter/table.h"
#include "maptext/elementline.h"
#include "maptext/fields.h"
#include "maptext/lineinput.h"
#include "maptext/maplines.h"

namespace {

TextFile mapFile;
TextFile outputFile;  // "MAP-CC2"

// The CC2 code written for a code that the table lacks: a wreck.
constexpr int16_t kWreckCode = 84;

// The text of a translated code: TAB, its digits, and in the last byte
// how many characters count.
CodeText TextOfCode(int16_t cc2Value) {
  CodeText text{};
  char digits[kMaxIntegerText];
  const int length = FormatInteger(cc2Value, digits);  // at most 6 for 16 bits
  text.chars[0] = kTab;
  std::memcpy(text.chars + 1, digits, static_cast<size_t>(length));
  text.chars[7] = static_cast<char>(1 + length);
  return text;
}

const CodeText kWreckText = TextOfCode(kWreckCode);

// The texts of the run's translations, made once for each CC3 code.
CodeTexts runTexts;

// The text of `code` translated before; nothing for a code met the first
// time or lying outside the table.
inline const CodeText* TranslatedBefore(const CodeTexts& texts, int16_t code) {
  const bool seenBefore =
      static_cast<uint16_t>(code) < kTableSlots && texts.texts[code].chars[0] != 0;
  return seenBefore ? &texts.texts[code] : nullptr;
}

// The text of the CC2 code that `translate` gives for `code`, which was not
// translated before, kept in `texts`; the wreck's text when the code lies
// outside the table.
const CodeText* TranslateNewCode(int16_t code, TranslateCode translate, CodeTexts& texts) {
  int16_t cc2Value = 0;
  if (!translate(code, cc2Value)) return &kWreckText;
  texts.texts[code] = TextOfCode(cc2Value);
  return &texts.texts[code];
}

// Whether a refused map leaves its output empty, as the dialogue does,
// or as it was, as a run of the command line does.
bool emptyRefusedOutput = true;

// What a refusal of the map leaves of "MAP-CC2": empty, so that an earlier
// result is not taken for this one (a map or table named as the output
// stays as it was), or as it was.
TextFile* RefusalEmpties() { return emptyRefusedOutput ? &outputFile : nullptr; }

// The header test of the map. Gives the input layout, or ends the program
// when the line has no signature or the map's line ends do not fit its
// layout.
MapFormat TestMapHeader() {
  return TestHeaderOrRefuse(mapFile, FormatOfSignature,
                            {"aborting: no CC3-header: ", "valid CC3-header found",
                             "valid CC2-header found", ""},
                            RefusalEmpties());
}

// A walk over a map writes its conversion into "MAP-CC2", or only counts
// the codes of its element lines, for a draft of the table.
CodeCounts* countedCodes = nullptr;  // set for a walk that counts

// Writes `line` to the output, as the conversion does, unless the walk
// only counts.
void PutLine(std::string_view line) {
  if (countedCodes == nullptr) WriteMapLine(outputFile, MapFormat::Cc2, line);
}

// Reads the header line again from the first byte and writes it with the
// CC2 signature.
void RewriteHeader(MapFormat format) {
  RewindText(mapFile);
  ShortText headerLine;
  ReadMapLine(mapFile, format, headerLine);
  // A header line read again from the console input can be shorter.
  while (headerLine.length < 2) AppendChar(headerLine, kBlank);
  headerLine.chars[0] = kCc2Signature[0];
  headerLine.chars[1] = kCc2Signature[1];
  PutLine(View(headerLine));
  WriteConsoleLine(" ... and written");
}

// Prologue lines 2 to 4 are copied, lines 2 and 3 also shown; the three
// CC3-only lines are dropped.
void CopyPrologue(MapFormat format) {
  ShortText line;
  if (format == MapFormat::Cc3) ReadMapLine(mapFile, format, line);
  for (int copy = 0; copy < 2; ++copy) {
    ReadMapLine(mapFile, format, line);
    PutLine(View(line));
    WriteConsoleLine(View(line));
  }
  if (format == MapFormat::Cc3) {
    ReadMapLine(mapFile, format, line);
    ReadMapLine(mapFile, format, line);
  }
  ReadMapLine(mapFile, format, line);
  PutLine(View(line));
}

// Drops the free lines up to the section-start line and writes that line,
// one "&" on the console for every line read. An input that runs out before
// it is refused.
void FindSectionStart(MapFormat format, ShortText& line) {
  do {
    WriteChar(consoleOutput, '&');
    ReadMapLine(mapFile, format, line);
    if (!IsSectionStartLine(line) && AtEndOfText(mapFile)) {
      WriteLineEnd(consoleOutput);
      WriteConsoleLine("aborting: end of input file reached, no \"&\"-line found");
      RefuseMap(mapFile, Cause::MapWithoutSectionStart, RefusalEmpties());
    }
  } while (!IsSectionStartLine(line));
  PutLine(View(line));
}

// The codes written as wrecks: how many in all, and the first few distinct
// codes with their counts, in the order they were met.
struct WreckTally {
  static constexpr int kShown = 5;
  int total = 0;
  int shown = 0;
  int16_t codes[kShown] = {};
  int counts[kShown] = {};
  bool others = false;  // codes beyond the first few
  bool translatable = false;  // a code from 0 to 1000, which a table can hold
  ShortText result;           // the name of the result they were written into
};
WreckTally wreckTally;

void NoteWreck(int16_t code) {
  ++wreckTally.total;
  if (code >= 0 && code < kTableSlots) wreckTally.translatable = true;
  for (int i = 0; i < wreckTally.shown; ++i) {
    if (wreckTally.codes[i] == code) {
      ++wreckTally.counts[i];
      return;
    }
  }
  if (wreckTally.shown == WreckTally::kShown) {
    wreckTally.others = true;
    return;
  }
  wreckTally.codes[wreckTally.shown] = code;
  wreckTally.counts[wreckTally.shown++] = 1;
}

// Counts the 16 codes of the element line `line` in `counts`.
void CountElementCodes(std::string_view line, CodeCounts& counts) {
  ElementCodes element;
  TakeElementCodes(line, element);
  for (const int16_t code : element.codes) ++counts.counts[static_cast<uint16_t>(code)];
}

// Writes the converted form of the element line `line` to "MAP-CC2", and
// a console line for every code that became a wreck; or counts its codes.
void WriteConvertedLine(std::string_view line) {
  if (countedCodes != nullptr) {
    CountElementCodes(line, *countedCodes);
    return;
  }
  // The converted line is built where it is written out from.
  char spare[kMaxConvertedLine];
  char* const room = LendOutputRoom(outputFile, spare, kMaxConvertedLine);
  LineWrecks wrecks;
  CommitOutputRoom(outputFile, room, ConvertElementLine(line, TranslateValue, runTexts, room, wrecks));
  for (int i = 0; i < wrecks.count; ++i) {
    WriteText(consoleOutput, "invalid input data: ");
    WriteInteger(consoleOutput, wrecks.codes[i]);
    WriteText(consoleOutput, " translated to ");
    WriteInteger(consoleOutput, kWreckCode);
    WriteConsoleLine(" = wreck");
    NoteWreck(wrecks.codes[i]);
  }
}

// Converts the element lines up to the end line or the end of the text;
// `line` is the first candidate and ends as the line that stopped the
// loop.
void ConvertElementLines(MapFormat format, ShortText& line) {
  StartLineProgress("processing line ");
  std::string_view current = View(line);
  while (!AtEndOfText(mapFile) && !IsEndLine(current)) {
    CountLine();
    WriteConvertedLine(current);
    current = ReadMapLineView(mapFile, format, line);
  }
  // The line that brought the text to its end is the last element line,
  // unless it is the end line or what follows a final line end.
  if (!IsEndLine(current) && !current.empty()) {
    CountLine();
    WriteConvertedLine(current);
  }
  if (current.data() != line.chars) line = Text(current);
  WriteLineEnd(consoleOutput);
}

// The end line and the trailing lines, or "#" when the input has no end
// line.
void CopyTail(MapFormat format, ShortText& line) {
  if (!IsEndLine(line)) {
    WriteConsoleLine("unexpected end of input file");
    WriteMapLine(outputFile, MapFormat::Cc2, "#");
    return;
  }
  WriteMapLine(outputFile, MapFormat::Cc2, line);
  if (AtEndOfText(mapFile)) return;
  ReadMapLine(mapFile, format, line);
  // An empty first trailing line drops the whole tail.
  if (line.length == 0) return;
  WriteMapLine(outputFile, MapFormat::Cc2, line);
  WriteConsoleLine("additional datas behind first \"#\" found, will be written without change");
  while (!AtEndOfText(mapFile)) {
    ReadMapLine(mapFile, format, line);
    WriteMapLine(outputFile, MapFormat::Cc2, line);
  }
  WriteText(consoleOutput, "end of input file...");
}

}  // namespace

size_t ConvertElementLine(std::string_view line, TranslateCode translate, CodeTexts& texts,
                          char* out, LineWrecks& wrecks) {
  ElementCodes element;
  TakeElementCodes(line, element);
  char* const start = out;
  if (!element.key.empty()) std::memcpy(out, element.key.data(), element.key.size());
  out += element.key.size();
  for (const int16_t code : element.codes) {
    const CodeText* translated = TranslatedBefore(texts, code);
    if (translated == nullptr) translated = TranslateNewCode(code, translate, texts);
    if (translated == &kWreckText) wrecks.codes[wrecks.count++] = code;
    // The text is copied as one word; only its own characters count.
    std::memcpy(out, translated->chars, sizeof translated->chars);
    out += translated->chars[7];
  }
  *out++ = kTab;
  if (!element.firstElevation.empty()) {
    std::memcpy(out, element.firstElevation.data(), element.firstElevation.size());
  }
  out += element.firstElevation.size();
  out += PutMapLineEnd(MapFormat::Cc2, out);
  return static_cast<size_t>(out - start);
}

void WarnOfWrecks() {
  if (wreckTally.total == 0) return;
  // The first few codes with their counts: "code 5 (40 times), code 1200 (once)".
  ShortText list;
  for (int i = 0; i < wreckTally.shown; ++i) {
    if (i > 0) AppendPart(list, ", ");
    AppendPart(list, "code ");
    AppendInteger(list, wreckTally.codes[i]);
    if (wreckTally.counts[i] == 1) {
      AppendPart(list, " (once)");
    } else {
      AppendPart(list, " (");
      AppendInteger(list, wreckTally.counts[i]);
      AppendPart(list, " times)");
    }
  }
  if (wreckTally.others) AppendPart(list, ", and others");
  const TableEnd& end = EndOfTable();
  // Codes that no table can hold are not missing from this one.
  Cause cause = end.linesAfter > 0 ? Cause::CodesBecameWrecksAfterEarlyEnd : Cause::CodesBecameWrecks;
  if (!wreckTally.translatable) {
    cause = end.entriesPastLastSlot > 0 ? Cause::CodesBecameWrecksPastLastSlot
                                        : Cause::CodesBecameWrecksUntranslatable;
  }
  Explanation why{cause, View(wreckTally.result)};
  why.count = wreckTally.total;
  why.lastCode = LastTableCode();
  why.detail = View(list);
  why.line = end.line;
  why.lineText = View(end.text);
  why.linesAfter = end.linesAfter;
  why.entriesPastLastSlot = end.entriesPastLastSlot;
  Warn(why);
}

namespace {

// Walks the map `mapName` as the conversion does: into `output`, or, with
// `countedCodes` set, only counting the codes of its element lines.
void WalkMap(const FileName& mapName, const ShortText& output) {
  OpenTextForReading(mapFile, mapName);
  if (countedCodes == nullptr) CreateTextForWriting(outputFile, output);
  const MapFormat format = TestMapHeader();
  RewriteHeader(format);
  CopyPrologue(format);
  ShortText line;
  FindSectionStart(format, line);
  ReadMapLine(mapFile, format, line);
  ConvertElementLines(format, line);
  if (countedCodes == nullptr) CopyTail(format, line);
  CloseText(mapFile);
  CloseText(outputFile);
}

}  // namespace

void ConvertMapFile() {
  WriteConsoleLine("now the CC3/CC4/CC5 *****.txt file can be converted to CC2-format,");
  WriteConsoleLine("it must reside in the same folder as this program.");
  WriteText(consoleOutput, "enter file name: ");
  const FileName mapName = ReadFileName(consoleInput, "the map");
  ConvertMap(mapName, Text(kOutputName), true);
}

void ConvertMap(const FileName& mapName, const ShortText& output, bool emptyOnRefusal) {
  emptyRefusedOutput = emptyOnRefusal;
  runTexts = {};
  wreckTally = {};
  wreckTally.result = output;
  WriteText(consoleOutput, "resulting output will be written into file ");
  WriteConsoleLine(View(output));
  WalkMap(mapName, output);
}

int WrecksWritten() { return wreckTally.total; }

void CountCodesOfMap(const FileName& mapName, CodeCounts& counts) {
  countedCodes = &counts;
  WalkMap(mapName, {});
  countedCodes = nullptr;
}
