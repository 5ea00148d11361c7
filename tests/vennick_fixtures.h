// Vennick's end-to-end fixtures: running the program, maps of every
// layout, the console dialogue around them, and maps named as the output.
// Shared by Vennick's tests and the interrupt tests.
#pragma once

#include <string>
#include <vector>

#include "tests/program_run.h"

namespace vennick {

inline const std::string kIntroduction =
    "Vennick - a CloseCombat map.txt-file elevation range changer by Zobrel\r\n"
    "Vennick 1.0\r\n"
    "be carefull - no I/O-checking is done\r\n"
    "the input file must reside in the same folder as the program\r\n"
    "input format will be:  auto detected\r\n"
    "output format will be: same as input\r\n"
    "enter file name: ";
inline const std::string kCc2Found = "valid CC2-header found";
inline const std::string kCc3Found = "valid CC3-header found";
inline const std::string kOldEditorFound = "old Ambrel format - CC2";
inline const std::string kAskMinimum = "enter new elevation minimum: ";
inline const std::string kAskMaximum = "enter new elevation maximum: ";
inline const std::string kAskRange = kAskMinimum + kAskMaximum;
inline const std::string kZeroWidth =
    "the existing range has zero width: every elevation will become the new minimum\r\n";

// Fields 2 to 17 of an element line: the 16 terrain element codes.
inline const std::string kCodes = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16";

inline std::string Tabs(int count) { return std::string(static_cast<size_t>(count), '\t'); }

inline std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? "\t" : "") + fields[i];
  return line;
}

// Sixteen elevation fields that all hold `value`.
inline std::string SixteenTimes(const std::string& value) {
  return Join(std::vector<std::string>(16, value));
}

// A CC2 element line (without its line end) whose field 18 is `elevation`.
inline std::string Cc2Element(const std::string& elevation) { return "e\t" + kCodes + "\t" + elevation; }

// A CC2 map of the header line 41 and one element line per elevation
// field, every line ended by CR.
inline std::string Cc2Map(const std::vector<std::string>& elevations) {
  std::string map = "41\r";
  for (const std::string& elevation : elevations) map += Cc2Element(elevation) + "\r";
  return map;
}

// The console of a line progress counter as a terminal shows it after
// `lines` lines.
inline std::string Counter(int lines) {
  const std::string number = lines == 0 ? "" : std::to_string(lines);
  return " - processing line " + std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') +
         number;
}

// The collapsed console up to the range line and the zero-width notice.
inline std::string UpToRange(const std::string& header, int lines, const std::string& range,
                      bool zeroWidth = false) {
  return kIntroduction + header + Counter(lines) + "\r\nexisting elevation range is: " + range +
         "\r\n" + (zeroWidth ? kZeroWidth : "");
}

// The collapsed console of a complete run that asked once for the range.
inline std::string Completed(const std::string& header, int lines, const std::string& range,
                      const std::string& outputName, bool zeroWidth = false) {
  return UpToRange(header, lines, range, zeroWidth) + kAskRange + Counter(lines) +
         "job done, result in " + outputName + "\r\n";
}

inline RunResult RunVennick(const Files& files, const std::string& input,
                     Prepare prepare = {},
                     const std::string& interruptAfter = "") {
  return Run(ProgramRun{VENNICK_PATH, files, input, std::move(prepare), interruptAfter});
}

// A map named as the output file, under one of its names.
struct InputAsOutput {
  Files files;
  Prepare prepare;
  std::string typed;
  std::string header;
  Files before;  // the directory as the run finds it
  Files after;   // the directory after a complete run
  const char* why;
};

// The input named as the output file, in each layout and under each kind
// of name. Each map has long lines, so that its rescaled copy is larger
// than the console output of a run.
inline std::vector<InputAsOutput> InputNamedAsOutputRows() {
  const std::string longText(200, 'p');
  std::string cc2 = "41\r";
  std::string cc2Out = "41" + Tabs(17) + "\r";
  std::string oldEditor = "41\n";
  std::string oldEditorOut = "41" + Tabs(32) + "\r";
  std::string cc3 = "10\n";
  std::string cc3Out = "10" + Tabs(32) + "\r\n";
  for (int i = 0; i < 8; ++i) {
    cc2 += longText + "\r";
    cc2Out += longText + Tabs(17) + "\r";
    oldEditor += longText + "\n";
    oldEditorOut += longText + Tabs(32) + "\r";
    cc3 += longText + "\n";
    cc3Out += longText + Tabs(32) + "\r\n";
  }
  cc2 += Cc2Element("0") + "\r" + Cc2Element("10") + "\r";
  cc2Out += Cc2Element("0") + "\r" + Cc2Element("100") + "\r";
  for (const std::string value : {"0", "10"}) {
    const std::string line = "e\t" + kCodes + "\t" + SixteenTimes(value);
    const std::string rescaled = "e\t" + kCodes + "\t" + SixteenTimes(value == "0" ? "0" : "100");
    oldEditor += line + "\n";
    oldEditorOut += rescaled + "\r";
    cc3 += line + "\n";
    cc3Out += rescaled + "\r\n";
  }

  return {
      {{{"MAPE-CC2", cc2}}, {}, "MAPE-CC2", kCc2Found, {{"MAPE-CC2", cc2}},
       {{"MAPE-CC2", cc2Out}}, "CC2 named MAPE-CC2"},
      {{{"MAPE-CC2", cc2}}, {}, "./MAPE-CC2", kCc2Found, {{"MAPE-CC2", cc2}},
       {{"MAPE-CC2", cc2Out}}, "CC2 named ./MAPE-CC2"},
      {{{"MAPE-CC2", cc2}}, MakeHardLink("MAPE-CC2", "other"), "other", kCc2Found,
       {{"MAPE-CC2", cc2}, {"other", cc2}}, {{"MAPE-CC2", cc2Out}, {"other", cc2}},
       "CC2 named by a hard link to MAPE-CC2"},
      {{{"MAPE-CC2", cc2}}, MakeSymbolicLink("MAPE-CC2", "alias"), "alias", kCc2Found,
       {{"MAPE-CC2", cc2}, {"alias", "-> MAPE-CC2"}}, {{"MAPE-CC2", cc2Out}, {"alias", "-> MAPE-CC2"}},
       "CC2 named by a symbolic link to MAPE-CC2"},
      {{{"map.txt", cc2}}, MakeSymbolicLink("map.txt", "MAPE-CC2"), "map.txt", kCc2Found,
       {{"MAPE-CC2", "-> map.txt"}, {"map.txt", cc2}}, {{"MAPE-CC2", "-> map.txt"}, {"map.txt", cc2Out}},
       "CC2 to which MAPE-CC2 is a symbolic link: the link stays"},
      {{{"MAPE-CC2", oldEditor}}, {}, "MAPE-CC2", kOldEditorFound, {{"MAPE-CC2", oldEditor}},
       {{"MAPE-CC2", oldEditorOut}}, "old-editor CC2 named MAPE-CC2"},
      {{{"NEWE-CC3.txt", cc3}}, {}, "NEWE-CC3.txt", kCc3Found, {{"NEWE-CC3.txt", cc3}},
       {{"NEWE-CC3.txt", cc3Out}}, "CC3 named NEWE-CC3.txt"},
  };
}

}  // namespace vennick
