// What both programs write on standard error beside a run that completes
// or is refused: the warnings where a result is likely not what was meant,
// and the explanation when the answers ran out. A clean run writes
// nothing there. The Wine workflow runs these on the Windows programs too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"

namespace {

// `text` with each LF as the error stream of the programs under test ends
// its lines.
std::string Lines(std::string text) {
  // The expected texts are written with LF. Input that already held CR LF would come out as CR CR
  // LF, so callers pass plain LF text.
  if (!RunsUnderWine()) return text;
  std::string crLf;
  for (const char c : text) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crLf;
}

// A CC3 map of one element line whose 16 codes are `codes`.
std::string Cc3MapWithCodes(const std::string& codes) {
  // `codes` must hold sixteen fields separated by TABs: they become fields 2 to 17 of the element
  // line, and the sixteen elevations of 3 follow as fields 18 to 33.
  return tarsel::kCc3Prologue + "&elements\r\ne1\t" + codes + "\t" + vennick::SixteenTimes("3") +
         "\r\n#\r\n";
}

const std::string kTwoCodes = "T\r\n&\r\na\t0\t5\tx\r\nb\t1\t6\tx\r\n";

// A table of entries for the codes 0 to `last`, each translated to itself.
std::string TableUpTo(int last) {
  std::string table = "T\r\n&\r\n";
  // `last` is included: TableUpTo(1099) holds 1100 entries, 99 of them after code 1000, which is
  // the count the expected warning gives.
  for (int code = 0; code <= last; ++code) {
    table += "n\t" + std::to_string(code) + "\t" + std::to_string(code) + "\tx\r\n";
  }
  return table + "#\r\n";
}

// The error stream is compared whole, so a case fails on an extra line as well as on a missing or
// reworded one, and an empty `errors` demands silence.
TEST(StandardError, WarningsAndAnswersThatRanOutCases) {
  // Against the codes 0 and 1 of kTwoCodes, the two 2s and the single 3 lie outside: three codes
  // in all, reported as code 2 twice and code 3 once.
  const std::string wrecked = Cc3MapWithCodes("0\t1\t2\t2\t3\t0\t1\t0\t1\t0\t1\t0\t1\t0\t1\t0");
  const std::string ranOut = "an answers file needs one line for each question, in the order they come\n";
  // This longer explanation belongs where a file's name was due, since an empty answer has a
  // meaning there; where the maximum was due, the shorter text is expected. Neither holds the
  // program's name, which the rows put in front.
  const std::string ranOutAtName =
      "an answers file needs one line for each question, in the order they come; an empty answer "
      "where a file's name is due reads that file from the answers after it\n";
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    int exitStatus;
    std::string errors;  // with LF line ends
    const char* why;
  };
  // Range answers outside 16 bits are expected to wrap by 65536: 70000 becomes 4464, $13880 is
  // hexadecimal for 80000 and becomes 14464, -40000 becomes 25536, and 40000 becomes -25536. The
  // last falls below the minimum 10, so that row supplies a second pair of answers. In the table
  // of one code, substr(2) drops the first "1" and its TAB, leaving fifteen 1s before the 0. Empty
  // lines after the end line are not counted: of the two lines there, the warning reports one.
  const Row rows[] = {
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n", 0, "", "a clean conversion"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n0\n50\n", 0, "",
       "a clean rescaling"},
      {TARSEL_PATH, {{"table.txt", kTwoCodes + "# my comment\r\nc\t2\t7\tx\r\n#\r\n"}, {"map.txt", wrecked}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 3 codes lie outside the table's codes 0 to 1 and were written as 84 = wreck: "
       "code 2 (2 times), code 3 (once)\n"
       "Tarsel: the table ended at its line 5, \"# my comment\"; 2 more lines follow it: "
       "a line beginning with \"#\" ends the table\n",
       "codes that became wrecks, after a comment line ended the table"},
      {TARSEL_PATH, {{"table.txt", kTwoCodes + "#\r\n"}, {"map.txt", wrecked}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 3 codes lie outside the table's codes 0 to 1 and were written as 84 = wreck: "
       "code 2 (2 times), code 3 (once)\n"
       "Tarsel: add entries for these codes to the end of the table, if they are not meant as wrecks\n",
       "codes that became wrecks, the table whole"},
      {TARSEL_PATH, {{"table.txt", "T\r\n&\r\na\t0\t5\tx\r\n#\r\n\r\nmore\r\n"}, {"map.txt", Cc3MapWithCodes(vennick::SixteenTimes("1").substr(2) + "\t0")}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 15 codes lie outside the table's only code, 0, and were written as 84 = wreck: "
       "code 1 (15 times)\n"
       "Tarsel: the table ended at its line 4, \"#\"; 1 more line follows it: a line beginning with \"#\" "
       "ends the table\n",
       "a table of one code, and one line after its end line"},
      {TARSEL_PATH, {{"table.txt", TableUpTo(1099)}, {"map.txt", Cc3MapWithCodes("1050\t1\t2\t2\t3\t0\t1\t0\t1\t0\t1\t0\t1\t0\t1\t0")}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 1 code lies outside the table's codes 0 to 1000 and was written as 84 = wreck: "
       "code 1050 (once)\n"
       "Tarsel: a table holds the codes 0 to 1000 only: its 99 entries after code 1000 are never read, "
       "and no code above 1000 can be translated\n",
       "a code above 1000, with a table of 1100 entries"},
      {TARSEL_PATH, {{"table.txt", kTwoCodes + "tall grass    2    1    grass\r\n"}}, "table.txt\n", 1,
       "Tarsel: table.txt, line 5: the CC3 code is 0 where 2 is due\n"
       "Tarsel: the fields of that line are separated by blanks: separate them by TABs\n",
       "an entry separated by blanks, its name holding one"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n70000\n$13880\n", 0,
       "Vennick: the minimum 70000 is outside -32768 to 32767 and is taken as 4464\n"
       "Vennick: the maximum 80000 is outside -32768 to 32767 and is taken as 14464\n",
       "answers outside 16 bits"},
      {TARSEL_PATH, {{"table.txt", kTwoCodes + "#\r\n\r\n"}, {"map.txt", Cc3MapWithCodes("2\t3\t4\t5\t6\t0\t1\t0\t1\t0\t1\t0\t1\t0\t1\t0")}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 5 codes lie outside the table's codes 0 to 1 and were written as 84 = wreck: "
       "code 2 (once), code 3 (once), code 4 (once), code 5 (once), code 6 (once)\n"
       "Tarsel: add entries for these codes to the end of the table, if they are not meant as wrecks\n",
       "five codes shown, and no others; an empty line after the end line is no line that follows"},
      {TARSEL_PATH, {{"table.txt", kTwoCodes + "#\r\n"}, {"map.txt", Cc3MapWithCodes("2\t3\t4\t5\t6\t7\t1\t0\t1\t0\t1\t0\t1\t0\t1\t0")}},
       "table.txt\nmap.txt\nno\n", 0,
       "Tarsel: MAP-CC2: 6 codes lie outside the table's codes 0 to 1 and were written as 84 = wreck: "
       "code 2 (once), code 3 (once), code 4 (once), code 5 (once), code 6 (once), and others\n"
       "Tarsel: add entries for these codes to the end of the table, if they are not meant as wrecks\n",
       "six codes: five shown, and others"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n-40000\n30000\n", 0,
       "Vennick: the minimum -40000 is outside -32768 to 32767 and is taken as 25536\n",
       "an answer below 16 bits"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n10\n40000\n0\n50\n", 0,
       "Vennick: the maximum 40000 is outside -32768 to 32767 and is taken as -25536\n"
       "Vennick: the maximum -25536 is below the minimum 10: both are asked again\n",
       "the range asked again"},
      {TARSEL_PATH, {}, "", 1,
       "Tarsel: the answers ended where the name of the translation table was due\nTarsel: " + ranOutAtName,
       "Tarsel, no answer at all"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\n", 1,
       "Tarsel: the answers ended where the name of the map was due\nTarsel: " + ranOutAtName +
           "Tarsel: MAP-CC2 is left empty, so that an earlier result cannot be mistaken for the result of this run\n",
       "Tarsel, the answers end before the map"},
      {VENNICK_PATH, {}, "", 1,
       "Vennick: the answers ended where the name of the map was due\nVennick: " + ranOutAtName,
       "Vennick, no answer at all"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n0\n", 106,
       "Vennick: the answers ended where the maximum was due (failure 106)\nVennick: " + ranOut,
       "Vennick, the answers end before the maximum"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The leading :: is needed because a test body is a member of a class derived from
    // testing::Test, whose own Run would be found first.
    const RunResult result = ::Run(ProgramRun{row.program, row.files, row.answers, {}, ""});
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    // The expected text passes through Lines, so that one table serves both line-end conventions.
    EXPECT_BYTES(Lines(row.errors), result.errors);
  }
}

// `text` as Notepad saves it as "Unicode": UTF-16 LE with its mark, or BE.
std::string Unicode(const std::string& text, bool bigEndian = false) {
  std::string raw = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) {
    // The zero byte is built from a character, since a literal "\0" would convert to an empty
    // string. 'A' becomes 41 00, or 00 41 in big-endian order. Widening with a zero byte is right
    // for ASCII text, which is what the cases pass.
    raw += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return raw;
}

// Files that spreadsheets and Notepad write get hints that name what
// happened; the console and the files are as they always were.
TEST(StandardError, HintsForFilesThatSpreadsheetsAndNotepadWriteCases) {
  const std::string map = tarsel::kCc3Map;
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    int exitStatus;
    // Unlike the test above, this one looks for fragments, so the wording around them may change
    // without breaking a case. An empty list is stricter: it requires an empty error stream.
    std::vector<std::string> facts;  // that the error stream names
    const char* why;
    // The default lets most rows leave this field out; a row that sets it is skipped under Wine.
    bool posixOnly = false;
  };
  const std::string csv = "the table looks saved as CSV";
  const std::string unicode = "saved as Unicode (UTF-16)";
  // Answers in UTF-16 BE: the Windows programs read them as UTF-16, as
  // Notepad's other "Unicode"; elsewhere the bytes stay what they are.
  const bool decoded = RunsUnderWine();
  const Row rows[] = {
      {TARSEL_PATH, {{"table.txt", "T\r\n&\r\nopen;0;0;x\r\ngrass;1;1;y\r\n#\r\n"}, {"map.txt", map}},
       "table.txt\nmap.txt\nno\n", 1, {"table.txt, line 4: the CC3 code is 0 where 1 is due", csv, "TABs"},
       "a table saved as CSV with \";\""},
      {TARSEL_PATH, {{"table.txt", "T\r\n&\r\nopen,0,0,x\r\ngrass,1,1,y\r\n#\r\n"}, {"map.txt", map}},
       "table.txt\nmap.txt\nno\n", 1, {csv, "Text (Tab delimited)"}, "a table saved as CSV with \",\""},
      {TARSEL_PATH, {{"table.txt", "T\r\n\"&\"\r\n\"open\"\t\"0\"\t\"0\"\t\"x\"\r\n\"#\"\r\n"}, {"map.txt", map}},
       "table.txt\nmap.txt\nno\n", 1, {"table.txt: its lines begin with text in double quotes", "without quotes"},
       "a table with every cell quoted"},
      {TARSEL_PATH, {{"table.txt", "T\r\n&\r\n\"open\"\t\"5\"\t0\tx\r\n#\r\n"}, {"map.txt", map}},
       "table.txt\nmap.txt\nno\n", 1, {"table.txt: its lines begin with text in double quotes"},
       "a quoted entry out of sequence"},
      {TARSEL_PATH, {{"table.txt", Unicode(tarsel::kTable)}, {"map.txt", map}}, "table.txt\nmap.txt\nno\n", 1,
       {"table.txt: the file is " + unicode, "save it as ANSI or UTF-8"}, "a table in UTF-16 LE"},
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", Unicode(map)}}, "table.txt\nmap.txt\nno\n", 1,
       {"map.txt: the file is " + unicode, "save it as ANSI or UTF-8"}, "a map in UTF-16 LE"},
      {VENNICK_PATH, {{"map.txt", Unicode(vennick::Cc2Map({"0", "10"}))}}, "map.txt\n0\n10\n", 1,
       {"map.txt: the file is " + unicode}, "Vennick, a map in UTF-16 LE"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}, {"answers.txt", Unicode("map.txt\r\n0\r\n10\r\n", true)}},
       "", decoded ? 0 : 2,
       decoded ? std::vector<std::string>{} : std::vector<std::string>{"the answers look " + unicode},
       "answers in UTF-16 BE"},
      {TARSEL_PATH, {{"table.txt", "T\r\n&\r\nnone\t0\t5\tx\r\nopen;\r\n#\r\n"}, {"map.txt", map}},
       "table.txt\nmap.txt\nno\n", 1, {"table.txt, line 4: the CC3 code is 0 where 1 is due", "no code in its second field"},
       "a separator with nothing after it is no CSV"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\n map.txt\nno\n", 2,
       {"\" map.txt\": no such file", "the name begins or ends with a blank"}, "a blank before a name"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\n   \nno\n", 2,
       {"\"   \": no such file", "the name begins or ends with a blank"}, "a name of blanks alone",
       // Windows drops the blanks at the end of a name, and what is left
       // is no name at all: its own failure 003.
       true},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\n'map.txt\nno\n", 2,
       {"'map.txt: no such file", "check the name"}, "a quote that is not closed is part of the name"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n0\n" + std::string(70, '7') + "\n", 106,
       {"the answer \"" + std::string(32, '7') + "\" is not a whole number"}, "an answer of 70 digits"},
      {TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "it's map.txt", map), "table.txt\n'it'\\''s map.txt' \nno\n", 0,
       {}, "a name as a file manager quotes it, an apostrophe in it"},
      {TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "it'\\''s.txt", map), "table.txt\n\"it'\\''s.txt\"\nno\n", 0,
       {}, "inside double quotes '\\'' is what it is", true},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\n''\nno\n", 2, {"'': no such file"},
       "a name of two quotes names no file; the answers after it stay answers"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The trace is set before this test, and skipping moves on to the next row without marking the
    // whole test as skipped.
    if (row.posixOnly && RunsUnderWine()) continue;
    ProgramRun run{row.program, row.files, row.answers, {}, ""};
    // An empty `answers` does not mean a run without answers here: it makes the run take them from
    // answers.txt, which the row must list among its files. The UTF-16 answers use this.
    if (row.answers.empty()) run.inputFile = "answers.txt";
    const RunResult result = ::Run(run);
    EXPECT_EQ(row.exitStatus, result.exitStatus) << Visible(result.errors);
    // Without this check a row with no facts would pass whatever the program wrote, since the loop
    // below would have nothing to look for.
    if (row.facts.empty()) {
      EXPECT_EQ("", result.errors);
    }
    for (const std::string& fact : row.facts) {
      EXPECT_NE(std::string::npos, result.errors.find(fact)) << Visible(result.errors) << "\nlacks: " << fact;
    }
  }
}

