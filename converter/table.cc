// The translation table prompt, the loading and checking of the table and
// the lookups of the conversion.
#include "converter/table.h"

#include "maptext/lineinput.h"
#include "maptext/maplines.h"

namespace {

// Set by LoadTranslationTable, read by the lookups of the conversion run.
TranslationTable translationTable;
TextFile tableFile;  // open only while the table is loaded

ShortText TableText(const ShortText& field) {
  return Text(View(field).substr(0, kTableTextLength));
}

// Fills slot `index` from an entry line; a CC3 code out of sequence ends
// the program.
void StoreEntry(int16_t index, const ShortText& line) {
  TranslationEntry& entry = translationTable.entries[index];
  ShortText field;
  ExtractField(line, 1, field);
  entry.name = TableText(field);
  ExtractField(line, 2, field);
  entry.cc3Value = ParseLooseInt(field);
  entry.used = 0;
  if (entry.cc3Value != index) {
    WriteText(consoleOutput, "error in translation-table, value ");
    WriteInteger(consoleOutput, entry.cc3Value);
    WriteLineEnd(consoleOutput);
    WriteConsoleLine("wrong sequence of CC3-values - aborting.");
    EndRefused();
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

}  // namespace

void LoadTranslationTable(const FileName& name) {
  TextFile& file = tableFile;
  OpenTextForReading(file, name);
  ShortText line;
  ReadTextLine(file, line);
  WriteText(consoleOutput, "using ");
  WriteConsoleLine(View(line));
  translationTable.firstIndex = 0;
  int16_t next = 0;
  // The title is never a marker line, so the search starts after it.
  while (!AtEndOfText(file)) {
    ReadTextLine(file, line);
    if (IsSectionStartLine(line)) break;
  }
  while (!AtEndOfText(file) && !IsEndLine(line)) {
    ReadTextLine(file, line);
    // Entry lines past the last slot are read but not looked at.
    if (next < kTableSlots && !IsEndLine(line)) {
      StoreEntry(next, line);
      ++next;
    }
  }
  translationTable.lastIndex = static_cast<int16_t>(next - 1);
  if (translationTable.lastIndex < translationTable.firstIndex) {
    WriteConsoleLine("error: no definitions in file - aborting");
    EndRefused();
  }
  CloseText(file);
}

bool TranslateValue(int16_t cc3Value, int16_t& cc2Value) {
  if (cc3Value < translationTable.firstIndex ||
      cc3Value > translationTable.lastIndex) {
    return false;
  }
  TranslationEntry& entry = translationTable.entries[cc3Value];
  if (entry.cc2Value != entry.cc3Value) entry.used = 1;
  cc2Value = entry.cc2Value;
  return true;
}

void PrintUsageStatistics() {
  for (int index = translationTable.firstIndex;
       index <= translationTable.lastIndex; ++index) {
    const TranslationEntry& entry = translationTable.entries[index];
    if (entry.used <= 0) continue;
    WriteText(consoleOutput, View(entry.name));
    WriteText(consoleOutput, " (");
    WriteInteger(consoleOutput, entry.cc3Value);
    WriteText(consoleOutput, ") - ");
    WriteInteger(consoleOutput, entry.cc2Value);
    WriteChar(consoleOutput, kBlank);
    WriteConsoleLine(View(entry.description));
  }
}

void AskForTranslationTable() {
  WriteText(consoleOutput, "enter filename of translation table: ");
  LoadTranslationTable(ReadFileName(consoleInput));
  WriteInteger(consoleOutput, translationTable.lastIndex + 1);
  WriteConsoleLine(" translation definitions found.");
  WriteLineEnd(consoleOutput);
}
