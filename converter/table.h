// Tarsel's translation table, which maps every CC3 terrain element code
// onto a CC2 code: the table prompt, the loading and checking of the table
// file, and the lookups of the conversion.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "maptext/console.h"

inline constexpr int kTableSlots = 1001;   // CC3 codes 0 to 1000

// Whether a conversion translated the CC3 code `code` through the table.
using CodeTranslated = std::function<bool(int16_t code)>;

// Asks whether to show the usage statistics of a conversion that
// translated the codes `translated` tells, and shows them unless the
// answer begins with n or N or is empty. A failed read does not come back.
void AskForStatistics(const CodeTranslated& translated);

// Asks for the table file, loads it and shows how many definitions it
// holds. Comes back only with at least one entry, as LoadTranslationTable.
void AskForTranslationTable();

// Loads the table file `name` into the run's translation table and closes
// it; after loading it does not change. Comes back only with at
// least one entry; a bad table ends the program with its message, a failed
// file operation with the failure line.
void LoadTranslationTable(const FileName& name);

// Where the loaded table's entries ended: the number and text of its end
// line (0 when it ended with its file), how many lines with text follow
// that line in the file (none are counted for a table from the console),
// and how many entry lines with text came after the last slot, unread.
struct TableEnd {
  int line = 0;
  ShortText text;
  int linesAfter = 0;
  int entriesPastLastSlot = 0;
};
const TableEnd& EndOfTable();

// Calls `visit` with each entry of the loaded table in turn: its CC3 code,
// and its name, CC2 code and description as the loader keeps them.
void ForEachTableEntry(
    const std::function<void(int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description)>&
        visit);

// The highest CC3 code of the loaded table.
int16_t LastTableCode();

// The CC2 code for `cc3Value` into `cc2Value`; false when the code lies
// outside the table.
bool TranslateValue(int16_t cc3Value, int16_t& cc2Value);

// Calls `visit` with every entry that changed a code of a conversion that
// translated the codes `translated` tells, in table order.
void ForEachTranslationThatChanged(
    const CodeTranslated& translated,
    const std::function<void(int16_t code, const ShortText& name, int16_t cc2Code, const ShortText& description)>&
        visit);

// One line for every entry that changed a code of a conversion that
// translated the codes `translated` tells, in table order, each written
// by `writeLine` (WriteConsoleLine for the console).
void PrintUsageStatistics(const CodeTranslated& translated,
                          void (*writeLine)(std::string_view) = WriteConsoleLine);

// How often each code stands in the element lines of some maps, by its
// 16 bits.
struct CodeCounts {
  uint32_t counts[1 << 16] = {};
};

// Writes on standard output (or into the file `output`, when it is not
// empty, written aside and put in place) a translation table that covers the codes of
// `counts`, found in `maps`: a title naming them, a section-start line,
// one entry line for each CC3 code from 0 to the highest code found (at
// most 1000), each translated to itself, its name saying whether the maps
// use it and its description how often, then an end line; after it, where
// no table is read, the codes found that no table can hold. Every line
// ends with CR LF. A failed write does not come back.
void WriteDraftTable(std::span<const std::string> maps, const CodeCounts& counts, const ShortText& output);

// The fields of an entry line that a user edits, for a table made by hand.
enum class TableColumn : uint8_t { Cc2Code, Name, Description };

// What `text` in `column` of an entry would do when the table is loaded:
// `refused` when the table would load otherwise than the text shows (a
// CC2 code that is no whole number from -32768 to 32767, an empty name,
// which shifts the fields, a name that begins with "#", which ends the
// table, or with "&", a TAB, CR or LF in any field); otherwise `words` is
// empty, or says where the loader cuts a name or description.
struct CellVerdict {
  bool refused = false;
  std::string words;
};
CellVerdict JudgeTableCell(TableColumn column, std::string_view text);

// One entry of a table made by hand: the CC3 code is its place.
struct TableEntryText {
  std::string_view name;
  std::string_view cc2Code;
  std::string_view description;
};

// The text of a table file: the title line, a line "&", one entry line
// for each of `entries` (the codes 0, 1, 2, ... in turn) and a line "#",
// every line ended by CR LF, as the loader reads it.
std::string TableFileText(std::string_view title, std::span<const TableEntryText> entries);

// The title line of a draft for `maps`: "draft translation table for" and
// as many whole names as fit 200 characters, shown as the words show
// names, then "and N more"; a first name too long for it cut in its
// middle.
std::string DraftTitle(std::span<const std::string> maps);
