// Unit tests of the conversion: element lines converted through a loaded
// table, in-process, with the console lines that a code outside the table
// brings.
#include "converter/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "converter/table.h"
#include "tests/textfile_test.h"
#include "tests/tarsel_fixtures.h"

namespace {

using namespace tarsel;

// The case of this fixture runs the program in a child process: a refusal ends the process, and
// the loaded table is file-wide state that nothing here resets. A child for each row therefore
// starts with an unloaded table.
class ConversionTest : public ConsoleDeathTest {};

// In the child: loads "table.txt", converts the map named in "console.in"
// and ends.
[[noreturn]] void Convert() {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
  // Loaded by name rather than through the prompt, so "console.in" needs to hold only the map's
  // name. It must come before ConvertMapFile, whose lookups read the loaded table.
  LoadTranslationTable({Text("table.txt")});
  ConvertMapFile();
  EndProgram();
}

TEST_F(ConversionTest, ElementLineCases) {
  const std::string wreck7 = "invalid input data: 7 translated to 84 = wreck\r\n";
  // Both `line` and `converted` leave out the line end, which the loop adds: CR LF in the map, CR
  // alone in the result.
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
      {"k\t00003\t00001\t12345" + Repeat("\t0", 13) + "\t1", "k\t-7\t12\t84" + Repeat("\t5", 13) + "\t1",
       "invalid input data: 12345 translated to 84 = wreck\r\n", "codes of five digits, leading zeros among them"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("table.txt", kTable);
    WriteWhole("map.txt", kCc3Prologue + "&s\r\n" + row.line + "\r\n#\r\n");
    WriteWhole("console.in", "map.txt\n");
    // The child leaves its result and console text in files, which the parent compares once the
    // child has ended with status 0.
    EXPECT_EXIT(RunToEnd([&] { Convert(); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(kWrittenPrologue + "&s\r" + row.converted + "\r#\r", ReadWhole("MAP-CC2"));
    const std::string console = ConsoleOutput();
    // The single "&" is the one FindSectionStart writes for each line it reads, here just "&s".
    // The counter then steps back over its five columns and writes 1 right-aligned in them.
    const std::string counter = "&processing line      \b\b\b\b\b    1";
    const size_t at = console.find(counter);
    // Without this stop, the substr below would start from npos plus the counter's length.
    ASSERT_NE(std::string::npos, at) << Visible(console);
    // Compared up to the end of the console text, so an unexpected message fails too. The closing
    // CR LF is the one ConvertElementLines writes after its loop.
    EXPECT_EQ(Visible(row.console + "\r\n"), Visible(console.substr(at + counter.size())));
  }
}

// The pure routine of one element line, in-process, through a table of
// the codes 0 to 9 that translates each code c into 100 + c.
bool TranslateForTest(int16_t cc3Value, int16_t& cc2Value) {
  // The code arrives already cut to 16 bits, so 65545 comes in as 65545 - 65536 = 9 and is
  // translated to 109.
  if (cc3Value < 0 || cc3Value > 9) return false;
  cc2Value = static_cast<int16_t>(100 + cc3Value);
  return true;
}

TEST(ConvertElementLine, Cases) {
  const std::string tail14 = Repeat("\t1", 14);   // codes 4 to 17
  const std::string done14 = Repeat("\t101", 14);
  // 221 for the key, 16 * 2 for the codes with their TABs and 2 for the last field make 255.
  const std::string longKey(221, 'K');         // with 16 codes and field 18: 255 characters
  const struct Row {
    std::string line;
    std::string converted;
    // Listed as wrapped to 16 bits, and again at each repeat: 1000000 - 15 * 65536 = 16960,
    // sixteen times.
    std::vector<int16_t> wrecks;  // the codes, in the order of their fields
    const char* why;
  } rows[] = {
      {"k\t0\t1" + tail14 + "\t77\t88\t99", "k\t100\t101" + done14 + "\t77\r", {},
       "the codes translated, field 18 kept, fields after it dropped"},
      {"k\t-1\t9" + Repeat("\t10", 13) + "\t65545\t5", "k\t84\t109" + Repeat("\t84", 13) + "\t109\t5\r",
       {-1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
       "the bounds: -1 and 10 lie outside, 9 inside, 65545 wraps to 9"},
      {"k\t\t\t2\n\n3" + tail14 + "\t\t4", "k\t102\t103" + done14 + "\t4\r", {},
       "runs of TAB and LF separate as one"},
      {"k\t2", "k\t102" + Repeat("\t100", 15) + "\t\r", {},
       "missing codes go through entry 0, a missing field 18 stays empty"},
      {"", Repeat("\t100", 16) + "\t\r", {}, "an empty line"},
      {"k\tx3y\t1-2" + tail14 + "\t-0", "k\t103\t84" + done14 + "\t-0\r", {-12},
       "codes read from their digits, a minus anywhere negates; field 18 as text"},
      {longKey + "\t1" + tail14 + "\t1\t5", longKey + "\t101\t101" + done14 + "\t5\r", {},
       "a line of 255 characters"},
      {"k" + Repeat("\t1000000", 16) + "\t123456789",
       "k" + Repeat("\t84", 16) + "\t123456789\r",
       std::vector<int16_t>(16, 16960),
       "seven digits and more, taken in 16 bits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // New for each row, so that no text kept from an earlier row can stand in for a call of the
    // translation.
    CodeTexts texts;
    char out[kMaxConvertedLine];
    LineWrecks wrecks;
    const size_t length = ConvertElementLine(MarkedLine(row.line), TranslateForTest, texts, out, wrecks);
    // Only `length` characters count: each code is copied as a whole word, and `out` has no
    // terminating zero.
    EXPECT_EQ(Visible(row.converted), Visible(std::string(out, length)));
    // The counts must agree before the loop below indexes both lists.
    ASSERT_EQ(row.wrecks.size(), static_cast<size_t>(wrecks.count));
    for (int i = 0; i < wrecks.count; ++i) EXPECT_EQ(row.wrecks[i], wrecks.codes[i]);
  }
}

}  // namespace
