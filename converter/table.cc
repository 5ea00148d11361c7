// The translation table prompt, the loading and checking of the table and
// the lookups of the conversion.
#include "converter/table.h"

#include <string>
#include <vector>

#include "maptext/fields.h"
#include "maptext/lineinput.h"
#include "maptext/maplines.h"

namespace {

inline constexpr int kTableTextLength = 20;  // characters kept of a name or description

// One row of the translation table.
struct TranslationEntry {
  ShortText name;         // field 1, first 20 characters
  int16_t cc3Value = 0;   // field 2; always the entry's index
  int16_t cc2Value = 0;   // field 3, the code that replaces the CC3 code
  ShortText description;  // field 4, first 20 characters
};

struct TranslationTable {
  TranslationEntry entries[kTableSlots];
  int16_t firstIndex = 0;  // the lowest valid CC3 code
  int16_t lastIndex = -1;  // the last loaded entry
};

// Set by LoadTranslationTable, read by the lookups of the conversion run.
constinit TranslationTable translationTable{};
constinit TextFile tableFile{};  // open only while the table is loaded
constinit TableEnd tableEnd{};

ShortText TableText(const ShortText& field) {
  return Text(View(field).substr(0, kTableTextLength));
}

// The table file as it is read: its line ends, and the number of the line
// read last, for the explanations.
struct TableLines {
  TextFile& file;
  bool lfEnds = false;  // lines end with LF alone, saved so by most editors
  int number = 0;
  bool utf16 = false;   // its title looks saved as Unicode (UTF-16)
};

void ReadTableLine(TableLines& lines, ShortText& line) {
  ++lines.number;
  // A table without CR is read as if each LF were CR LF.
  if (lines.lfEnds) {
    ReadMapLine(lines.file, MapFormat::Cc3, line);
  } else {
    ReadTextLine(lines.file, line);
  }
}

// Whether the table file holds no CR before its end and at least one LF.
// The search reads ahead, over more than one block where the first CR
// stands late.
bool HoldsLfLineEndsOnly(TextFile& file) {
  // The CC2 layout ends lines with CR, and the test of its line ends is
  // the test wanted here.
  return !LineEndsFit(MapFormat::Cc2, ShortText{}, file);
}

bool HoldsDigit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// Whether the fields of `text` look separated by blanks: no TAB, and a
// digit somewhere after a blank, where the codes would stand ("tall grass
// 2 1 grass"); a comment holds no code.
bool SeparatedByBlanks(std::string_view text) {
  const size_t blank = text.find(kBlank);
  return text.find(kTab) == std::string_view::npos && blank != std::string_view::npos &&
         HoldsDigit(text.substr(blank));
}

// Whether the fields of `text` look separated as a spreadsheet saves CSV:
// no TAB, and a number right after the first ";" or "," ("grass;1;1;x").
bool SeparatedAsCsv(std::string_view text) {
  const size_t separator = text.find_first_of(";,");
  if (text.find(kTab) != std::string_view::npos || separator == std::string_view::npos) return false;
  const size_t next = text.find_first_not_of(" -", separator + 1);
  return next != std::string_view::npos && HoldsDigit(text.substr(next, 1));
}

// Whether `text` begins with a field in double quotes, as a spreadsheet
// saves text cells when told to quote them ("&", "grass").
bool QuotedCell(std::string_view text) {
  return text.size() >= 2 && text.front() == '"' && text.find('"', 1) != std::string_view::npos;
}

// The likely cause of the entry `line` holding the CC3 code `found` where
// `due` is due.
Cause SequenceCause(const ShortText& line, int16_t found, int16_t due) {
  if (line.length == 0) return Cause::SequenceEmptyLine;
  if (QuotedCell(View(line))) return Cause::TableQuoted;
  if (SeparatedAsCsv(View(line))) return Cause::SequenceCsv;
  if (SeparatedByBlanks(View(line))) return Cause::SequenceBlankSeparated;
  ShortText field;
  ExtractField(line, 2, field);
  if (!HoldsDigit(View(field))) return Cause::SequenceNoCode;
  return found > due ? Cause::SequenceGap : Cause::SequenceTwice;
}

// Fills slot `index` from the entry line just read; a CC3 code out of
// sequence ends the program.
void StoreEntry(int16_t index, const ShortText& line, const TableLines& lines) {
  TranslationEntry& entry = translationTable.entries[index];
  ShortText field;
  ExtractField(line, 1, field);
  entry.name = TableText(field);
  ExtractField(line, 2, field);
  entry.cc3Value = ParseLooseInt(field);
  if (entry.cc3Value != index) {
    WriteText(consoleOutput, "error in translation-table, value ");
    WriteInteger(consoleOutput, entry.cc3Value);
    WriteLineEnd(consoleOutput);
    WriteConsoleLine("wrong sequence of CC3-values - aborting.");
    const Cause cause = lines.utf16 ? Cause::SavedAsUtf16 : SequenceCause(line, entry.cc3Value, index);
    Explanation why{cause, NameOf(lines.file)};
    why.line = lines.number;
    why.codeFound = entry.cc3Value;
    why.codeDue = index;
    Refuse(why);
  }
  ExtractField(line, 3, field);
  entry.cc2Value = ParseLooseInt(field);
  if (entry.cc2Value == 0 && index != 0) {
    WriteText(consoleOutput, "warning: perhaps definition missing CC3-value ");
    WriteInteger(consoleOutput, entry.cc3Value);
    WriteLineEnd(consoleOutput);
  }
  ExtractField(line, 4, field);
  entry.description = TableText(field);
}

// Notes the end line `line` just read, and how many lines with text follow
// it in the file: a comment line beginning with "#" ends a table early. A
// table from the console input is followed by the answers, which stay.
void NoteTableEnd(TableLines& lines, const ShortText& line) {
  tableEnd.line = lines.number;
  tableEnd.text = line;
  if (ReadsConsoleInput(lines.file)) return;
  ShortText after;
  while (!AtEndOfText(lines.file)) {
    ReadTableLine(lines, after);
    if (after.length > 0) ++tableEnd.linesAfter;
  }
}

}  // namespace