// With standard error where the console output goes (2>&1), a warning
// comes after all that the console had shown by then: the wreck summary
// after the statistics question and the statistics, a range warning after
// its prompt.
TEST(StandardError, WarningsComeAfterTheConsoleLinesBeforeThem) {
  const std::string wrecked = Cc3MapWithCodes("0\t1\t2\t2\t3\t0\t1\t0\t1\t0\t1\t0\t1\t0\t1\t0");
  ProgramRun tarselRun{TARSEL_PATH, {{"table.txt", kTwoCodes + "#\r\n"}, {"map.txt", wrecked}},
                       "table.txt\nmap.txt\nyes\n", {}, ""};
  // With both streams in one place, `console` records the order in which they were written, which
  // two separate captures could not show.
  tarselRun.errorsOnConsole = true;
  const RunResult tarsel = ::Run(tarselRun);
  EXPECT_EQ(0, tarsel.exitStatus);
  // These lines carry CR LF already, as console output does, so only the summary after them goes
  // through Lines. The answer "yes" is not part of the console, so the first statistics line
  // follows the question directly.
  const std::string statistics = "statistics (yes/no) ? a (0) - 5 x\r\nb (1) - 6 x\r\n";
  const std::string summary = Lines(
      "Tarsel: MAP-CC2: 3 codes lie outside the table's codes 0 to 1 and were written as 84 = wreck: "
      "code 2 (2 times), code 3 (once)\n"
      "Tarsel: add entries for these codes to the end of the table, if they are not meant as wrecks\n");
  // Matching the end of the console proves two things at once: the summary directly follows the
  // statistics, and nothing comes after it.
  EXPECT_TRUE(tarsel.console.ends_with(statistics + summary)) << Visible(tarsel.console);

  // Both answers lie outside 16 bits: 70000 wraps to 4464 and 50000 to -15536, which is below it.
  // The range is then due to be asked again with no answers left, so the check below searches for
  // the first pair of prompts with the warning between them instead of matching the console's end.
  ProgramRun vennickRun{VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n70000\n50000\n", {}, ""};
  vennickRun.errorsOnConsole = true;
  // The variable has the name of the namespace. Before :: the compiler considers only namespaces,
  // types and templates, so vennick::kAskMinimum below still reaches the namespace.
  const RunResult vennick = ::Run(vennickRun);
  EXPECT_NE(std::string::npos,
            vennick.console.find(vennick::kAskMinimum +
                                 Lines("Vennick: the minimum 70000 is outside -32768 to 32767 and is taken as 4464\n") +
                                 vennick::kAskMaximum))
      << Visible(vennick.console);
}

// Every run-time failure's explanation shows the run's own code, the exit
// status, in three digits.
TEST(StandardError, EachFailureShowsItsOwnCode) {
  // The map itself is valid, so the failure in a row comes from its answers or from what `prepare`
  // puts in the directory.
  const Files map = {{"map.txt", vennick::Cc2Map({"0", "10"})}};
  struct Row {
    Files files;
    Prepare prepare;
    std::string answers;
    int exitStatus;
    const char* why;
  };
  // The length 9 keeps the bytes after the NUL in "ma\0p.txt\n"; without it the string would end
  // at "ma", with no line end. The name of 256 characters is one more than the 255 an answer
  // keeps. "1O" ends in a letter, not a zero.
  const Row rows[] = {
      {map, {}, "nothing.txt\n", 2, "no such file"},
      {map, {}, "nowhere/map.txt\n", 3, "no such folder"},
      {map, MakeDirectory("maps"), "maps\n", 5, "a folder named as the map"},
      {map, {}, std::string(256, 'm') + "\n", 2, "a name too long"},
      {map, {}, std::string("ma\0p.txt\n", 9), 2, "a name holding NUL"},
      {map, {}, "map.txt\n1O\n", 106, "not a whole number"},
      {map, {}, "map.txt\n0\n", 106, "the answers ended at the maximum"},
      {map, MakeDirectory("MAPE-CC2"), "map.txt\n0\n50\n", 5, "a folder under the output's name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = ::Run(ProgramRun{VENNICK_PATH, row.files, row.answers, row.prepare, ""});
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    char code[16];
    // A status of 2 gives "(failure 002)" and 106 gives "(failure 106)". Either takes 13
    // characters and a NUL, which fits the 16 bytes; an exit status has at most three digits.
    std::snprintf(code, sizeof code, "(failure %03d)", row.exitStatus);
    ExpectExplained(result, {code});
  }
}

// An empty name reads that file from the console: at a terminal the user
// is told how to end it, at once; with piped answers nothing is said.
TEST(StandardError, EmptyNameAtATerminalSaysHowToEndTheFile) {
  // Under Wine the first condition settles it and no shell is started. Elsewhere `command -v`
  // returns a nonzero status when script is not installed, and the test is skipped instead of
  // failing.
  if (RunsUnderWine() || std::system("command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs script(1) to give the program a terminal, natively";
  }
  const std::string hint = "Vennick: reading the map from the console; end it with Ctrl-D";
  // script(1) runs the program on a terminal of its own, its standard
  // error included, and ends the terminal's input when its own ends.
  ProgramRun atTerminal{VENNICK_PATH, {}, "\n", {}, ""};
  // The list ends with -c, so that what follows it is taken as the command to run. The recording
  // goes to /dev/null, -q leaves out script's own messages, and -e passes on the command's exit
  // status.
  atTerminal.prefix = {"script", "-qe", "/dev/null", "-c"};
  const RunResult result = ::Run(atTerminal);
  // The hint is looked for in `console`, because script copies what appears on its terminal, the
  // program's error stream included, to its own output.
  EXPECT_NE(std::string::npos, result.console.find(hint)) << Visible(result.console);
  const RunResult piped = ::Run(ProgramRun{VENNICK_PATH, {}, "\n", {}, ""});
  // The shorter fragment is enough here, and it also catches the hint if its ending changes. The
  // empty name makes the program read the map from the remaining answers; there are none, so the
  // run is refused with status 1.
  EXPECT_EQ(std::string::npos, piped.errors.find("reading the map")) << Visible(piped.errors);
  EXPECT_EQ(1, piped.exitStatus);
}

}  // namespace
