// Unit tests of the conversion: element lines converted through a loaded
// table, in-process, with the console lines that a code outside the table
// brings.
#include "converter/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "converter/table.h"
#include "maptext/textfile_test.h"
#include "tests/tarsel_fixtures.h"

namespace {

using namespace tarsel;

class ConversionTest : public ConsoleDeathTest {};

// In the child: loads "table.txt", converts the map named in "console.in"
// and ends.
[[noreturn]] void Convert() {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
  LoadTranslationTable({Text("table.txt")});
  ConvertMapFile();
  EndProgram();
}

TEST_F(ConversionTest, ElementLineCases) {
  const std::string wreck7 = "invalid input data: 7 translated to 84 = wreck\r\n";
  const struct Row {
    std::string line;
    std::string converted;
    std::string console;  // between the counter and the end
    const char* why;
  } rows[] = {
      {"k" + Repeat("\t1", 16) + "\t4", "k" + Repeat("\t12", 16) + "\t4", "",
       "a code met again takes the text made the first time"},
      {"k\t7\t1\t7" + Repeat("\t0", 13) + "\t2", "k\t84\t12\t84" + Repeat("\t5", 13) + "\t2",
       wreck7 + wreck7, "a code outside the table is a wreck each time, with its line"},
      {"k\t-1\t65537\t1001" + Repeat("\t3", 13) + "\t1-0",
       "k\t84\t12\t84" + Repeat("\t-7", 13) + "\t1-0",
       "invalid input data: -1 translated to 84 = wreck\r\n"
       "invalid input data: 1001 translated to 84 = wreck\r\n",
       "a negative code, one that wraps to 1, one past the table; the elevation as text"},
      {"k\t2\t2", "k\t2\t2" + Repeat("\t5", 14) + "\t", "",
       "missing codes go through entry 0, a missing elevation stays empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("table.txt", kTable);
    WriteWhole("map.txt", kCc3Prologue + "&s\r\n" + row.line + "\r\n#\r\n");
    WriteWhole("console.in", "map.txt\n");
    EXPECT_EXIT(Convert(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(kWrittenPrologue + "&s\r" + row.converted + "\r#\r", ReadWhole("MAP-CC2"));
    const std::string console = ConsoleOutput();
    const std::string counter = "&processing line      \b\b\b\b\b    1";
    const size_t at = console.find(counter);
    ASSERT_NE(std::string::npos, at) << Visible(console);
    EXPECT_EQ(Visible(row.console + "\r\n"), Visible(console.substr(at + counter.size())));
  }
}

}  // namespace
