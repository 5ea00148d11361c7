// Unit tests of the translation table: loading a table file and looking
// codes up, with the usage statistics the lookups leave.
#include "converter/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/textfile_test.h"

namespace {

class TableTest : public ConsoleDeathTest {};

// In the child: loads "table.txt", looks up every code from -1 to
// `highest`, shows the statistics, and hands over "code=cc2" for each code
// the table covers.
[[noreturn]] void LoadAndLookUp(int highest) {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
  LoadTranslationTable({Text("table.txt")});
  std::string found;
  for (int code = -1; code <= highest; ++code) {
    int16_t cc2 = 0;
    if (TranslateValue(static_cast<int16_t>(code), cc2)) {
      found += std::to_string(code) + "=" + std::to_string(cc2) + " ";
    }
  }
  // Every code looked up counts as translated.
  PrintUsageStatistics([highest](int16_t code) { return code <= highest; });
  WriteWhole("result.txt", found);
  EndProgram();
}

std::string Entries(int count) {
  std::string entries;
  for (int code = 0; code < count; ++code) {
    entries += "e" + std::to_string(code) + "\t" + std::to_string(code) + "\t" +
               std::to_string(code + 1) + "\r\n";
  }
  return entries;
}

TEST_F(TableTest, LoadingAndLookupCases) {
  const std::string table = "T\r\n&\r\nz\t0\t1\tzero\r\na\t1\t2\tone\r\nb\t2\t2\ttwo\r\n#\r\n";
  const std::string statistics = "z (0) - 1 zero\r\na (1) - 2 one\r\n";
  const struct Row {
    std::string table;
    int highest;
    std::string found;
    std::string console;  // the statistics after every lookup
    const char* why;
  } rows[] = {
      {table, 4, "0=1 1=2 2=2 ", statistics,
       "codes 0 to 2; an entry that keeps its code is not in the statistics"},
      {LfOnly(table), 4, "0=1 1=2 2=2 ", statistics, "the same table with LF line ends"},
      {"T\r\n&\r\nz\t0\r\na\t1\t-3\r\n", 2, "0=0 1=-3 ", "a (1) - -3 \r\n",
       "a missing CC2 code is 0; a negative one is kept; no end line"},
      {"T\r\n&\r\n" + Entries(1005) + "#\r\n", 1002, "", "", "only the first 1001 entries count"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("table.txt", row.table);
    EXPECT_EXIT(RunToEnd([&] { LoadAndLookUp(row.highest); }), testing::ExitedWithCode(0), "");
    const std::string console = ConsoleOutput();
    if (row.highest > 1000) {
      EXPECT_NE(std::string::npos, console.find("e1000 (1000) - 1001 \r\n"));
      EXPECT_EQ(std::string::npos, console.find("e1001"));
    } else {
      EXPECT_TRUE(console.ends_with(row.console)) << Visible(console);
      EXPECT_EQ(row.found, Result());
    }
  }
}

// The title of a draft names as many whole maps as fit 200 characters,
// never a bare "for, and 1 more", and no name can break its line.
TEST(DraftTitle, Cases) {
  const std::string prefix = "draft translation table for ";
  const std::string fits(200 - prefix.size(), 'f');
  const std::string longName(250, 'n');
  const struct Row {
    std::vector<std::string> maps;
    std::string title;
    const char* why;
  } rows[] = {
      {{"a.txt", "b.txt"}, prefix + "a.txt, b.txt", "names that fit"},
      {{fits}, prefix + fits, "a name that fills the 200 characters exactly"},
      {{fits, "b.txt"}, prefix + std::string(78, 'f') + "..." + std::string(79, 'f') + ", b.txt",
       "the same name with one more: cut, with room kept for the count"},
      {{longName}, prefix + std::string(84, 'n') + "..." + std::string(85, 'n'),
       "a first name too long: cut in its middle"},
      {{"a.txt", longName, "c.txt"}, prefix + "a.txt, and 2 more", "a later name too long: counted"},
      {{"\r&x.txt", "#y.txt"}, prefix + "$'\\r&x.txt', #y.txt", "a CR is shown escaped, never a line end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const std::string title = DraftTitle(row.maps);
    EXPECT_EQ(row.title, title);
    EXPECT_LE(title.size(), 200u);
  }
}

// What a cell of a table made by hand would do once the table is loaded:
// refused where the table would load otherwise than the cell shows.
TEST(JudgeTableCell, Cases) {
  const struct Row {
    TableColumn column;
    std::string text;
    bool refused;
    std::string words;  // a part of them
    const char* why;
  } rows[] = {
      {TableColumn::Cc2Code, "-32768", false, "", "the lowest code"},
      {TableColumn::Cc2Code, "+32767", false, "", "the highest, with a sign"},
      {TableColumn::Cc2Code, "32768", true, "-32768 to 32767", "past 16 bits: nothing is wrapped"},
      {TableColumn::Cc2Code, "-32769", true, "-32768 to 32767", "below 16 bits"},
      {TableColumn::Cc2Code, "99999999999999999999", true, "-32768 to 32767", "past what any number holds"},
      {TableColumn::Cc2Code, "12a", true, "whole number", "a letter after the digits"},
      {TableColumn::Cc2Code, "", true, "whole number", "empty: the loader would read 0"},
      {TableColumn::Cc2Code, "+-3", true, "whole number", "two signs"},
      {TableColumn::Name, "", true, "shifts the fields", "an empty name"},
      {TableColumn::Name, "#grass", true, "ends the table", "a name that begins with #"},
      {TableColumn::Name, "&grass", true, "starts the entries", "a name that begins with &"},
      {TableColumn::Name, "tall\tgrass", true, "TAB", "a TAB"},
      {TableColumn::Description, "a\r\nb", true, "line end", "a line end"},
      {TableColumn::Description, "", false, "", "an empty description is the last field"},
      {TableColumn::Name, "grass # or & inside", false, "", "# and & after the first character"},
      {TableColumn::Name, std::string(21, 'n'), false, "keeps the first 20 characters: " + std::string(20, 'n'),
       "a name past 20 characters is cut"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const CellVerdict verdict = JudgeTableCell(row.column, row.text);
    EXPECT_EQ(row.refused, verdict.refused);
    EXPECT_EQ(row.words.empty(), verdict.words.empty()) << verdict.words;
    EXPECT_NE(std::string::npos, verdict.words.find(row.words)) << verdict.words;
  }
  const TableEntryText entries[] = {{"open", "0", "open ground"}, {"grass", "12", ""}};
  EXPECT_EQ("T\r\n&\r\nopen\t0\t0\topen ground\r\ngrass\t1\t12\t\r\n#\r\n", TableFileText("T", entries));
}

}  // namespace
