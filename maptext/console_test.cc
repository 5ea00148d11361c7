// Unit tests of the console dialogue: the integer answer, number text
// with widths, the line progress counter and the messages shown at the
// end.
#include "maptext/console.h"

#include "maptext/lineinput.h"

#include "tests/textfile_test.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <string>

namespace {

using NumberTextTest = InFreshDirectory;

// The width is a minimum and never cuts a number: 42 in width 5 gets three blanks, while -32768
// has six characters and goes out whole. Zero and negative widths add nothing.
TEST_F(NumberTextTest, WriteIntegerWidthCases) {
  const struct Row {
    void (*write)(TextFile&);
    std::string expected;
    const char* why;
  } rows[] = {
      {[](TextFile& f) { WriteInteger(f, 42, 5); }, "   42", "blanks on the left up to the width"},
      {[](TextFile& f) { WriteInteger(f, -32768, 5); }, "-32768", "wider than the width: no blank"},
      {[](TextFile& f) { WriteInteger(f, 12345, 5); }, "12345", "as wide as the width: no blank"},
      {[](TextFile& f) { WriteInteger(f, -5, 3); }, " -5", "the minus sign counts towards the width"},
      {[](TextFile& f) { WriteInteger(f, 0, 0); }, "0", "zero is written as 0"},
      {[](TextFile& f) { WriteInteger(f, 7, 0); }, "7", "width 0 writes the item alone"},
      {[](TextFile& f) { WriteInteger(f, 7, -3); }, "7", "a negative width writes the item alone"},
      {[](TextFile& f) { WriteInteger(f, 1000, 0); }, "1000", "no plus sign, inner zeros kept"},
      {[](TextFile& f) { WriteInteger(f, INT32_MIN, 5); }, "-2147483648", "the lowest 32-bit value"},
      {[](TextFile& f) { WriteInteger(f, INT32_MAX, 0); }, "2147483647", "the highest 32-bit value"},
      {[](TextFile& f) { WriteInteger(f, 42, INT16_MAX); }, std::string(32765, ' ') + "42",
       "the widest width"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, WrittenBytes(row.write));
  }
}

TEST(FormatInteger, Cases) {
  struct Row { int32_t value; std::string expected; const char* why; };
  const Row rows[] = {
      {0, "0", "zero is 0"},
      {7, "7", "one digit"},
      {1000, "1000", "inner zeros kept, no leading zero"},
      {-5, "-5", "a minus sign before the digits"},
      {-32768, "-32768", "the lowest 16-bit value"},
      {INT32_MIN, "-2147483648", "the lowest 32-bit value"},
      {INT32_MAX, "2147483647", "the highest 32-bit value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The lowest 32-bit value needs the most room, ten digits and a sign, so kMaxIntegerText must
    // be at least 11.
    char text[kMaxIntegerText];
    const int length = FormatInteger(row.value, text);
    // The text is taken by the returned length, so the test does not count on a terminating zero.
    EXPECT_EQ(row.expected, std::string(text, static_cast<size_t>(length)));
  }
}

// In the child: the console started on "console.in" and "console.out".
void StartConsoleOnFiles() {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
}

// The integer answer, "|", and the line the console input gives after it.
[[noreturn]] void ReadAnswer() {
  StartConsoleOnFiles();
  const int32_t value = ReadIntegerLine(consoleInput, "the number");
  ShortText next;
  // Reading one more line shows where the answer left the input: after "7 8" and its line end this
  // must give "next", not " 8". It is empty when nothing follows.
  ReadTextLine(consoleInput, next);
  ExitWithResult(std::to_string(value) + "|" + AsString(next));
}

// Just one pair goes, and only when it encloses the whole answer, so inner quotes stay, as does a
// quote after a leading blank. A lone quote must not pass for a pair: stripping it as one would
// leave an empty name.
TEST(DropEnclosingQuotes, Cases) {
  const struct Row {
    const char* typed;
    const char* name;
  } rows[] = {
      {"\"C:\\My Maps\\map one.txt\"", "C:\\My Maps\\map one.txt"},
      {"\"\"", ""},
      {"\"", "\""},
      {"\"map.txt", "\"map.txt"},
      {"map.txt\"", "map.txt\""},
      {"\"a\" \"b\"", "a\" \"b"},
      {" \"map.txt\"", " \"map.txt\""},
  };
  for (const Row& row : rows) {
    ShortText name = Text(row.typed);
    DropEnclosingQuotes(name);
    EXPECT_EQ(row.name, AsString(name)) << row.typed;
  }
}

TEST_F(ConsoleDeathTest, ReadIntegerLineCases) {
  const struct Row {
    std::string typed;
    int32_t value;
    std::string next;
    const char* why;
  } rows[] = {
      {"   -12\nnext\n", -12, "next", "leading blanks are skipped"},
      {"\t\x01 7\n", 7, "", "TAB and other control characters are skipped"},
      {"+$1F\n", 31, "", "a sign and hexadecimal digits"},
      {"$ff\n", 255, "", "lower-case hexadecimal digits"},
      {"$Ab\n", 171, "", "mixed-case hexadecimal digits"},
      {"7 8\nnext\n", 7, "next", "the 8 is skipped with the rest of the line"},
      {"\n5\nnext\n", 5, "next", "an empty line does not end the answer"},
      {"\r\n  \r\n\t5\r\n", 5, "", "several blank lines, CR LF typed"},
      {"+5\n", 5, "", "a plus sign"},
      {"007\n", 7, "", "leading zeros"},
      {"-0\n", 0, "", "minus zero"},
      {"65535\n", 65535, "", "32-bit: no 16-bit cut here"},
      {"2147483647\n", INT32_MAX, "", "the highest 32-bit value"},
      {"-2147483648\n", INT32_MIN, "", "the lowest 32-bit value is accepted"},
      {"$FFFFFFFF\n", -1, "", "hexadecimal bits read as a signed number"},
      {"$80000000\n", INT32_MIN, "", "the sign bit of a hexadecimal value"},
      {"-$FFFFFFFF\n", 1, "", "a minus sign negates the signed bits"},
      {"-$80000000\n", INT32_MIN, "", "negating the lowest value wraps to itself"},
      {"$00000000FF\n", 255, "", "leading hexadecimal zeros"},
      {"5", 5, "", "an answer without a line end"},
      {"12\x1a" "34\n", 12, "", "Ctrl-Z ends the number text"},
      {std::string(32, '0') + "7\nnext\n", 0, "next", "only the first 32 characters count"},
      {std::string(31, '0') + "12\nnext\n", 1, "next", "the 33rd character is not part of the number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("console.in", row.typed);
    EXPECT_EXIT(RunToEnd([&] { ReadAnswer(); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::to_string(row.value) + "|" + row.next, Result());
  }
}

void PromptThenAnswer() {
  StartConsoleOnFiles();
  // The prompt has no line end, so the failure line must follow it on the same line. That also
  // shows that text still collected for the console comes out before the failure line.
  WriteText(consoleOutput, "New minimum? ");
  ReadIntegerLine(consoleInput, "the number");
}

TEST_F(ConsoleDeathTest, ReadIntegerLineMalformedOrMissingEndsWith106) {
  const struct Row {
    std::string typed;
    const char* why;
  } rows[] = {
      {"12x\n", "a letter after the digits"},
      {"1.5\n", "a decimal point"},
      {"$\n", "a lone dollar sign"},
      {"-\n", "a lone minus sign"},
      {"+\n", "a lone plus sign"},
      {"-$\n", "a sign and a dollar sign alone"},
      {"2147483648\n", "just beyond the highest 32-bit value"},
      {"-2147483649\n", "just beyond the lowest 32-bit value"},
      {"99999999999999999999\n", "far beyond the 32-bit range"},
      {"$100000000\n", "a hexadecimal value beyond 32 bits"},
      {"+-5\n", "two signs"},
      {"--5\n", "two minus signs"},
      {"$g\n", "not a hexadecimal digit"},
      {"$-5\n", "a sign after the dollar sign"},
      {"0x1F\n", "no 0x prefix"},
      {"1,000\n", "no digit grouping"},
      {"5-\n", "a sign after the digits"},
      {"\xe9\n", "a byte above 127 is no digit"},
      {"x\n5\n", "the next line does not make up for a bad answer"},
      {"", "the console input ends where the answer is due"},
      {"  \n\n", "only blank lines before the end"},
      {"\x1a" "5\n", "a Ctrl-Z before any number ends the console input"},
      {"\r\n\t\x1a", "blank lines, then a Ctrl-Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("console.in", row.typed);
    EXPECT_EXIT(RunToEnd([&] { PromptThenAnswer(); }), testing::ExitedWithCode(106), "");
    EXPECT_EQ("New minimum? Runtime error 106 at 0007:0000.\r\n", ConsoleOutput());
  }
}

// Counts `lines` lines of one pass.
[[noreturn]] void CountLines(const char* label, int lines) {
  StartConsoleOnFiles();
  StartLineProgress(label);
  for (int line = 0; line < lines; ++line) CountLine();
  EndProgram();
}

// The lines a pass counts until the counter has shown `steps` numbers from
// `first` on: it counts from 1, in 16 bits.
int LinesUpTo(int16_t first, int steps) {
  // Taking first - 1 as unsigned 16 bits gives the lines before first, also after the wrap. For
  // 32767 and 2 steps that is 32766 + 2 = 32768 lines. For 0 it is 65535 lines, up to -1, and 1200
  // more end the counter at 1199.
  return static_cast<uint16_t>(first - 1) + steps;
}

TEST_F(ConsoleDeathTest, LineProgressForLinesOneAndTwo) {
  EXPECT_EXIT(RunToEnd([&] { CountLines("processing line ", 2); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("processing line      \b\b\b\b\b    1\b\b\b\b\b    2", ConsoleOutput());
}

TEST_F(ConsoleDeathTest, LineProgressShowsWrappedNumberInFull) {
  EXPECT_EXIT(RunToEnd([&] { CountLines(" - processing line ", LinesUpTo(32767, 2)); }), testing::ExitedWithCode(0), "");
  const std::string shown = ConsoleOutput();
  EXPECT_EQ(0u, shown.find(" - processing line      \b\b\b\b\b    1"));
  EXPECT_TRUE(shown.ends_with("\b\b\b\b\b32767\b\b\b\b\b-32768")) << shown.substr(shown.size() - 40);
}

// What the counter shows for `steps` lines from `first` on, the plain way:
// each number formatted and right-aligned in five columns by itself.
std::string PlainProgress(int16_t first, int steps) {
  std::string shown = "p     ";
  int16_t line = first;
  for (int step = 0; step < steps; ++step) {
    const std::string number = std::to_string(line);
    // The size is tested before the subtraction because it is unsigned: for the six characters of
    // -32768, 5 - 6 would wrap to a huge count of blanks.
    shown += std::string(5, '\b') + std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number;
    line = static_cast<int16_t>(line + 1);
  }
  return shown;
}

TEST_F(ConsoleDeathTest, LineProgressCountsThroughEveryKindOfStep) {
  const struct Row {
    int16_t first;
    int steps;
    const char* why;
  } rows[] = {
      {0, 1200, "from 0 past 9, 99 and 999"},
      {9990, 20, "past 9999 into six columns"},
      {-1200, 1210, "negative numbers count down their digits, through -1 to 0"},
      {-10010, 20, "from six characters to five"},
      {32700, 200, "past 32767 to -32768"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const int lines = LinesUpTo(row.first, row.steps);
    EXPECT_EXIT(RunToEnd([&] { CountLines("p", lines); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(PlainProgress(1, lines), ConsoleOutput());
  }
}

[[noreturn]] void TwoPasses() {
  StartConsoleOnFiles();
  StartLineProgress("a");
  CountLine();
  CountLine();
  StartLineProgress("b");
  CountLine();
  EndProgram();
}

TEST_F(ConsoleDeathTest, LineProgressStartsAfreshInTheNextPass) {
  EXPECT_EXIT(RunToEnd([&] { TwoPasses(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("a     \b\b\b\b\b    1\b\b\b\b\b    2b     \b\b\b\b\b    1", ConsoleOutput());
}

[[noreturn]] void WriteMessagesThenEnd() {
  StartConsoleOnFiles();
  WriteConsoleLine("Conversion finished.");
  WriteLineEnd(consoleOutput);
  WriteText(consoleOutput, "Lines: ");
  // Width 4 puts two blanks before 12, which with the blank after the colon makes three. No line
  // end follows, so EndProgram has to write out an unfinished line too.
  WriteInteger(consoleOutput, 12, 4);
  EndProgram();
}

TEST_F(ConsoleDeathTest, EndProgramShowsConsoleOutputAndEndsWithZero) {
  EXPECT_EXIT(RunToEnd([&] { WriteMessagesThenEnd(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("Conversion finished.\r\n\r\nLines:   12", ConsoleOutput());
}

// Ctrl-C arrives during a pass over a file.
void InterruptBetweenLines() {
  StartConsoleOnFiles();
  StartLineProgress("processing line ");
  CountLine();
  raise(SIGINT);
  // CountLine checks for the interrupt before it counts, so the run ends here and no 2 is shown.
  CountLine();
}

TEST_F(ConsoleDeathTest, InterruptBetweenLinesEndsWith255WithoutFailureLine) {
  EXPECT_EXIT(RunToEnd([&] { InterruptBetweenLines(); }), testing::ExitedWithCode(255), "");
  EXPECT_EQ("processing line      \b\b\b\b\b    1", ConsoleOutput());
}

// The sum is made in unsigned arithmetic and cut to 16 bits: 32767 is 0x7FFF, and 0x8000 reads as
// -32768; -1 is 0xFFFF, and 0x10000 is cut to 0.
TEST(NextLineNumber, Cases) {
  struct Row { int16_t lineNumber; int16_t expected; const char* why; };
  const Row rows[] = {
      {1, 2, "counts up"},
      {32767, -32768, "wraps in 16 bits"},
      {-32768, -32767, "goes on counting up after the wrap"},
      {-1, 0, "reaches zero"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, NextLineNumber(row.lineNumber));
  }
}

}  // namespace
