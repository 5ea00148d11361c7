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

// The CC2 code written for a code that the table lacks: a wreck.
constexpr int16_t kWreckCode = 84;

const TabbedNumber kWreckText = TabbedNumberOf(kWreckCode);

// The text of `code` translated before, as the word its eight characters
// make in memory; zero, not even its TAB, for a code met the first time or
// lying outside the table.
inline uint64_t TextBefore(const CodeTexts& texts, int16_t code) {
  return static_cast<uint16_t>(code) < kTableSlots ? WordOf(texts.texts[code]) : 0;
}

// The text of the CC2 code that `translate` gives for `code`, which was not
// translated before, kept in `texts`; the wreck's text when the code lies
// outside the table.
const TabbedNumber* TranslateNewCode(int16_t code, TranslateCode translate, CodeTexts& texts) {
  int16_t cc2Value = 0;
  if (!translate(code, cc2Value)) return &kWreckText;
  texts.texts[code] = TabbedNumberOf(cc2Value);
  return &texts.texts[code];
}

// What a refusal of the map leaves of its result: empty, so that an
// earlier result is not taken for this one (a map or table named as the
// output stays as it was), as the dialogue does; or as it was, as a run of
// the command line does.
TextFile* RefusalEmpties(Conversion& conversion) {
  return conversion.emptyOnRefusal ? &conversion.output : nullptr;
}

// The header test of the map. Gives the input layout, or ends the program
// when the line has no signature or the map's line ends do not fit its
// layout.
MapFormat TestMapHeader(Conversion& conversion) {
  return TestHeaderOrRefuse(conversion.map, FormatOfSignature,
                            {"aborting: no CC3-header: ", "valid CC3-header found",
                             "valid CC2-header found", ""},
                            RefusalEmpties(conversion));
}

// Writes `line` to the output, as the conversion does, unless the walk
// only counts the codes of the element lines, for a draft of the table.
void PutLine(Conversion& conversion, std::string_view line) {
  if (conversion.counted == nullptr) WriteMapLine(conversion.output, MapFormat::Cc2, line);
}

// Reads the header line again from the first byte and writes it with the
// CC2 signature.
void RewriteHeader(Conversion& conversion, MapFormat format) {
  TextFile& mapFile = conversion.map;
  RewindText(mapFile);
  ShortText headerLine;
  ReadMapLine(mapFile, format, headerLine);
  // A header line read again from the console input can be shorter.
  while (headerLine.length < 2) AppendChar(headerLine, kBlank);
  headerLine.chars[0] = kCc2Signature[0];
  headerLine.chars[1] = kCc2Signature[1];
  PutLine(conversion, View(headerLine));
  WriteConsoleLine(" ... and written");
}

// Prologue lines 2 to 4 are copied, lines 2 and 3 also shown; the three
// CC3-only lines are dropped.
void CopyPrologue(Conversion& conversion, MapFormat format) {
  TextFile& mapFile = conversion.map;
  ShortText line;
  if (format == MapFormat::Cc3) ReadMapLine(mapFile, format, line);
  for (int copy = 0; copy < 2; ++copy) {
    ReadMapLine(mapFile, format, line);
    PutLine(conversion, View(line));
    WriteConsoleLine(View(line));
  }
  if (format == MapFormat::Cc3) {
    ReadMapLine(mapFile, format, line);
    ReadMapLine(mapFile, format, line);
  }
  ReadMapLine(mapFile, format, line);
  PutLine(conversion, View(line));
}

// Drops the free lines up to the section-start line and writes that line,
// one "&" on the console for every line read. An input that runs out before
// it is refused.
void FindSectionStart(Conversion& conversion, MapFormat format, ShortText& line) {
  TextFile& mapFile = conversion.map;
  do {
    WriteChar(consoleOutput, '&');
    ReadMapLine(mapFile, format, line);
    if (!IsSectionStartLine(line) && AtEndOfText(mapFile)) {
      WriteLineEnd(consoleOutput);
      WriteConsoleLine("aborting: end of input file reached, no \"&\"-line found");
      RefuseMap(mapFile, Cause::MapWithoutSectionStart, RefusalEmpties(conversion));
    }
  } while (!IsSectionStartLine(line));
  PutLine(conversion, View(line));
}

