// Tarsel's end-to-end fixtures: running the program, the table and maps
// of both layouts, the console dialogue around them, and the names under
// which the map can be MAP-CC2 itself. Shared by Tarsel's tests and the
// interrupt tests.
#pragma once

#include <string>

#include "tests/program_run.h"

namespace tarsel {

// ---------------------------------------------------------------------------
// Running the program.

inline RunResult RunTarsel(const Files& files, const std::string& input,
                           const Prepare& prepare = {},
                           const std::string& interruptAfter = {}) {
  ProgramRun run;
  run.program = TARSEL_PATH;
  run.files = files;
  run.input = input;
  run.prepare = prepare;
  run.interruptAfter = interruptAfter;
  return Run(run);
}

inline Files With(Files files, const std::string& name, const std::string& content) {
  files[name] = content;
  return files;
}

// Every CR LF of `text` replaced by `lineEnd`, as a user types it.
inline std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      result += lineEnd;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Fixtures: a table of four entries, maps of both layouts, and the console
// dialogue around them.

// 0 -> 5, 1 -> 12, 2 -> 2 (unchanged, never in the statistics), 3 -> -7.
inline const std::string kTable =
    "Test table\r\n"
    "made for the tests\r\n"
    "&entries\r\n"
    "none\t0\t5\tempty\r\n"
    "grass\t1\t12\tfield\r\n"
    "road\t2\t2\tsame\r\n"
    "wood\t3\t-7\tforest\r\n"
    "#\r\n";

inline const std::string kIntroduction =
    "Tarsel - a CloseCombat map.txt-file converter by Zobrel\r\n"
    "Tarsel 1.0\r\n"
    "be carefull - no I/O-checking is done\r\n"
    "the input file must reside in the same folder as the program\r\n"
    "input format will be:  CC3\r\n"
    "output format will be: CC2\r\n"
    "this little program will convert a CC-map.txt file to CC2-format\r\n"
    "but not the graphics (use one of Quellans Fabrisk tools),\r\n"
    "only the terrain-elements and -elevation definitions are handled.\r\n"
    "\r\n"
    "for correct translation it uses an external translation table,\r\n"
    "enter filename of translation table: ";

inline const std::string kTableLoaded =
    "using Test table\r\n"
    "4 translation definitions found.\r\n"
    "\r\n";

inline const std::string kMapQuestion =
    "now the CC3/CC4/CC5 *****.txt file can be converted to CC2-format,\r\n"
    "it must reside in the same folder as this program.\r\n"
    "enter file name: ";

inline const std::string kMapPrompt =
    kMapQuestion + "resulting output will be written into file MAP-CC2\r\n";

inline const std::string kClosing =
    "job done, result in MAP-CC2\r\n"
    "dont forget to control the elevation values,\r\n"
    "shrinking the map can be done with Kestrow.exe\r\n"
    "statistics (yes/no) ? ";

// Everything the console shows before the header test.
inline const std::string kBeforeHeader = kIntroduction + kTableLoaded + kMapPrompt;

inline const std::string kCc3Prologue =
    "10 test map\r\n"
    "cc3 only one\r\n"
    "prologue two\r\n"
    "prologue three\r\n"
    "cc3 only two\r\n"
    "cc3 only three\r\n"
    "prologue four\r\n";

inline const std::string kCc2Prologue =
    "41 test map\r\n"
    "prologue two\r\n"
    "prologue three\r\n"
    "prologue four\r\n";

// What both prologues become in MAP-CC2.
inline const std::string kWrittenPrologue =
    "41 test map\rprologue two\rprologue three\rprologue four\r";

inline const std::string kCc3Found =
    "valid CC3-header found ... and written\r\nprologue two\r\nprologue three\r\n";
inline const std::string kCc2Found =
    "valid CC2-header found ... and written\r\nprologue two\r\nprologue three\r\n";

// Two element lines of 18 fields, read alike in both layouts.
inline const std::string kElementA = "a\t1\t2\t3\t0\t1\t2\t3\t0\t1\t2\t3\t0\t1\t2\t3\t0\t9";
inline const std::string kConvertedA =
    "a\t12\t2\t-7\t5\t12\t2\t-7\t5\t12\t2\t-7\t5\t12\t2\t-7\t5\t9";
inline const std::string kElementB = "b\t3\t3\t3\t3\t2\t2\t2\t2\t1\t1\t1\t1\t0\t0\t0\t0\t-1";
inline const std::string kConvertedB =
    "b\t-7\t-7\t-7\t-7\t2\t2\t2\t2\t12\t12\t12\t12\t5\t5\t5\t5\t-1";

// A CC3 map with free lines (one of them empty and ended by LF alone), an
// element line of 33 fields and one with a run of TABs and LF alone.
inline const std::string kCc3Map =
    kCc3Prologue +
    "free line\r\n"
    "\n"
    "&elements\r\n"
    "e1\t0\t1\t2\t3\t3\t2\t1\t0\t0\t1\t2\t3\t3\t2\t1\t0"
    "\t100\t101\t102\t103\t104\t105\t106\t107\t108\t109\t110\t111\t112\t113\t114\t115\r\n"
    "e 2\t" + Repeat("\t1", 16) + "\t-7\n"
    "#end\r\n";

inline const std::string kCc3Result =
    kWrittenPrologue +
    "&elements\r"
    "e1\t5\t12\t2\t-7\t-7\t2\t12\t5\t5\t12\t2\t-7\t-7\t2\t12\t5\t100\r"
    "e 2" + Repeat("\t12", 16) + "\t-7\r"
    "#end\r";

// What the console shows of the CC3 map's conversion, raw.
inline const std::string kCc3Conversion =
    kCc3Found +
    "&&&processing line      \b\b\b\b\b    1\b\b\b\b\b    2\r\n";

inline const std::string kStatistics =
    "none (0) - 5 empty\r\n"
    "grass (1) - 12 field\r\n"
    "wood (3) - -7 forest\r\n";

inline const std::string kAdditionalData =
    "additional datas behind first \"#\" found, will be written without change\r\n";

inline const Files kTableAndMap = {{"table.txt", kTable}, {"map.txt", kCc3Map}};

// ---------------------------------------------------------------------------
// The map file is MAP-CC2 itself.

struct MapAsOutput {
  const char* why;
  std::string typedName;
  std::string file;         // the regular file that holds the map
  std::string hardLink;     // when not empty: a second name of that file
  std::string linkName;     // when not empty: a symbolic link to `linkTarget`
  std::string linkTarget;
};

inline const MapAsOutput kMapAsOutput[] = {
    {"named MAP-CC2", "MAP-CC2", "MAP-CC2", "", "", ""},
    {"named ./MAP-CC2", "./MAP-CC2", "MAP-CC2", "", "", ""},
    {"MAP-CC2 a hard link to the map", "map.txt", "map.txt", "MAP-CC2", "", ""},
    {"the name typed a symbolic link to MAP-CC2", "lnk", "MAP-CC2", "", "lnk", "MAP-CC2"},
    {"MAP-CC2 a symbolic link to the map", "map.txt", "map.txt", "", "MAP-CC2", "map.txt"},
};

// The directory before the run, with the map holding `map`.
inline Files Before(const MapAsOutput& names, const std::string& map) {
  Files files = {{"table.txt", kTable}, {names.file, map}};
  if (!names.hardLink.empty()) files[names.hardLink] = map;
  if (!names.linkName.empty()) files[names.linkName] = "-> " + names.linkTarget;
  return files;
}

// The map and its names put in place, and `typedName` given at the map
// prompt; `extra` files are written beside them.
inline RunResult RunWithNames(const MapAsOutput& names, const std::string& map,
                              const std::string& typedName, const Files& extra,
                              const std::string& answers, const std::string& interruptAfter) {
  const Prepare prepare = [&names](const std::string& directory) {
    if (!names.hardLink.empty()) MakeHardLink(names.file, names.hardLink)(directory);
    if (!names.linkName.empty()) MakeSymbolicLink(names.linkTarget, names.linkName)(directory);
  };
  Files files = extra;
  files["table.txt"] = kTable;
  files[names.file] = map;
  return RunTarsel(files, "table.txt\n" + typedName + "\n" + answers, prepare,
                   interruptAfter);
}

inline RunResult RunOnMapAsOutput(const MapAsOutput& names, const std::string& map,
                                  const std::string& answers,
                                  const std::string& interruptAfter = {}) {
  return RunWithNames(names, map, names.typedName, {}, answers, interruptAfter);
}

// The directory after a completed run: the file that MAP-CC2 leads to
// holds `result`, a symbolic link under that name staying a link; every
// other name of the map still holds the map.
inline Files AfterCompletedRun(const MapAsOutput& names, const std::string& map,
                               const std::string& result) {
  Files files = Before(names, map);
  files[names.linkName == "MAP-CC2" ? names.linkTarget : "MAP-CC2"] = result;
  return files;
}

}  // namespace tarsel
