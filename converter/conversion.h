// The conversion of one map text file into the CC2 layout, from the map
// file prompt to the finished "MAP-CC2".
#pragma once

#include <memory>

#include "converter/table.h"
#include "maptext/commandline.h"
#include "maptext/console.h"
#include "maptext/fields.h"
#include "maptext/linemarks.h"

// The CC2 code of every CC3 code translated so far, as text. The element
// lines repeat a few codes millions of times; a code is translated the
// first time it is met, which marks its table entry once and for all, and
// its text is then taken from here.
struct CodeTexts {
  TabbedNumber texts[kTableSlots] = {};  // all zero for a code not translated yet
};

// The longest converted element line: the key and field 18 share the 255
// characters of a line, the 16 codes take a TAB and at most 6 characters
// each, then a TAB before field 18, the line end, and room for the last
// code's text, which is copied as a whole word.
inline constexpr size_t kMaxConvertedLine =
    kMaxTextLength + 16 * 7 + 1 + 2 + sizeof TabbedNumber::chars;

// The codes of one element line that became wrecks, in the order of their
// fields.
struct LineWrecks {
  int count = 0;
  int16_t codes[16];
};

// Translates a CC3 code, as TranslateValue does: false when the table
// lacks it.
using TranslateCode = bool (*)(int16_t cc3Value, int16_t& cc2Value);

// The converted form of the element line `line` into `out` (room for
// kMaxConvertedLine characters): field 1, the 16 codes of fields 2 to 17
// translated with `translate` (each new code once, kept in `texts`), field
// 18, TABs between, CR. A code the table lacks is written as 84 and listed
// in `wrecks`. Gives the length.
size_t ConvertElementLine(const MarkedLine& line, TranslateCode translate, CodeTexts& texts,
                          char* out, LineWrecks& wrecks);

// The file that every conversion writes.
inline constexpr std::string_view kOutputName = "MAP-CC2";

// The codes written as wrecks: how many in all, and the first few distinct
// codes with their counts, in the order they were met.
struct WreckTally {
  static constexpr int kShown = 5;
  int total = 0;
  int shown = 0;
  int16_t codes[kShown] = {};
  int counts[kShown] = {};
  bool others = false;        // codes beyond the first few
  bool translatable = false;  // a code from 0 to 1000, which a table can hold
};

// One map's conversion, from the opening of the map to its result: its
// files, the texts of the codes it translated, the codes that became
// wrecks. Made for each map and forgotten with it, so that nothing of one
// map reaches the next; its files are let go with it however the map
// ended. Its files hold a megabyte each: it lives on the heap.
struct Conversion {
  TextFile map;
  TextFile output;       // the result
  ShortText result;      // the name of the result
  CodeTexts texts;       // of the codes translated so far
  WreckTally wrecks;
  bool emptyOnRefusal = true;     // a refused map leaves its output empty, as the dialogue does
  CodeCounts* counted = nullptr;  // a walk that only counts the codes, for a draft
  ~Conversion();
};

// Asks for the map file and writes its conversion to "MAP-CC2", with the
// console lines of the conversion. A map that the program refuses ends
// it with its console line; a failed file operation does not come back.
std::unique_ptr<Conversion> ConvertMapFile();

// Writes the conversion of the map `mapName` to `output`, with the console
// lines of the conversion from the one that names the output on, as
// ConvertMapFile does after its prompt. A map that is refused leaves the
// output empty with `emptyOnRefusal`, as the dialogue does, otherwise as
// it was.
std::unique_ptr<Conversion> ConvertMap(const FileName& mapName, const ShortText& output,
                                       bool emptyOnRefusal);

// Which CC3 codes `conversion` translated through the table, for its
// statistics; valid while `conversion` lives.
CodeTranslated CodesTranslatedBy(const Conversion& conversion);

// Adds the codes of the element lines of the map `mapName` to `counts`,
// reading the map as a conversion does and writing nothing. A map that
// the program refuses ends it as a conversion does.
void CountCodesOfMap(const FileName& mapName, CodeCounts& counts);

// Counts the codes of the element lines of each of `jobs` into `counts`,
// each map ending alone as in a run over many: a map is added only once it
// is read whole, and one that cannot be read is explained. Gives the
// status of the first map that was not read; `done` tells which were.
int CountCodesOfMaps(std::span<const MapJob> jobs, CodeCounts& counts, std::vector<bool>& done);

// After a completed conversion in which codes outside the table became
// wrecks: a warning on the error stream that sums them up, naming its
// result, with where the table ended when a line beginning with "#" ended
// it early.
void WarnOfWrecks(const Conversion& conversion);
