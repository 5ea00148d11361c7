// End-to-end tests of Tarsel: the built program runs in a fresh directory
// with scripted console input, and the console bytes, the exit status and
// every file left behind are compared.
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/tarsel_fixtures.h"
#include "tests/program_run.h"

namespace {

using namespace tarsel;

// ---------------------------------------------------------------------------
// Complete runs.

TEST(TarselRun, Cc3MapWithStatistics) {
  // A typed line ends with LF alone here; CR LF and a lone CR end it too.
  const std::string lineEnds[] = {"\n", "\r\n", "\r"};
  // The expected bytes are the same in each pass, so the kind of line end typed may leave no trace
  // in the console or in MAP-CC2.
  for (const std::string& lineEnd : lineEnds) {
    SCOPED_TRACE(Visible(lineEnd));
    const RunResult result = RunTarsel(
        kTableAndMap, "table.txt" + lineEnd + "map.txt" + lineEnd + "yes" + lineEnd);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing + kStatistics,
                 result.console);
    // The expected set is the input files plus MAP-CC2, so this also fails when the table or the
    // map was changed or a scratch file stayed behind.
    EXPECT_FILES(With(kTableAndMap, "MAP-CC2", kCc3Result), result.files);
  }
}

// This layout has no lines to skip in its prologue: all four come out, the header as it was. In
// the element lines the sixteen codes go through the table, 1 to 12, 3 to -7 and 0 to 5, while the
// last field, 9 or -1, is copied.
TEST(TarselRun, Cc2MapKeepsItsHeaderAndPrologue) {
  // CR LF line ends: the LF of each pair is dropped, and what follows the
  // final CR LF is an empty line that the tail drops.
  const std::string map = kCc2Prologue + "&elements\r\n" + kElementA + "\r\n" +
                          kElementB + "\r\n#end\r\n";
  const Files files = {{"table.txt", kTable}, {"map.txt", map}};
  const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nyes\n");
  EXPECT_EQ(0, result.exitStatus);
  // CollapseProgress leaves the counter's last state, so two element lines show as a single 2. The
  // one & belongs to the section-start line, which directly follows the prologue here.
  EXPECT_BYTES(kBeforeHeader + kCc2Found + "&processing line     2\r\n" + kClosing +
                   kStatistics,
               CollapseProgress(result.console));
  EXPECT_FILES(With(files, "MAP-CC2",
                    kWrittenPrologue + "&elements\r" + kConvertedA + "\r" +
                        kConvertedB + "\r#end\r"),
               result.files);
}

TEST(TarselRun, TableFromTheConsoleInput) {
  // An empty table name reads the table from the console input, and the
  // map name follows its end line.
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(Visible(lineEnd));
    const Files files = {{"map.txt", kCc3Map}};
    // The leading line end is the empty answer at the table prompt. The table's "#" line has to
    // stop the reading of entries exactly there, or "map.txt" would be swallowed as another line
    // of the table and the map prompt would get "yes".
    const RunResult result = RunTarsel(
        files, WithLineEnds("\r\n" + kTable + "map.txt\r\nyes\r\n", lineEnd));
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing + kStatistics,
                 result.console);
    EXPECT_FILES(With(files, "MAP-CC2", kCc3Result), result.files);
  }
}

TEST(TarselRun, StatisticsAnswers) {
  struct Row {
    std::string answer;
    bool printed;
    const char* why;
  };
  // The statistics stay away for an empty answer and for one that begins with n or N; whatever
  // else comes first counts as a yes, a blank included.
  const Row rows[] = {
      {"\n", false, "an empty answer"},
      {"no\n", false, "no"},
      {"No\n", false, "an upper-case N"},
      {"nonsense\n", false, "only the first character counts"},
      {"", false, "the console input has ended: an empty answer"},
      {"yes\n", true, "yes"},
      {"y\n", true, "y"},
      {"x\n", true, "any other first character"},
      {" no\n", true, "a leading blank is not an n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // In the row with an empty string nothing follows the map's name, so the prompt meets the end
    // of the input and the run must still finish with status 0.
    const RunResult result = RunTarsel(kTableAndMap, "table.txt\nmap.txt\n" + row.answer);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing +
                     (row.printed ? kStatistics : ""),
                 result.console);
    EXPECT_FILES(With(kTableAndMap, "MAP-CC2", kCc3Result), result.files);
  }
}

// ---------------------------------------------------------------------------
// The translation table.