void NoteWreck(WreckTally& wreckTally, int16_t code) {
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

// A console line for each code of a converted line that became a wreck,
// and the codes noted. Rare, so kept out of the way of the lines.
[[gnu::noinline]] void ReportWrecks(Conversion& conversion, const LineWrecks& wrecks) {
  for (int i = 0; i < wrecks.count; ++i) {
    WriteText(consoleOutput, "invalid input data: ");
    WriteInteger(consoleOutput, wrecks.codes[i]);
    WriteText(consoleOutput, " translated to ");
    WriteInteger(consoleOutput, kWreckCode);
    WriteConsoleLine(" = wreck");
    NoteWreck(conversion.wrecks, wrecks.codes[i]);
  }
}

// Counts the 16 codes of the element line `line` in `counts`.
void CountElementCodes(const MarkedLine& line, CodeCounts& counts) {
  ElementCodes element;
  TakeElementCodes(line, element);
  for (const int16_t code : element.codes) ++counts.counts[static_cast<uint16_t>(code)];
}

// Writes the converted form of the element line `line` to "MAP-CC2", and
// a console line for every code that became a wreck; or counts its codes.
void WriteConvertedLine(Conversion& conversion, const MarkedLine& line) {
  if (conversion.counted != nullptr) {
    CountElementCodes(line, *conversion.counted);
    return;
  }
  // The converted line is built where it is written out from.
  TextFile& outputFile = conversion.output;
  char spare[kMaxConvertedLine];
  char* const room = LendOutputRoom(outputFile, spare, kMaxConvertedLine);
  LineWrecks wrecks;
  CommitOutputRoom(outputFile, room,
                   ConvertElementLine(line, TranslateValue, conversion.texts, room, wrecks));
  if (wrecks.count > 0) [[unlikely]] ReportWrecks(conversion, wrecks);
}

// Converts the element lines up to the end line or the end of the text;
// `line` is the first candidate and ends as the line that stopped the
// loop.
void ConvertElementLines(Conversion& conversion, MapFormat format, ShortText& line) {
  TextFile& mapFile = conversion.map;
  StartLineProgress("processing line ");
  MarkedLine current(View(line));
  while (!AtEndOfText(mapFile) && !IsEndLine(current.text)) {
    CountLine();
    WriteConvertedLine(conversion, current);
    ReadMarkedMapLine(mapFile, format, line, current);
  }
  // The line that brought the text to its end is the last element line,
  // unless it is the end line or what follows a final line end.
  if (!IsEndLine(current.text) && !current.text.empty()) {
    CountLine();
    WriteConvertedLine(conversion, current);
  }
  if (current.text.data() != line.chars) line = Text(current.text);
  WriteLineEnd(consoleOutput);
}

// The end line and the trailing lines, or "#" when the input has no end
// line.
void CopyTail(Conversion& conversion, MapFormat format, ShortText& line) {
  TextFile& mapFile = conversion.map;
  TextFile& outputFile = conversion.output;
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

size_t ConvertElementLine(const MarkedLine& line, TranslateCode translate, CodeTexts& texts,
                          char* out, LineWrecks& wrecks) {
  ElementCodes element;
  TakeElementCodes(line, element);
  char* const start = out;
  CopyText(out, element.key);
  out += element.key.size();
  // Laid out in full by GCC; clang cannot, for the call of a new code.
#if !defined(__clang__)
#pragma GCC unroll 16
#endif
  for (const int16_t code : element.codes) {
    uint64_t text = TextBefore(texts, code);
    // A wreck is never kept among the texts: only a code met anew can be one.
    if (text == 0) [[unlikely]] {
      const TabbedNumber* translated = TranslateNewCode(code, translate, texts);
      if (translated == &kWreckText) wrecks.codes[wrecks.count++] = code;
      text = WordOf(*translated);
    }
    out = PutTabbedNumber(out, text);
  }
  *out++ = kTab;
  CopyText(out, element.firstElevation);
  out += element.firstElevation.size();
  out += PutMapLineEnd(MapFormat::Cc2, out);
  return static_cast<size_t>(out - start);
}

void WarnOfWrecks(const Conversion& conversion) {
  const WreckTally& wreckTally = conversion.wrecks;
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
  Explanation why{cause, View(conversion.result)};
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

// Walks the map `mapName` as the conversion does: into its output, or, for
// a walk that counts, only counting the codes of its element lines.
void WalkMap(Conversion& conversion, const FileName& mapName) {
  OpenTextForReading(conversion.map, mapName);
  if (conversion.counted == nullptr) CreateTextForWriting(conversion.output, conversion.result);
  const MapFormat format = TestMapHeader(conversion);
  RewriteHeader(conversion, format);
  CopyPrologue(conversion, format);
  ShortText line;
  FindSectionStart(conversion, format, line);
  ReadMapLine(conversion.map, format, line);
  ConvertElementLines(conversion, format, line);
  if (conversion.counted == nullptr) CopyTail(conversion, format, line);
  CloseText(conversion.map);
  CloseText(conversion.output);
}

}  // namespace

Conversion::~Conversion() {
  LetGoOfText(map);
  LetGoOfText(output);
}

std::unique_ptr<Conversion> ConvertMapFile() {
  WriteConsoleLine("now the CC3/CC4/CC5 *****.txt file can be converted to CC2-format,");
  WriteConsoleLine("it must reside in the same folder as this program.");
  WriteText(consoleOutput, "enter file name: ");
  const FileName mapName = ReadFileName(consoleInput, "the map");
  return ConvertMap(mapName, Text(kOutputName), true);
}

std::unique_ptr<Conversion> ConvertMap(const FileName& mapName, const ShortText& output,
                                       bool emptyOnRefusal) {
  // Default-initialised: the buffers of its files need no clearing.
  std::unique_ptr<Conversion> conversion(new Conversion);
  conversion->result = output;
  conversion->emptyOnRefusal = emptyOnRefusal;
  WriteText(consoleOutput, "resulting output will be written into file ");
  WriteConsoleLine(View(output));
  WalkMap(*conversion, mapName);
  return conversion;
}

CodeTranslated CodesTranslatedBy(const Conversion& conversion) {
  return [&conversion](int16_t code) { return TextBefore(conversion.texts, code) != 0; };
}

int CountCodesOfMaps(std::span<const MapJob> jobs, CodeCounts& counts, std::vector<bool>& done) {
  // Each map is counted on its own and added once it is read whole, so
  // that a map that fails half-way adds nothing.
  static CodeCounts mapCounts;
  return RunEachMapAlone(
      jobs,
      [&counts](const MapJob& job) {
        mapCounts = {};
        CountCodesOfMap(job.map, mapCounts);
        for (size_t code = 0; code < std::size(counts.counts); ++code) counts.counts[code] += mapCounts.counts[code];
      },
      done);
}

void CountCodesOfMap(const FileName& mapName, CodeCounts& counts) {
  std::unique_ptr<Conversion> conversion(new Conversion);
  conversion->counted = &counts;
  WalkMap(*conversion, mapName);
}