void LoadTranslationTable(const FileName& name) {
  TextFile& file = tableFile;
  OpenTextForReading(file, name);
  TableLines lines{file};
  if (!ReadsConsoleInput(file)) {
    lines.lfEnds = HoldsLfLineEndsOnly(file);
    // The search read ahead: the table is read from its first byte.
    RewindText(file);
  }
  ShortText line;
  ReadTableLine(lines, line);
  lines.utf16 = LooksUtf16(View(line));
  WriteText(consoleOutput, "using ");
  WriteConsoleLine(View(line));
  translationTable.firstIndex = 0;
  int16_t next = 0;
  bool sectionStarted = false;
  // The title is never a marker line, so the search starts after it.
  bool quotedMarker = false;  // a line "&" in quotes, where a spreadsheet quoted every cell
  while (!AtEndOfText(file)) {
    ReadTableLine(lines, line);
    sectionStarted = IsSectionStartLine(line);
    if (sectionStarted) break;
    quotedMarker = quotedMarker || (QuotedCell(View(line)) && line.chars[1] == '&');
  }
  while (!AtEndOfText(file) && !IsEndLine(line)) {
    ReadTableLine(lines, line);
    // Entry lines past the last slot are read but not looked at.
    if (next < kTableSlots && !IsEndLine(line)) {
      StoreEntry(next, line, lines);
      ++next;
    } else if (!IsEndLine(line) && line.length > 0) {
      ++tableEnd.entriesPastLastSlot;
    }
  }
  translationTable.lastIndex = static_cast<int16_t>(next - 1);
  if (translationTable.lastIndex < translationTable.firstIndex) {
    WriteConsoleLine("error: no definitions in file - aborting");
    const Cause cause = lines.utf16       ? Cause::SavedAsUtf16
                        : sectionStarted ? Cause::TableWithoutEntries
                        : quotedMarker   ? Cause::TableQuoted
                                         : Cause::TableWithoutSectionStart;
    Refuse(ExplanationOfRefusal(file, cause, "the name of the translation table"));
  }
  if (IsEndLine(line)) NoteTableEnd(lines, line);
  CloseText(file);
}

const TableEnd& EndOfTable() { return tableEnd; }

int16_t LastTableCode() { return translationTable.lastIndex; }

void ForEachTableEntry(
    const std::function<void(int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description)>&
        visit) {
  for (int16_t code = translationTable.firstIndex; code <= translationTable.lastIndex; ++code) {
    const TranslationEntry& entry = translationTable.entries[code];
    visit(code, entry.name, entry.cc2Value, entry.description);
  }
}

bool TranslateValue(int16_t cc3Value, int16_t& cc2Value) {
  if (cc3Value < translationTable.firstIndex ||
      cc3Value > translationTable.lastIndex) {
    return false;
  }
  cc2Value = translationTable.entries[cc3Value].cc2Value;
  return true;
}

void ForEachTranslationThatChanged(
    const CodeTranslated& translated,
    const std::function<void(int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description)>&
        visit) {
  ForEachTableEntry([&](int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description) {
    if (cc2Code != code && translated(code)) visit(code, name, cc2Code, description);
  });
}

void PrintUsageStatistics(const CodeTranslated& translated, void (*writeLine)(std::string_view)) {
  ForEachTranslationThatChanged(
      translated, [writeLine](int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description) {
        // "Grass (5) - 12 Field": at most 20 + 8 + 6 + 1 + 20 characters.
        ShortText line = name;
        AppendPart(line, " (");
        AppendInteger(line, code);
        AppendPart(line, ") - ");
        AppendInteger(line, cc2Code);
        AppendChar(line, kBlank);
        AppendPart(line, View(description));
        writeLine(View(line));
      });
}

namespace {

// How often a code is met: "never", "once", "N times".
std::string TimesMet(uint32_t count) {
  if (count == 0) return "never";
  return count == 1 ? "once" : std::to_string(count) + " times";
}

}  // namespace