TEST(TarselTable, AbortsWithoutDefinitions) {
  const std::string noDefinitions = "error: no definitions in file - aborting\r\n";
  const std::string wrongSequence = "wrong sequence of CC3-values - aborting.\r\n";
  struct Row {
    std::string table;
    std::string console;  // after the table prompt
    std::vector<std::string> explained;  // facts the error stream names
    const char* why;
  };
  const std::string noStart = "no line beginning with \"&\"";
  const std::string noEntry = "no entry line follows";
  const Row rows[] = {
      {"", "using \r\n" + noDefinitions, {noStart}, "an empty table file"},
      {"T\r\nline\r\nz\t0\t1\r\n", "using T\r\n" + noDefinitions, {noStart},
       "no section-start line"},
      {"T\r\n&\r\n", "using T\r\n" + noDefinitions, {noEntry},
       "the section-start line is the last line"},
      {"T\r\n&", "using T\r\n" + noDefinitions, {noEntry},
       "the section-start line ends the file without a line end"},
      {"T\r\n&\r\n#\r\nz\t0\t1\r\n", "using T\r\n" + noDefinitions, {noEntry},
       "an end line right after the section-start line"},
      {"&\r\n", "using &\r\n" + noDefinitions, {noStart},
       "a title beginning with & is only the title"},
      {"T\r\n&\r\nz\t1\t1\r\n#\r\n",
       "using T\r\nerror in translation-table, value 1\r\n" + wrongSequence,
       {"line 3: the CC3 code is 1 where 0 is due", "the entry for the code 0 is missing: add a line for it"},
       "the first entry must carry code 0"},
      {"T\r\n&\r\nz\t0\t1\r\na\t1\t2\r\nb\t3\t2\r\n#\r\n",
       "using T\r\nerror in translation-table, value 3\r\n" + wrongSequence,
       {"line 5: the CC3 code is 3 where 2 is due", "the entry for the code 2 is missing: add a line for it"},
       "a gap in the codes"},
      {"T\r\n&\r\nz\t0\t1\r\nm\t-1\t2\r\n#\r\n",
       "using T\r\nerror in translation-table, value -1\r\n" + wrongSequence,
       {"line 4: the CC3 code is -1 where 1 is due", "out of order"},
       "a negative code is shown with its sign"},
      {"T\r\n&\r\nz\t0\t1\r\na\t1\t0\r\n\r\n",
       "using T\r\nwarning: perhaps definition missing CC3-value 1\r\n"
       "error in translation-table, value 0\r\n" + wrongSequence,
       {"line 5: the CC3 code is 0 where 2 is due", "that line is empty"},
       "an empty line after entry 0 is an entry with code 0; the warning "
       "before it stays"},
      {"T\r\n&\r\nz 0 1\r\na 1 2\r\n#\r\n",
       "using T\r\nerror in translation-table, value 0\r\n" + wrongSequence,
       {"line 4: the CC3 code is 0 where 1 is due", "separated by blanks"},
       "fields separated by blanks all read as code 0, due first"},
      {"T\r\n&\r\nz\t0\t1\r\nx 3\t5\t1\td\r\n#\r\n",
       "using T\r\nerror in translation-table, value 5\r\n" + wrongSequence,
       {"line 4: the CC3 code is 5 where 1 is due", "codes 1 to 4 are missing"},
       "a TAB-separated entry whose name holds a blank and a digit is not blank-separated"},
      {"T\r\n&\r\nz\t0\t1\r\n; roads follow\r\n#\r\n",
       "using T\r\nerror in translation-table, value 0\r\n" + wrongSequence,
       {"line 4: the CC3 code is 0 where 1 is due", "no code in its second field"},
       "a comment line among the entries"},
      {"T\r\n&\r\nz\t0\t1\r\na\t1\t2\r\nb\t1\t3\r\n#\r\n",
       "using T\r\nerror in translation-table, value 1\r\n" + wrongSequence,
       {"line 5: the CC3 code is 1 where 2 is due", "code 1 comes twice"},
       "a code twice"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Files files = {{"table.txt", row.table}, {"map.txt", kCc3Map}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kIntroduction + row.console, result.console);
    EXPECT_FILES(files, result.files);
    ExpectExplained(result, {"table.txt"});
    ExpectExplained(result, row.explained);
  }
}

TEST(TarselTable, LoadingCases) {
  // A map without element lines, so that only the table's lines differ.
  const std::string map = kCc3Prologue + "&s\r\n#e\r\n";
  struct Row {
    std::string table;
    std::string console;  // after the table prompt, up to the map prompt
    const char* why;
  };
  // In `c\t3\t\t\td` the run of TABs counts as one separator, so "d" becomes the third field,
  // reads as 0 and brings the warning for code 3. The long title is shown as "T" and 254 times
  // "x", 255 characters in all, and the table behind it must still load.
  const Row rows[] = {
      {"T\r\n&\r\nz\t0\r\na\t1\t1\r\nb\t2\r\nc\t3\t\t\td\r\n#\r\n",
       "using T\r\n"
       "warning: perhaps definition missing CC3-value 2\r\n"
       "warning: perhaps definition missing CC3-value 3\r\n"
       "4 translation definitions found.\r\n\r\n",
       "a missing CC2 code warns except at entry 0; empty fields between TABs "
       "do not count"},
      {"T\r\n&\r\nz\t0\t1\r\na\t1\t2", "using T\r\n2 translation definitions found.\r\n\r\n",
       "without an end line the last line of the file is an entry"},
      {"T\r\n&\r\nz\t0\t1\r\n#\r\n&\r\nq\t9\t9\r\nbad\r\n",
       "using T\r\n1 translation definitions found.\r\n\r\n",
       "nothing after the end line is read"},
      {"#title\r\npreamble\r\n\r\n&entries follow\r\n\r\na\t1\t2\r\n#\r\n",
       "using #title\r\n2 translation definitions found.\r\n\r\n",
       "a title beginning with #, preamble lines, and an empty entry 0 without a "
       "warning"},
      {"T\r\n&\r\nz\t0\t1\r\n&a\t1\t-3\r\n#\r\n",
       "using T\r\n2 translation definitions found.\r\n\r\n",
       "an entry line may begin with &"},
      {"T" + std::string(70000, 'x') + "\r\n&\r\nz\t0\t1\r\n#\r\n",
       "using T" + std::string(254, 'x') + "\r\n1 translation definitions found.\r\n\r\n",
       "a title longer than a read block: its first CR lies in the second block"},
  };
  // The expected console is the same for both forms, so a table without any CR must be recognised
  // as one with LF line ends, not taken for a single long title.
  for (const Row& row : rows) {
    // Saved with LF line ends, the same table reads the same.
    for (const std::string& table : {row.table, LfOnly(row.table)}) {
      SCOPED_TRACE(row.why + (" " + Visible(table)));
      const Files files = {{"table.txt", table}, {"map.txt", map}};
      const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
      EXPECT_EQ(0, result.exitStatus);
      // No element line means no counter step, so the label is followed by its blanks alone before
      // the line ends.
      EXPECT_BYTES(kIntroduction + row.console + kMapPrompt + kCc3Found +
                       "&processing line      \r\n" + kClosing,
                   result.console);
      EXPECT_FILES(With(files, "MAP-CC2", kWrittenPrologue + "&s\r#e\r"), result.files);
      // The warnings about missing CC2 codes belong to the console; a run that succeeds has
      // nothing to explain and leaves the error stream empty.
      EXPECT_EQ("", result.errors);
    }
  }
}

TEST(TarselTable, ATableWithSomeCrReadsAsEver) {
  // One CR makes the whole table one of CR line ends: its LF lines are the
  // title.
  const Files files = {{"table.txt", "T\nx\n&\nz\t0\t1\n\r"}, {"map.txt", kCc3Map}};
  // The only CR is the table's last byte, so the title runs up to it and takes in the "&" line and
  // the entry. Nothing is left in which a section could start.
  const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
  EXPECT_EQ(1, result.exitStatus);
  EXPECT_BYTES(kIntroduction + "using T\nx\n&\nz\t0\t1\n\r\n" +
                   "error: no definitions in file - aborting\r\n",
               result.console);
  EXPECT_FILES(files, result.files);
}

TEST(TarselTable, AtMost1001Entries) {
  // Entry i maps i to i + 1. Lines past the 1001st are not looked at, so
  // their wrong codes pass.
  std::string entries = "big\r\n&\r\n";
  // The loop includes 1000, which makes 1001 entries with the codes 0 to 1000, just as many as are
  // read.
  for (int i = 0; i <= 1000; ++i) {
    entries += "e" + std::to_string(i) + "\t" + std::to_string(i) + "\t" +
               std::to_string(i + 1) + "\r\n";
  }
  const std::string map = kCc3Prologue + "&s\r\nm\t1000\t1001\t999\r\n#\r\n";
  // 1000 becomes 1001 and 999 becomes 1000, but 1001 has no entry and becomes 84. The other 13 of
  // the 16 codes are missing and go through entry 0, which gives 1 here; the closing TAB precedes
  // an empty elevation.
  const std::string converted = "m\t1001\t84\t1000" + Repeat("\t1", 13) + "\t";
  // The second value would be refused if it were checked, since code 7 is not the one due after
  // 1000. The expected count stays at 1001 with it.
  for (const std::string extra : {"", "x\t7\t7\r\ny\r\n\r\nz\t5\r\n"}) {
    SCOPED_TRACE(Visible(extra));
    const Files files = {{"table.txt", entries + extra + "#\r\n"}, {"map.txt", map}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kIntroduction + "using big\r\n1001 translation definitions found.\r\n\r\n" +
                     kMapPrompt + kCc3Found +
                     "&processing line      \b\b\b\b\b    1"
                     "invalid input data: 1001 translated to 84 = wreck\r\n\r\n" +
                     kClosing,
                 result.console);
    EXPECT_FILES(With(files, "MAP-CC2", kWrittenPrologue + "&s\r" + converted + "\r#\r"),
                 result.files);
  }
}

TEST(TarselTable, LongNamesAreCutInTheStatistics) {
  // Both names have 26 letters and are shown up to "t", the twentieth. Entry 0 maps to itself so
  // that it stays out of the statistics, though the 15 missing codes of the element line go
  // through it.
  const std::string table =
      "T\r\n&\r\nz\t0\t0\r\n"
      "abcdefghijklmnopqrstuvwxyz\t1\t2\tABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n#\r\n";
  const std::string map = kCc3Prologue + "&s\r\nk\t1\r\n#\r\n";
  const Files files = {{"table.txt", table}, {"map.txt", map}};
  const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nyes\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(kIntroduction + "using T\r\n2 translation definitions found.\r\n\r\n" +
                   kMapPrompt + kCc3Found + "&processing line     1\r\n" + kClosing +
                   "abcdefghijklmnopqrst (1) - 2 ABCDEFGHIJKLMNOPQRST\r\n",
               CollapseProgress(result.console));
  EXPECT_FILES(With(files, "MAP-CC2",
                    kWrittenPrologue + "&s\rk\t2" + Repeat("\t0", 15) + "\t\r#\r"),
               result.files);
}

// ---------------------------------------------------------------------------
// The map file.

TEST(TarselMap, BadHeaderLeavesMapCc2Empty) {
  struct Row {
    std::string map;
    std::string shown;  // after "aborting: no CC3-header: "
    const char* why;
  };
  // The literals holding a Ctrl-Z or a byte-order mark are split in two on purpose: written as
  // one, the digits of "10" would be read as part of the hexadecimal escape before them. An
  // accepted header begins with 10 or 41 in its first two characters, with nothing before them.
  const Row rows[] = {
      {"11 map\r\n" + kCc3Prologue, "11 map", "an unknown signature"},
      {" 10 map\r\n", " 10 map", "a blank before the signature"},
      {"1", "1", "a single character"},
      {"4\r\n1\r\n", "4", "a header line of one character"},
      {"", "", "an empty file"},
      {"\x1a" "10 map\r\n", "", "a Ctrl-Z ends the text before the header"},
      {"1x\nsecond\nthird\n", "1x\nsecond\nthird\n",
       "with LF line ends the header line runs up to the first CR"},
      {std::string(300, 'x') + "\r\n", std::string(255, 'x'),
       "at most 255 characters are shown"},
      {"\xEF\xBB\xBF" "10 map\r\n" + kCc3Prologue, "\xEF\xBB\xBF" "10 map",
       "a UTF-8 byte-order mark before the signature"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // MAP-CC2 starts with content, so that the empty file expected below proves that it was
    // emptied and not just created.
    const Files files = {{"table.txt", kTable},
                         {"map.txt", row.map},
                         {"MAP-CC2", "an earlier result\r"}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kBeforeHeader + "aborting: no CC3-header: " + row.shown + "\r\n",
                 result.console);
    EXPECT_FILES(With(files, "MAP-CC2", ""), result.files);
    // A marked file looks right in an editor, so its explanation has to name the mark; the other
    // rows are told how the first line must begin.
    const bool marked = row.map.starts_with("\xEF\xBB\xBF");
    ExpectExplained(result, {"map.txt: ", marked ? "byte-order mark" : "must begin with 10"});
  }
}

TEST(TarselMap, LineEndsThatDoNotFitTheLayoutAreRefused) {
  // The signature is left out, so that each row puts its own first line before the same body.
  const std::string lfBody = "prologue two\nprologue three\nprologue four\n&s\n" + kElementA + "\n#\n";
  const std::string cc2Refused =
      "valid CC2-header found\r\naborting: this CC2 map has LF line ends, CC2 lines end with CR\r\n";
  const std::string cc3Refused =
      "valid CC3-header found\r\naborting: this CC3 map has CR line ends, CC3 lines end with LF\r\n";
  // A map that ends within its prologue shows the missing lines two and three as empty lines. One
  // & still appears, for the attempt to read a line after the prologue.
  const std::string runsOut =
      "valid CC3-header found ... and written\r\n\r\n\r\n&\r\n"
      "aborting: end of input file reached, no \"&\"-line found\r\n";
  struct Row {
    std::string map;
    std::string mapName;  // typed at the map prompt
    std::string console;  // after the map prompt
    std::string output;   // MAP-CC2 afterwards
    std::string explained;  // what the error stream names
    const char* why;
  };
  // In the last row the map's name is empty and the map follows in the answers. The header is read
  // a second time there, which takes "x", and then the input ends as in the row above it, so both
  // show the same console.
  const Row rows[] = {
      {"41\tExample map\n" + lfBody, "map.txt", cc2Refused, "", "map.txt: this CC2 map has LF line ends", "a CC2 map with LF line ends"},
      {"41\n" + lfBody, "map.txt", cc2Refused, "",
       "map.txt: this CC2 map has LF line ends", "41 then LF, the old editor's layout, without any CR"},
      {WithLineEnds(kCc3Prologue + "&s\r\n" + kElementA + "\r\n#\r\n", "\r"), "map.txt",
       cc3Refused, "", "map.txt: this CC3 map has CR line ends", "a CC3 map with CR line ends"},
      {"10 map", "map.txt", runsOut, "", "map.txt: the map ended", "a map with neither CR nor LF is taken"},
      {"", "\n10 map\rx\r", runsOut, "",
       "the console input: the map ended", "a map from the console input is not searched ahead"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Files files = {{"table.txt", kTable},
                         {"map.txt", row.map},
                         {"MAP-CC2", "an earlier result\r"}};
    // No answer to the statistics question is given, as each of these maps is refused before it is
    // asked.
    const RunResult result = RunTarsel(files, "table.txt\n" + row.mapName + "\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kBeforeHeader + row.console, result.console);
    EXPECT_FILES(With(files, "MAP-CC2", row.output), result.files);
    ExpectExplained(result, {row.explained});
  }
}

TEST(TarselMap, SectionStartSearchRunsOut) {
  const std::string aborting =
      "\r\naborting: end of input file reached, no \"&\"-line found\r\n";
  struct Row {
    std::string map;
    std::string console;  // after the map prompt
    const char* why;
  };
  // The console shows one & for each line searched, and one when there is nothing to search: three
  // lines give three, an empty rest gives one. A CC2 line ends at its CR, so the LF of the final
  // CR LF starts one more, empty line and "free" gives two.
  const Row rows[] = {
      {kCc3Prologue + "free\r\n\r\n#not\r\n", kCc3Found + "&&&" + aborting,
       "one & for every free line"},
      {kCc3Prologue, kCc3Found + "&" + aborting, "nothing after prologue line 4"},
      {kCc2Prologue + "free\r\n", kCc2Found + "&&" + aborting,
       "CC2 with CR LF ends: what follows the final CR LF is a line read"},
      {"41\rp2\rp3\r&p4\r", "valid CC2-header found ... and written\r\np2\r\np3\r\n&" + aborting,
       "prologue line 4 is never the section-start line"},
      {kCc3Prologue + "free\r\n\x1a&late\r\n", kCc3Found + "&" + aborting,
       "a Ctrl-Z hides the section-start line after it"},
      {"10 short\r\n",
       "valid CC3-header found ... and written\r\n\r\n\r\n&" + aborting,
       "a file shorter than its prologue"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Files files = {{"table.txt", kTable},
                         {"map.txt", row.map},
                         {"MAP-CC2", "an earlier result\r"}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kBeforeHeader + row.console, result.console);
    // By then the console has already said that the header was written, so the abort has to take
    // back what went into the file.
    EXPECT_FILES(With(files, "MAP-CC2", ""), result.files) << "left empty, not half written";
    ExpectExplained(result, {"map.txt: the map ended before a line beginning with \"&\""});
  }
}

// A map run that reaches the statistics prompt, answered with "no".
struct MapRow {
  std::string map;
  std::string console;  // after the map prompt, up to "job done", collapsed
  // The whole content of MAP-CC2, with CR alone as the line end.
  std::string output;
  const char* why;
};

// Shared by the tests of missing end lines, trailing lines and element lines. A row holds what
// differs; the table, the answers and the text before and after are the same for all. Rows must
// describe runs that complete, since status 0 and the closing text are expected.
void CheckMapRows(std::span<const MapRow> rows) {
  for (const MapRow& row : rows) {
    SCOPED_TRACE(row.why);
    const Files files = {{"table.txt", kTable}, {"map.txt", row.map}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(0, result.exitStatus);
    // With the counter collapsed, a row needs to give just its last number. The raw steps with
    // their backspaces are checked by the tests that use RawCounter.
    EXPECT_BYTES(kBeforeHeader + row.console + kClosing,
                 CollapseProgress(result.console));
    EXPECT_FILES(With(files, "MAP-CC2", row.output), result.files);
  }
}

TEST(TarselMap, MissingEndLine) {
  const std::string unexpected = "unexpected end of input file\r\n";
  // The closing "#" is not in these maps: the program adds it when the input ends without an end
  // line, so that MAP-CC2 is complete in form.
  const std::string twoLines =
      kWrittenPrologue + "&s\r" + kConvertedA + "\r" + kConvertedB + "\r#\r";
  const std::string body = "&s\r\n" + kElementA + "\r\n" + kElementB;
  // The rows vary what follows the last element line. An empty line at the very end must not be
  // converted into a line of sixteen 5s, although an empty line followed by an end line is, as the
  // ElementLines test shows.
  const MapRow rows[] = {
      {kCc3Prologue + body, kCc3Found + "&processing line     2\r\n" + unexpected,
       twoLines, "the last element line without a line end is converted"},
      {kCc3Prologue + body + "\r\n", kCc3Found + "&processing line     2\r\n" + unexpected,
       twoLines, "the last element line ended by CR LF is converted"},
      {kCc3Prologue + body + "\n", kCc3Found + "&processing line     2\r\n" + unexpected,
       twoLines, "the last element line ended by LF is converted"},
      {kCc3Prologue + body + "\r\n\r\n",
       kCc3Found + "&processing line     2\r\n" + unexpected, twoLines,
       "an empty last line is dropped"},
      {kCc2Prologue + body + "\r\n", kCc2Found + "&processing line     2\r\n" + unexpected,
       twoLines, "CC2 with CR LF ends: the empty line after the final CR LF is dropped"},
      {WithLineEnds(kCc2Prologue + body + "\r\n", "\r"),
       kCc2Found + "&processing line     2\r\n" + unexpected, twoLines,
       "CC2 with CR ends: the last element line is converted"},
      {kCc3Prologue + "&s\r\n" + kElementA,
       kCc3Found + "&processing line     1\r\n" + unexpected,
       kWrittenPrologue + "&s\r" + kConvertedA + "\r#\r",
       "a single element line at the end gets its counter step"},
      {kCc3Prologue + "&s\r\n" + kElementA + "\r\n\x1a#end\r\n",
       kCc3Found + "&processing line     1\r\n" + unexpected,
       kWrittenPrologue + "&s\r" + kConvertedA + "\r#\r",
       "a Ctrl-Z hides the end line after it"},
      {kCc3Prologue + "&s\r\n", kCc3Found + "&processing line      \r\n" + unexpected,
       kWrittenPrologue + "&s\r#\r", "the input ends right after the section-start line"},
      {kCc3Prologue + "&s", kCc3Found + "&processing line      \r\n" + unexpected,
       kWrittenPrologue + "&s\r#\r",
       "the section-start line is the last line, without a line end"},
      {kCc2Prologue + "&s\r\n", kCc2Found + "&processing line      \r\n" + unexpected,
       kWrittenPrologue + "&s\r#\r",
       "CC2 with CR LF ends: the input ends right after the section-start line"},
  };
  CheckMapRows(rows);
}

TEST(TarselMap, TrailingLines) {
  const std::string oneElement = "&s\r\n" + kElementA + "\r\n";
  const std::string converted = kWrittenPrologue + "&s\r" + kConvertedA + "\r";
  const std::string counted = kCc3Found + "&processing line     1\r\n";
  // The first line after the end line decides about the tail. When it is empty, everything behind
  // it is dropped, "more" included; when it holds text, all that follows is copied, empty lines
  // too. "end of input file..." has no line end of its own, so the closing text continues on the
  // same console line.
  const MapRow rows[] = {
      {kCc3Prologue + oneElement + "#end\r\n", counted, converted + "#end\r",
       "an end line and nothing after it"},
      {kCc3Prologue + oneElement + "#end", counted, converted + "#end\r",
       "an end line without a line end"},
      {kCc3Prologue + oneElement + "#end\r\n\r\nmore\r\n", counted, converted + "#end\r",
       "an empty first trailing line drops the tail, without a message"},
      {kCc3Prologue + oneElement + "#end\r\nt1\r\nt2\r\n",
       counted + kAdditionalData + "end of input file...", converted + "#end\rt1\rt2\r",
       "two trailing lines are copied, with one message"},
      {kCc3Prologue + oneElement + "#end\r\nt1",
       counted + kAdditionalData + "end of input file...", converted + "#end\rt1\r",
       "a single trailing line without a line end"},
      {kCc3Prologue + oneElement + "#end\r\nt1\r\n\r\n#t3\r\n&t4\r\n",
       counted + kAdditionalData + "end of input file...",
       converted + "#end\rt1\r\r#t3\r&t4\r",
       "later trailing lines are copied whatever they hold"},
      {kCc3Prologue + oneElement + "#end\r\nt1\r\n\x1at2\r\n",
       counted + kAdditionalData + "end of input file...", converted + "#end\rt1\r",
       "a Ctrl-Z ends the trailing lines"},
      {kCc2Prologue + oneElement + "#end\r\nt1\r\nt2\r\n",
       kCc2Found + "&processing line     1\r\n" + kAdditionalData + "end of input file...",
       converted + "#end\rt1\rt2\r\r",
       "CC2 with CR LF ends: the empty line after the final CR LF is a trailing "
       "line too"},
      {kCc3Prologue + "&s\r\n#end\r\n", kCc3Found + "&processing line      \r\n",
       kWrittenPrologue + "&s\r#end\r", "an end line right after the section-start line"},
  };
  CheckMapRows(rows);
}

TEST(TarselMap, ElementLines) {
  struct Row {
    std::string line;
    std::string converted;
    const char* why;
  };
  // Sixteen codes are written whatever the line holds: nine given codes are followed by seven 5s.
  // Numbers are found inside other text, and 65537 is reduced to 16 bits, which leaves 1 and gives
  // 12. In the first long row, 250 letters and the five characters `\t1\t2\t` fill the 255, so
  // both 3s are lost and fourteen 5s follow the 2.
  const Row rows[] = {
      {"k\t1\t2\t3\t1\t2\t3\t1\t2\t3", "k\t12\t2\t-7\t12\t2\t-7\t12\t2\t-7" +
                                          Repeat("\t5", 7) + "\t",
       "missing codes go through entry 0, a missing elevation is empty"},
      {"", Repeat("\t5", 16) + "\t", "an empty line is an element line"},
      {"&x\t1", "&x\t12" + Repeat("\t5", 15) + "\t",
       "a line beginning with & is an element line"},
      {"l\tx1y\t0x1\t65537\t+2\t 3" + Repeat("\t0", 11) + "\t1-0",
       "l\t12\t12\t12\t2\t-7" + Repeat("\t5", 11) + "\t1-0",
       "loose numbers; the elevation is copied as text"},
      {"\t\tm\t\t1\t\t\t2", "m\t12\t2" + Repeat("\t5", 14) + "\t",
       "runs of TABs separate like one"},
      {std::string(250, 'k') + "\t1\t2\t3\t3", std::string(250, 'k') + "\t12\t2" +
                                                  Repeat("\t5", 14) + "\t",
       "a line is cut after 255 characters"},
      {std::string(250, 'k') + "\t1\t2\t3", std::string(250, 'k') + "\t12\t2" +
                                            Repeat("\t5", 14) + "\t",
       "a line of exactly 256 characters loses its last, the code 3"},
  };
  std::vector<MapRow> mapRows;
  for (const Row& row : rows) {
    // An end line is added to each map, so an empty element line is not the last line of the file
    // and is not dropped.
    mapRows.push_back({kCc3Prologue + "&s\r\n" + row.line + "\r\n#\r\n",
                       kCc3Found + "&processing line     1\r\n",
                       kWrittenPrologue + "&s\r" + row.converted + "\r#\r", row.why});
  }
  CheckMapRows(mapRows);
}

TEST(TarselMap, CodesOutsideTheTableBecomeWrecks) {
  // -1 and lastIndex + 1 are outside, lastIndex is inside; the message
  // stands right after the counter, which goes on after it.
  const std::string map = kCc3Prologue + "&s\r\nr\t-1\t4\t3\r\ns\t32768\t2\r\n#\r\n";
  const Files files = {{"table.txt", kTable}, {"map.txt", map}};
  // The statistics are asked for to show that wrecks are not counted as entries: "none" is there
  // for the missing codes and "wood" for the 3, while "grass" is absent because no line holds a 1.
  const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nyes\n");
  EXPECT_EQ(0, result.exitStatus);
  // Each message begins where the counter stopped and ends its line, so the next step's backspaces
  // start on a fresh line. The code 32768 appears as -32768, its value in 16 bits.
  EXPECT_BYTES(kBeforeHeader + kCc3Found +
                   "&processing line      \b\b\b\b\b    1"
                   "invalid input data: -1 translated to 84 = wreck\r\n"
                   "invalid input data: 4 translated to 84 = wreck\r\n"
                   "\b\b\b\b\b    2"
                   "invalid input data: -32768 translated to 84 = wreck\r\n"
                   "\r\n" +
                   kClosing + "none (0) - 5 empty\r\nwood (3) - -7 forest\r\n",
               result.console);
  // The wreck's 84 takes the place of the bad code and the codes beside it are still converted:
  // -1, 4 and 3 give 84, 84 and -7, then thirteen missing codes give 5.
  EXPECT_FILES(With(files, "MAP-CC2",
                    kWrittenPrologue + "&s\r" + "r\t84\t84\t-7" + Repeat("\t5", 13) +
                        "\t\r" + "s\t84\t2" + Repeat("\t5", 14) + "\t\r#\r"),
               result.files);
}

// What the console shows of the counter over `lines` element lines, raw:
// the label and its five blanks, then one step for each line.
std::string RawCounter(int lines) {
  std::string counter = "processing line      ";
  for (int i = 1; i <= lines; ++i) {
    // The counter has 16 bits, so step 32768 is shown as -32768.
    const std::string number = std::to_string(static_cast<int16_t>(i));
    // Numbers are right-aligned in five columns: 12 gets three blanks. "-32768" has six
    // characters, and without the comparison the unsigned difference would wrap to a huge count of
    // blanks.
    counter += "\b\b\b\b\b" + std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') +
               number;
  }
  return counter;
}

TEST(TarselMap, ElementCounterWrapsPast32767) {
  // Two more than the greatest 16-bit number, so that the steps after the wrap, -32768 and -32767,
  // are both seen.
  const int lines = 32769;
  // Empty lines serve as element lines here, which keeps the map small: two bytes for each step of
  // the counter.
  const std::string map =
      kCc3Prologue + "&s\r\n" + Repeat("\r\n", lines) + "#\r\n";
  const Files files = {{"table.txt", kTable}, {"map.txt", map}};
  const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(kBeforeHeader + kCc3Found + "&" + RawCounter(lines) + "\r\n" + kClosing,
               result.console);
  // Checks the wrap against literal text too, as the comparison above rests on RawCounter, which
  // does the same arithmetic as is expected of the program.
  EXPECT_NE(std::string::npos,
            result.console.find("\b\b\b\b\b32767\b\b\b\b\b-32768\b\b\b\b\b-32767\r\n"));
  EXPECT_FILES(With(files, "MAP-CC2",
                    kWrittenPrologue + "&s\r" + Repeat(Repeat("\t5", 16) + "\t\r", lines) +
                        "#\r"),
               result.files);
}

// Lines are taken in place from the read buffer where they can be. A map
// of more than two blocks, with a key padded so that an element line's LF,
// or its CR, falls on the last byte of the first block, comes out as any
// other.
TEST(TarselMap, LineEndOnTheLastByteOfARead) {
  const std::string element = "\t1\t2\t3\t1\t2\t3\t1\t2\t3";
  const std::string converted = "\t12\t2\t-7\t12\t2\t-7\t12\t2\t-7" + Repeat("\t5", 7) + "\t";
  const size_t block = kFileBufferSize;
  // Offsets count from 0, so `block - 1` puts the LF on the first block's last byte. With `block`
  // the CR is that last byte and the LF opens the second block; with `block - 2` the line ends one
  // byte before the edge.
  for (const size_t lastByte : {block - 1, block, block - 2}) {
    SCOPED_TRACE(lastByte);
    std::string map = kCc3Prologue + "&s\r\n";
    std::string output = kWrittenPrologue + "&s\r";
    int lines = 0;
    // Appends the same line to the map and to the expected output, converted, and counts it, so
    // that the three cannot drift apart while the map is filled to a size.
    auto add = [&](const std::string& key) {
      map += key + element + "\r\n";
      output += key + converted + "\r";
      ++lines;
    };
    while (map.size() + 2 * (element.size() + 3) < lastByte) add("k");
    // The padded key puts this line's LF on `lastByte`.
    add(std::string(lastByte + 1 - map.size() - element.size() - 2, 'p'));
    // The loop before stops while room for more than one short line is left, so the padded key has
    // between 3 and 23 characters: its length cannot fall below zero, and the line stays far from
    // the cut at 255.
    ASSERT_EQ(lastByte, map.size() - 1);
    while (map.size() < 2 * block + 100) add("k");
    map += "#\r\n";
    const Files files = {{"table.txt", kTable}, {"map.txt", map}};
    const RunResult result = RunTarsel(files, "table.txt\nmap.txt\nno\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Found + "&" + RawCounter(lines) + "\r\n" + kClosing,
                 result.console);
    EXPECT_FILES(With(files, "MAP-CC2", output + "#\r"), result.files);
  }
}

// A map whose line ends fit its layout is taken, whatever ends the lines
// after the first that fits; and a map from the console input converts
// the same when the console hands it over in two pieces.
TEST(TarselMap, LineEndsThatFitAreTakenWhereverTheyStand) {
  // LF up to the section start, CR after it: a CC3 map that fits.
  const std::string mixed = WithLineEnds(kCc3Prologue + "&s\r\n", "\n") + kElementA + "\r#\r";
  const RunResult result = RunTarsel({{"table.txt", kTable}, {"map.txt", mixed}}, "table.txt\nmap.txt\nno\n");
  EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
  EXPECT_NE(std::string::npos, result.console.find("valid CC3-header found ... and written"));

  const std::string map = "41 console map\rheader again\rp2\rp3\rp4\r&s\r" + kElementA + "\r#\r";
  const RunResult whole = RunTarsel({{"table.txt", kTable}}, "table.txt\n\n" + map);
  ASSERT_EQ(0, whole.exitStatus);
  ProgramRun inPieces{TARSEL_PATH, {{"table.txt", kTable}}, "table.txt\n\n" + map.substr(0, 20), {}, ""};
  inPieces.alongsideAfter = "valid CC2-header found";
  inPieces.alongside = [](const std::string&, const std::function<void()>&) {};
  inPieces.laterInput = map.substr(20);
  const RunResult pieces = ::Run(inPieces);
  EXPECT_EQ(0, pieces.exitStatus);
  EXPECT_BYTES(whole.console, pieces.console);
  EXPECT_FILES(whole.files, pieces.files);
}

TEST(TarselMap, HeaderReadAgainFromTheConsoleInput) {
  // With the map read from the console input, reading the header again
  // goes on where the header test stopped, so the next line is taken as the
  // header; one shorter than two characters is padded with blanks, so that
  // "41" is written whole.
  struct Row {
    std::string line;    // the line after "10 test map"
    std::string header;  // the header written into MAP-CC2
    const char* why;
  };
  // The first two characters are replaced by "41" after the padding: an empty line becomes two
  // blanks and then "41", "4" becomes "4 " and then "41", and "ab c" keeps " c" behind the new
  // signature.
  const Row rows[] = {
      {"", "41", "an empty line"},
      {"4", "41", "a line of one character"},
      {"ab c", "41 c", "a longer line keeps what follows its first two characters"},
  };
  // The prologue without its first line, since the header "10 test map" is given separately below,
  // with the row's line between the two.
  const std::string prologue =
      WithLineEnds(kCc3Prologue.substr(kCc3Prologue.find("\r\n") + 2), "\n");
  const Files files = {{"table.txt", kTable}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The empty second answer selects the console input as the map. The input ends after the "#"
    // line, so the statistics question gets an empty answer and nothing is printed for it.
    const RunResult result = RunTarsel(
        files, "table.txt\n\n10 test map\n" + row.line + "\n" + prologue + "&s\n#\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Found + "&processing line      \r\n" + kClosing,
                 result.console);
    // The line typed as "10 test map" decides the layout but does not reach the output; the second
    // reading supplies the header that does.
    EXPECT_FILES(With(files, "MAP-CC2",
                      row.header + "\rprologue two\rprologue three\rprologue four\r&s\r#\r"),
                 result.files);
  }
}

// ---------------------------------------------------------------------------
// Failures of the platform. The user's interrupt is tested with those of
// Vennick in tests/interrupt_test.cc.

TEST(TarselFailure, Cases) {
  struct Row {
    Files files;
    Prepare prepare;
    std::string input;
    std::string console;  // after the introduction, collapsed
    int exitStatus;
    Files left;
    std::vector<std::string> explained;  // facts the error stream names
    const char* why;
  };
  // With an earlier result in place, the rows with an unusable map name show that the map is
  // opened before MAP-CC2 is emptied: the old content has to survive.
  const Files earlier = With(kTableAndMap, "MAP-CC2", "an earlier result\r");
  // The exit status repeats the number of the runtime error. The group before the colon is 0001
  // when the table or the map cannot be opened and 0002 when it is MAP-CC2. PlatformError supplies
  // the code behind the colon where the systems report different ones.
  const Row rows[] = {
      {{{"map.txt", kCc3Map}}, {}, "table.txt\n", "Runtime error 002 at 0001:0002.\r\n", 2,
       {{"map.txt", kCc3Map}}, {"table.txt: no such file"}, "the table file is missing"},
      {kTableAndMap, {}, "nodir/table.txt\n",
       "Runtime error 003 at 0001:" + PlatformError("0002", "0003") + ".\r\n", 3,
       kTableAndMap, {"nodir/table.txt: a folder in the name does not exist"}, "a directory in the table's name is missing"},
      {kTableAndMap, MakeDirectory("tables"), "tables\n",
       "Runtime error 005 at 0001:" + PlatformError("0015", "0005") + ".\r\n", 5,
       With(kTableAndMap, "tables", "<directory>"), {"tables: is a folder"}, "the table name names a directory"},
      {{{"table.txt", kTable}, {"MAP-CC2", "an earlier result\r"}}, {},
       "table.txt\nmap.txt\n",
       kTableLoaded + kMapPrompt + "Runtime error 002 at 0001:0002.\r\n", 2,
       {{"table.txt", kTable}, {"MAP-CC2", "an earlier result\r"}},
       {"map.txt: no such file"}, "the map file is missing; MAP-CC2 is not touched"},
      {earlier, {}, "table.txt\nnodir/map.txt\n",
       kTableLoaded + kMapPrompt + "Runtime error 003 at 0001:" +
           PlatformError("0002", "0003") + ".\r\n",
       3, earlier, {"nodir/map.txt: a folder"}, "a directory in the map's name is missing"},
      {earlier, {}, "table.txt\nmap.txt/x\n",
       kTableLoaded + kMapPrompt + "Runtime error 003 at 0001:" +
           PlatformError("0014", "0003") + ".\r\n",
       3, earlier, {"map.txt/x: a folder"}, "a file stands for a directory in the map's name"},
      {earlier, MakeDirectory("maps"), "table.txt\nmaps\n",
       kTableLoaded + kMapPrompt + "Runtime error 005 at 0001:" +
           PlatformError("0015", "0005") + ".\r\n",
       5, With(earlier, "maps", "<directory>"), {"maps: is a folder"}, "the map name names a directory"},
      {kTableAndMap, MakeDirectory("MAP-CC2"), "table.txt\nmap.txt\n",
       kTableLoaded + kMapPrompt + "Runtime error 005 at 0002:" +
           PlatformError("0015", "0005") + ".\r\n",
       5, With(kTableAndMap, "MAP-CC2", "<directory>"), {"MAP-CC2: is a folder"}, "MAP-CC2 is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunTarsel(row.files, row.input, row.prepare);
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    EXPECT_BYTES(kIntroduction + row.console, CollapseProgress(result.console));
    // Directories appear in the file set as "<directory>", so one that stood in the way must still
    // be there after the run.
    EXPECT_FILES(row.left, result.files);
    ExpectExplained(result, row.explained);
  }
}

TEST(TarselFailure, ConsoleOutputWithoutReader) {
  // A console output that nobody reads any more fails the next console
  // write with EPIPE, and the run ends as after any failed write, not by
  // SIGPIPE: the map, named MAP-CC2, keeps its content and the copy written
  // aside is removed. The failure line has nowhere to go.
  const int lines = 30000;  // the counter alone shows about 300 KB
  const std::string map = kCc3Prologue + "&s\r\n" + Repeat("\r\n", lines) + "#\r\n";
  // What a run with a reader would show in full. It is the measure for the shortened console below
  // and not what is expected to arrive.
  const std::string dialogue =
      kBeforeHeader + kCc3Found + "&" + RawCounter(lines) + "\r\n" + kClosing;
  const Files files = {{"table.txt", kTable}, {"MAP-CC2", map}};
  struct Row {
    std::string readerLeavesAfter;
    const char* why;
  };
  const Row rows[] = {
      {"", "the reader has gone before the program starts"},
      {"processing line", "the reader goes during the pass, while the result is written aside"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run;
    run.program = TARSEL_PATH;
    run.files = files;
    run.input = "table.txt\nMAP-CC2\nno\n";
    run.readerLeavesAfter = row.readerLeavesAfter;
    const RunResult result = ::Run(run);
    // EPIPE; Wine gives the Windows programs ERROR_PIPE_NOT_CONNECTED.
    EXPECT_EQ(RunsUnderWine() ? 233 : 32, result.exitStatus);
    // Makes sure that the reader did not leave too early. An empty text is found in any string, so
    // this holds by itself in the first row.
    EXPECT_NE(std::string::npos, result.console.find(row.readerLeavesAfter));
    EXPECT_LT(result.console.size(), dialogue.size());
    // How much arrives depends on timing, so no exact length is asked for: what was read has to be
    // a true beginning of the dialogue, and the check before requires it to be shorter than the
    // whole.
    EXPECT_BYTES(dialogue.substr(0, result.console.size()), result.console);
    ExpectExplained(result, {"the console output", "nobody reads it"});
    // Once MAP-CC2 was begun, the explanation says what became of it.
    EXPECT_EQ(!row.readerLeavesAfter.empty(),
              result.errors.find("MAP-CC2 is as it was before this run") != std::string::npos)
        << result.errors;
    EXPECT_FILES(files, result.files);
  }
}

// ---------------------------------------------------------------------------
// Names typed at the prompts.

TEST(TarselNames, TheWholeAnswerIsTheName) {
  struct Prompt {
    std::string content;  // what the file named holds
    std::string decoy;    // what a shortened name would lead to
    std::string before;   // the answer before the name
    std::string after;    // the answers after it
    Files others;
    std::string failedAfter;  // the console before the failure line
    const char* why;
  };
  // The decoys would be noticed at once: a table of just a title has no definitions, and "11
  // decoy" is no valid header. A program that opened a shortened name would therefore show a
  // different console and end with status 1.
  const Prompt prompts[] = {
      {kTable, "T\r\n", "", "map.txt\nno\n", {{"map.txt", kCc3Map}}, kIntroduction,
       "the table prompt"},
      {kCc3Map, "11 decoy\r\n", "table.txt\n", "no\n", {{"table.txt", kTable}}, kBeforeHeader,
       "the map prompt"},
  };
  for (const Prompt& prompt : prompts) {
    SCOPED_TRACE(prompt.why);
    for (const TypedName& name : TypedNameCases()) {
      SCOPED_TRACE(name.why);
      // The same content is stored under each name in turn, so the expected console and MAP-CC2 do
      // not depend on how the name is spelled.
      Files files = With(prompt.others, name.file, prompt.content);
      if (!name.decoy.empty()) files[name.decoy] = prompt.decoy;
      const RunResult result =
          RunTarsel(files, prompt.before + name.typed + "\n" + prompt.after);
      // Names marked as not opening must fail with status 2 and leave the directory alone, even
      // though a decoy may lie under a shorter form of them.
      if (name.opens) {
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing, result.console);
        EXPECT_FILES(With(files, "MAP-CC2", kCc3Result), result.files);
      } else {
        EXPECT_EQ(2, result.exitStatus);
        EXPECT_BYTES(prompt.failedAfter + "Runtime error 002 at 0001:0000.\r\n",
                     result.console);
        EXPECT_FILES(files, result.files);
      }
    }
  }
}

// Names as a drag-and-drop or "Copy as path" types them. The name as typed
// is tried first; only when it opens nothing and it is wholly in one pair
// of single or double quotes (blanks around them aside) is what is inside
// opened. A blank at either end of a name that opens nothing gets a hint.
TEST(TarselNames, TypedNamesCases) {
  const std::string quotedMap = "'map.txt'";  // a file whose name holds the quotes
  struct Row {
    std::string typed;   // at the map prompt
    Files extra;         // beside the table and map.txt
    int exitStatus;
    std::vector<std::string> facts;  // of the explanation, when it fails
    bool onWindows;
    const char* why;
  };
  // The fourth row settles the order of the attempts: both 'map.txt' with its quotes and map.txt
  // exist, and status 1 with a complaint about the first line shows that the quoted file was the
  // one opened. Were the quotes removed first, the run would succeed.
  const Row rows[] = {
      {"\"map.txt\"", {}, 0, {}, true, "in double quotes, as \"Copy as path\" gives it"},
      {"'map.txt' ", {}, 0, {}, true, "in single quotes with a blank after, as a terminal drops it"},
      {"  \"my map.txt\"  ", {{"my map.txt", kCc3Map}}, 0, {}, true, "blanks around, and inside"},
      {quotedMap, {{quotedMap, "11 not a map\r\n"}}, 1, {"'map.txt': the first line"}, true,
       "a name that really holds the quotes opens as typed"},
      {"'nothing.txt'", {}, 2, {"'nothing.txt': no such file", "inside its quotes"}, true,
       "quoted, and no file either way"},
      // Windows drops a blank at the end of a name itself.
      {"map.txt ", {}, 2, {"\"map.txt \": no such file", "ends with a blank"}, false,
       "a blank after the name, without quotes"},
  };
  // One run with a plainly typed name is the reference for the successful rows. It can serve them
  // all because the console does not repeat the name and every map that opens holds the same text.
  const RunResult plain = RunTarsel(kTableAndMap, "table.txt\nmap.txt\nno\n");
  for (const Row& row : rows) {
    if (RunsUnderWine() && !row.onWindows) continue;
    SCOPED_TRACE(row.why);
    Files files = kTableAndMap;
    // insert keeps entries that are already there, so a row can add files beside the table and the
    // map but cannot replace these two.
    files.insert(row.extra.begin(), row.extra.end());
    const RunResult result = RunTarsel(files, "table.txt\n" + row.typed + "\nno\n");
    EXPECT_EQ(row.exitStatus, result.exitStatus) << Visible(result.errors);
    if (row.exitStatus == 0) {
      EXPECT_BYTES(plain.console, result.console);
      // at() throws when MAP-CC2 is missing, which fails the test instead of comparing with an
      // empty string.
      EXPECT_BYTES(plain.files.at("MAP-CC2"), result.files.at("MAP-CC2"));
      EXPECT_EQ("", result.errors);
    } else {
      ExpectExplained(result, row.facts);
    }
  }
}

// Answers piped as PowerShell 5.1 pipes text (`Get-Content answers.txt |
// .\Tarsel.exe`): in its $OutputEncoding, ASCII, each line ended with CR
// LF. The run is the one of the same answers ended with LF.
TEST(TarselNames, AnswersAsPowerShellPipesThem) {
  const RunResult piped = RunTarsel(kTableAndMap, "table.txt\r\nmap.txt\r\nyes\r\n");
  const RunResult plain = RunTarsel(kTableAndMap, "table.txt\nmap.txt\nyes\n");
  EXPECT_EQ(0, piped.exitStatus);
  EXPECT_BYTES(plain.console, piped.console);
  EXPECT_FILES(plain.files, piped.files);
  EXPECT_EQ("", piped.errors);
}

// Answers files as Windows tools save them. On Windows a UTF-8 mark is
// dropped and UTF-16 LE is read as the text it holds; elsewhere the bytes
// are the names, as ever. A UTF-8 name outside ASCII opens its file on
// both.
TEST(TarselNames, AnswersFilesInWindowsEncodings) {
  auto utf16 = [](const std::string& ascii) {
    std::string raw = "\xFF\xFE";
    for (const char c : ascii) raw += std::string{c, '\0'};
    return raw;
  };
  auto utf16BigEndian = [](const std::string& ascii) {
    std::string raw = "\xFE\xFF";
    for (const char c : ascii) raw += std::string{'\0', c};
    return raw;
  };
  const std::string answers = "table.txt\r\nmap.txt\r\nno\r\n";
  const struct Row {
    std::string answers;
    std::string mapName;
    bool opensEverywhere;
    const char* why;
  } rows[] = {
      {"\xEF\xBB\xBF" + answers, "map.txt", false, "UTF-8 with a mark (Notepad, Set-Content)"},
      {utf16(answers), "map.txt", false, "UTF-16 LE with a mark (PowerShell 5.1 >, Out-File)"},
      {utf16BigEndian(answers), "map.txt", false, "UTF-16 BE with a mark (Notepad's Unicode big endian)"},
      {"table.txt\r\nm\xC3\xA4p one.txt\r\nno\r\n", "m\xC3\xA4p one.txt", true,
       "UTF-8 without a mark, a name outside ASCII"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Files files = {{"table.txt", kTable}, {row.mapName, kCc3Map}};
    ProgramRun run{TARSEL_PATH, With(files, "answers.txt", row.answers), "", {}, ""};
    run.inputFile = "answers.txt";
    const RunResult result = ::Run(run);
    if (row.opensEverywhere || RunsUnderWine()) {
      ProgramRun plain{TARSEL_PATH, With(kTableAndMap, "answers.txt", answers), "", {}, ""};
      plain.inputFile = "answers.txt";
      const RunResult expected = ::Run(plain);
      EXPECT_EQ(0, result.exitStatus);
      EXPECT_BYTES(expected.console, result.console);
      EXPECT_BYTES(expected.files.at("MAP-CC2"), result.files.at("MAP-CC2"));
    } else {
      EXPECT_EQ(2, result.exitStatus);
      EXPECT_FILES(run.files, result.files);
    }
  }
}

// A table or a map that is not a regular file is refused at its opening,
// at once, before MAP-CC2 is created: a FIFO would wait for a writer,
// /dev/zero never ends, and neither can be read again from the start.
TEST(TarselFailure, NotARegularFile) {
  for (const SpecialFile& special : SpecialFiles()) {
    const std::string failure = "Runtime error 005 at 0001:" + special.platformError + ".\r\n";
    for (const bool asTable : {true, false}) {
      SCOPED_TRACE(std::string(special.why) + (asTable ? " as the table" : " as the map"));
      ProgramRun run;
      run.program = TARSEL_PATH;
      run.files = kTableAndMap;
      // As the map, the special file needs a good table answered before it; as the table, it is
      // the first and last answer that is read.
      run.input = (asTable ? "" : "table.txt\n") + special.name + "\n";
      run.prepare = special.prepare;
      // A limit, because the failure looked for is a run that waits or reads without end, and that
      // would otherwise hold up the whole test program.
      run.timeLimit = std::chrono::seconds(10);
      const RunResult result = ::Run(run);
      EXPECT_EQ(5, result.exitStatus);
      EXPECT_BYTES(kIntroduction + (asTable ? "" : kTableLoaded + kMapPrompt) + failure,
                   result.console);
      // Nothing is created, and the special file is left alone.
      Files left = kTableAndMap;
      left.insert(special.shown.begin(), special.shown.end());
      EXPECT_FILES(left, result.files);
    }
  }
}

// The same under the output's name: refused before anything is written,
// rather than a wait for a FIFO's reader or a result that a device swallows.
TEST(TarselFailure, OutputNameThatIsNotARegularFile) {
  for (const SpecialFile& special : SpecialFiles()) {
    if (special.name == "sock") continue;  // a socket under MAP-CC2 is the case of the FIFO
    SCOPED_TRACE(special.why);
    // The special file is made first and MAP-CC2 then becomes a link to it, so the output's name
    // leads to something that is not a regular file. The reference to `special` is good for as
    // long as it is used, since the run ends within the same pass of the loop.
    const Prepare prepare = [&special](const std::string& directory) {
      special.prepare(directory);
      MakeSymbolicLink(special.name, "MAP-CC2")(directory);
    };
    const RunResult result = RunTarsel(kTableAndMap, "table.txt\nmap.txt\nno\n", prepare);
    EXPECT_EQ(5, result.exitStatus);
    // The failure comes after the map prompt and carries 0002, the output's number: the map itself
    // was opened without trouble.
    EXPECT_BYTES(kBeforeHeader + "Runtime error 005 at 0002:" +
                     special.platformError + ".\r\n",
                 result.console);
    // The link must still be a link to the same name. A result renamed over it would show up as a
    // regular file here.
    Files left = With(kTableAndMap, "MAP-CC2", "-> " + special.name);
    left.insert(special.shown.begin(), special.shown.end());
    EXPECT_FILES(left, result.files);
  }
}

// A table and a map reached through symbolic links are read as the files
// they lead to.
TEST(TarselRun, TableAndMapThroughSymbolicLinks) {
  const Prepare links = [](const std::string& directory) {
    MakeSymbolicLink("table.txt", "t")(directory);
    MakeSymbolicLink("map.txt", "m")(directory);
  };
  // The statistics are requested as well, so the full console can be compared with that of a run
  // on the plain names.
  const RunResult result = RunTarsel(kTableAndMap, "t\nm\nyes\n", links);
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing + kStatistics, result.console);
  Files left = With(kTableAndMap, "MAP-CC2", kCc3Result);
  // Links appear in the file set as "-> " and their target, so this checks that the run left them
  // as links.
  left["t"] = "-> table.txt";
  left["m"] = "-> map.txt";
  EXPECT_FILES(left, result.files);
}

// ---------------------------------------------------------------------------
// The map file is MAP-CC2 itself.

// The same names, but the map typed is a copy, so that MAP-CC2 is written
// as any other output. The copy itself is left out of the directory.
RunResult RunOnCopy(const MapAsOutput& names, const std::string& map,
                    const std::string& answers) {
  // The directory is laid out just as for the real case, hard or symbolic link included, and the
  // name typed is the one difference. What the two runs show can therefore be compared directly.
  RunResult result = RunWithNames(names, map, "copy.txt", {{"copy.txt", map}}, answers, {});
  // erase returns how many entries it removed, so this also checks that the run left the copy in
  // place.
  EXPECT_EQ(1u, result.files.erase("copy.txt"));
  return result;
}

// What the name MAP-CC2 leads to: its content, or that of the file its
// link names.
std::string ContentOfMapCc2(const Files& files) {
  std::string content = files.count("MAP-CC2") ? files.at("MAP-CC2") : "<missing>";
  // One link is followed, which is enough for the layouts in kMapAsOutput: for {"MAP-CC2", "->
  // map.txt"} the content of map.txt is returned. A missing file gives a marker text, so a
  // comparison fails with a readable difference.
  if (content.rfind("-> ", 0) == 0) {
    const std::string target = content.substr(3);
    content = files.count(target) ? files.at(target) : "<missing " + target + ">";
  }
  return content;
}

TEST(TarselMapAsOutput, BadHeaderKeepsTheMap) {
  struct Row {
    std::string map;
    std::string console;  // after the map prompt
    const char* why;
  };
  const Row rows[] = {
      {"11 not a map\r\n" + kCc3Prologue, "aborting: no CC3-header: 11 not a map\r\n",
       "no signature"},
      {WithLineEnds(kCc2Prologue, "\n"),
       "valid CC2-header found\r\naborting: this CC2 map has LF line ends, CC2 lines end with CR\r\n",
       "line ends that do not fit the layout"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    for (const MapAsOutput& names : kMapAsOutput) {
      SCOPED_TRACE(names.why);
      const RunResult result = RunOnMapAsOutput(names, row.map, "no\n");
      EXPECT_EQ(1, result.exitStatus) << "refused";
      EXPECT_BYTES(kBeforeHeader + row.console, result.console);
      // The same refusals empty MAP-CC2 when it is a separate output file. Here that would destroy
      // the user's map, so every name must still lead to the original content.
      EXPECT_FILES(Before(names, row.map), result.files);
    }
  }
}

TEST(TarselMapAsOutput, CompletedRunPutsTheResultInPlace) {
  for (const MapAsOutput& names : kMapAsOutput) {
    SCOPED_TRACE(names.why);
    // The run on the copy is the reference: reading the map under the output's own name must
    // change neither the console nor the content that MAP-CC2 leads to.
    const RunResult onCopy = RunOnCopy(names, kCc3Map, "yes\n");
    EXPECT_EQ(0, onCopy.exitStatus);
    EXPECT_BYTES(kCc3Result, ContentOfMapCc2(onCopy.files));
    const RunResult result = RunOnMapAsOutput(names, kCc3Map, "yes\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(onCopy.console, result.console);
    EXPECT_BYTES(ContentOfMapCc2(onCopy.files), ContentOfMapCc2(result.files));
    // The layouts differ in what is left beside the result. With a hard link, MAP-CC2 becomes a
    // file of its own and map.txt keeps the old map; with a symbolic link, the link stays and its
    // target holds the result.
    EXPECT_FILES(AfterCompletedRun(names, kCc3Map, kCc3Result), result.files);
  }
}

TEST(TarselMapAsOutput, NameInAnotherCase) {
  // Windows takes a name in any case: "map-cc2" is MAP-CC2, and the result
  // takes its place once complete. Here it names no file.
  const MapAsOutput names = {"named map-cc2", "map-cc2", "MAP-CC2", "", "", ""};
  const RunResult result = RunOnMapAsOutput(names, kCc3Map, "yes\n");
  // The same typed name has two outcomes, a completed run or a missing file, depending on whether
  // the system tells upper from lower case in names.
  if (RunsUnderWine()) {
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing + kStatistics, result.console);
    EXPECT_FILES(AfterCompletedRun(names, kCc3Map, kCc3Result), result.files);
  } else {
    EXPECT_EQ(2, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + "Runtime error 002 at 0001:0002.\r\n", result.console);
    EXPECT_FILES(Before(names, kCc3Map), result.files);
  }
}

TEST(TarselMapAsOutput, SectionStartSearchRunningOutKeepsTheMap) {
  const std::string map = kCc3Prologue + "free\r\n";
  for (const MapAsOutput& names : kMapAsOutput) {
    SCOPED_TRACE(names.why);
    const RunResult result = RunOnMapAsOutput(names, map, "no\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    // The console says "and written" although the map keeps its content: the header went to a copy
    // written aside, which the abort discards.
    EXPECT_BYTES(kBeforeHeader + kCc3Found +
                     "&\r\naborting: end of input file reached, no \"&\"-line found\r\n",
                 result.console);
    EXPECT_FILES(Before(names, map), result.files);
  }
}

TEST(TarselMapAsOutput, AnswersReadFromMapCc2) {
  // `Tarsel < MAP-CC2`: the console input is the file named MAP-CC2. It
  // keeps the answers unless the run completes.
  const std::string answers = "table.txt\nmap.txt\nno\n";
  struct Row {
    std::string map;
    int exitStatus;
    std::string console;  // after the map prompt
    std::string left;     // in MAP-CC2
    const char* why;
  };
  // The first two rows stop at different points, before and after the header is accepted, and in
  // both the answers have to survive. In the last, the file is replaced although it is also the
  // open console input.
  const Row rows[] = {
      {"11 not a map\r\n", 1, "aborting: no CC3-header: 11 not a map\r\n", answers,
       "a header without a signature"},
      {kCc3Prologue + "free\r\n", 1,
       kCc3Found + "&\r\naborting: end of input file reached, no \"&\"-line found\r\n", answers,
       "no section-start line"},
      {kCc3Map, 0, kCc3Conversion + kClosing, kCc3Result, "a completed run puts its result there"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run;
    run.program = TARSEL_PATH;
    run.files = {{"table.txt", kTable}, {"map.txt", row.map}, {"MAP-CC2", answers}};
    run.inputFile = "MAP-CC2";
    const RunResult result = ::Run(run);
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    // In the completed run the closing text comes without statistics, so the "no" was still read
    // correctly from the file that the result was to replace.
    EXPECT_BYTES(kBeforeHeader + row.console, result.console);
    EXPECT_FILES(With(run.files, "MAP-CC2", row.left), result.files);
  }
}

}  // namespace