std::string DraftTitle(std::span<const std::string> maps) {
  constexpr size_t kLongest = 200;
  const auto more = [&maps](size_t shown) {
    return shown < maps.size() ? ", and " + std::to_string(maps.size() - shown) + " more" : std::string();
  };
  std::string title = "draft translation table for";
  for (size_t i = 0; i < maps.size(); ++i) {
    // Shown as the words show names: no line end or control of a name
    // can break the table's lines.
    std::string name = ShownName(maps[i]);
    const size_t taken = title.size() + (i == 0 ? 1 : 2) + more(i + 1).size();
    const size_t room = taken < kLongest ? kLongest - taken : 0;
    std::string_view head, tail;
    if (CutInItsMiddle(name, room, head, tail)) {
      // A first name too long for the line is cut in its middle.
      if (i > 0) return title + more(i);
      name = std::string(head) + std::string(kLeftOut) + std::string(tail);
    }
    title += (i == 0 ? " " : ", ") + name;
  }
  return title;
}

void WriteDraftTable(std::span<const std::string> maps, const CodeCounts& counts, const ShortText& output) {
  constexpr std::string_view kLineEnd = "\r\n";
  static TextFile draftFile;
  const bool toFile = output.length > 0;
  if (toFile) CreateTextForWriting(draftFile, output);
  const auto put = [toFile](std::string_view text) {
    if (toFile) {
      WriteText(draftFile, text);
    } else {
      WriteReport(text);
    }
  };
  int highest = 0;
  for (int code = 0; code < kTableSlots; ++code) {
    if (counts.counts[code] > 0) highest = code;
  }
  // Every code up to the highest met translated to itself, with how often
  // it is met.
  std::vector<std::string> numbers;
  std::vector<std::string> times;
  for (int code = 0; code <= highest; ++code) {
    numbers.push_back(std::to_string(code));
    times.push_back(TimesMet(counts.counts[code]));
  }
  std::vector<TableEntryText> entries;
  for (int code = 0; code <= highest; ++code) {
    entries.push_back({counts.counts[code] > 0 ? "in use" : "not used", numbers[code], times[code]});
  }
  put(TableFileText(DraftTitle(maps), entries));
  // Below the end line, where the loader reads nothing.
  bool heading = false;
  for (int bits = 0; bits < (1 << 16); ++bits) {
    const int16_t code = static_cast<int16_t>(static_cast<uint16_t>(bits));
    if (counts.counts[bits] == 0 || (code >= 0 && code < kTableSlots)) continue;
    if (!heading) {
      put("codes of the maps that no table can translate (a table holds 0 to 1000):");
      put(kLineEnd);
      heading = true;
    }
    const uint32_t count = counts.counts[bits];
    put(std::to_string(code) + "\t" + TimesMet(count));
    put(kLineEnd);
  }
  if (toFile) CloseText(draftFile);
}

CellVerdict JudgeTableCell(TableColumn column, std::string_view text) {
  if (text.find_first_of("\t\r\n") != std::string_view::npos) {
    return {true, "a TAB or a line end splits the entry: the fields after it move"};
  }
  if (column == TableColumn::Cc2Code) {
    int16_t value = 0;
    if (ReadWholeNumber(text, value) != WholeNumber::Read) {
      return {true, "the CC2 code is a whole number from -32768 to 32767"};
    }
    return {};
  }
  if (column == TableColumn::Name) {
    if (text.empty()) return {true, "an empty name shifts the fields: the CC3 code would be read as the name"};
    if (text.front() == '#') return {true, "a name that begins with \"#\" ends the table on its line"};
    if (text.front() == '&') return {true, "a name that begins with \"&\" is taken for the line that starts the entries"};
  }
  if (text.size() > static_cast<size_t>(kTableTextLength)) {
    return {false, "the table keeps the first " + std::to_string(kTableTextLength) + " characters: " +
                       std::string(text.substr(0, kTableTextLength))};
  }
  return {};
}

std::string TableFileText(std::string_view title, std::span<const TableEntryText> entries) {
  std::string text = std::string(title) + "\r\n&\r\n";
  for (size_t code = 0; code < entries.size(); ++code) {
    const TableEntryText& entry = entries[code];
    // The fields separated by TABs.
    text += std::string(entry.name) + "\t" + std::to_string(code) + "\t" + std::string(entry.cc2Code) + "\t" +
            std::string(entry.description) + "\r\n";
  }
  return text + "#\r\n";
}

void AskForTranslationTable() {
  WriteText(consoleOutput, "enter filename of translation table: ");
  LoadTranslationTable(ReadFileName(consoleInput, "the translation table"));
  WriteInteger(consoleOutput, translationTable.lastIndex + 1);
  WriteConsoleLine(" translation definitions found.");
  WriteLineEnd(consoleOutput);
}

void AskForStatistics(const CodeTranslated& translated) {
  WriteText(consoleOutput, "statistics (yes/no) ? ");
  ShortText answer;
  ReadTextLine(consoleInput, answer);
  if (answer.length == 0 || answer.chars[0] == 'n' || answer.chars[0] == 'N') {
    return;
  }
  PrintUsageStatistics(translated);
}
