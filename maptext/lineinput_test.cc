// Unit tests of the standard line input: lines of files and of the
// console input, the cut at 255 characters, and the first line of a map.
#include "maptext/lineinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/textfile_test.h"

using namespace std::string_literals;

namespace {

class LineInputTest : public InFreshDirectory {
 protected:
  // Every line the standard line input gives from `bytes` while the text
  // has not ended. Further calls at the end must give empty lines.
  std::vector<std::string> TextLinesOf(const std::string& bytes) {
    WriteWhole("in.txt", bytes);
    OpenTextForReading(file_, Text("in.txt"));
    std::vector<std::string> lines;
    ShortText line;
    // The bound only keeps a faulty reader from looping for ever.
    while (!AtEndOfText(file_) && lines.size() <= bytes.size()) {
      ReadTextLine(file_, line);
      lines.push_back(AsString(line));
    }
    for (int call = 0; call < 2; ++call) {
      line = Text("not read");
      ReadTextLine(file_, line);
      EXPECT_EQ("", AsString(line)) << "a call at the end of the text";
      EXPECT_TRUE(AtEndOfText(file_));
    }
    CloseText(file_);
    return lines;
  }

};

TEST_F(LineInputTest, ReadTextLineCases) {
  const struct Row {
    std::string bytes;
    std::vector<std::string> lines;
    const char* why;
  } rows[] = {
      {"abc\r\ndef\r\n", {"abc", "def"}, "CR LF ends a line"},
      {"abc\rdef", {"abc", "def"}, "a lone CR ends a line; the last needs no line end"},
      {"abc\ndef\r\n", {"abc\ndef"}, "an LF not after a CR belongs to the line"},
      {"\n", {"\n"}, "a lone LF is a line of one character"},
      {"abc\r\r\ndef", {"abc", "", "def"}, "CR, CR LF: an empty line between"},
      {"a\r\n\nb\r", {"a", "\nb"}, "only one LF belongs to the line end"},
      {"\r", {""}, "a lone CR is one empty line"},
      {"\r\n\r\n", {"", ""}, "two empty lines"},
      {"last", {"last"}, "a last line without line end is read in full"},
      {"a\tb\bc \x01\xff\r", {"a\tb\bc \x01\xff"}, "TAB, backspace and other bytes are ordinary"},
      {"\0x\r"s, {"\0x"s}, "a NUL byte is an ordinary character"},
      {Digits(300) + "\r\nx", {Digits(255), "x"}, "a line of 300 characters gives its first 255"},
      {Digits(255) + "\r\nx", {Digits(255), "x"}, "255 characters fit"},
      {Digits(256) + "\r\nx", {Digits(255), "x"}, "the 256th character is skipped"},
      {Digits(256) + "\nx\r\ny", {Digits(255), "y"}, "the skipped rest runs to the next CR"},
      {Digits(270) + "\x1a" "more\r", {Digits(255)}, "skipping the rest stops at Ctrl-Z"},
      {"abc\x1a" "def\r\n", {"abc"}, "Ctrl-Z in mid-line ends the text"},
      {"abc\r\x1a" "def", {"abc"}, "Ctrl-Z after a lone CR"},
      {"abc\r\n\x1a" "def", {"abc"}, "Ctrl-Z at the start of a line"},
      {"\x1a", {}, "Ctrl-Z alone: the text is empty"},
      {"", {}, "an empty file gives no line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.lines, TextLinesOf(row.bytes));
  }
}

TEST_F(LineInputTest, ReadTextLineTellsWhenItCutALine) {
  const struct Row {
    std::string bytes;
    bool cut;
    const char* why;
  } rows[] = {
      {Digits(255) + "\r\nx", false, "255 characters and a line end"},
      {Digits(255), false, "255 characters and the end of the text"},
      {Digits(255) + "\x1a" "x", false, "255 characters and a Ctrl-Z"},
      {Digits(256) + "\r\n", true, "256 characters"},
      {Digits(255) + "\nx\r", true, "an LF after 255 characters is a 256th"},
      {"\r", false, "an empty line"},
      {"", false, "the end of the text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("in.txt", row.bytes);
    OpenTextForReading(file_, Text("in.txt"));
    ShortText line;
    EXPECT_EQ(row.cut, ReadTextLine(file_, line));
    CloseText(file_);
  }
}

TEST_F(LineInputTest, ReadTextLineSkipsLineEndAcrossBufferRefill) {
  // The CR is the last byte of one refill and the LF the first of the next.
  const std::string bytes = Digits(kFileBufferSize - 1) + "\r\nx";
  EXPECT_EQ((std::vector<std::string>{Digits(255), "x"}), TextLinesOf(bytes));
}

TEST_F(LineInputTest, ReadTextLineReadsFileLargerThanBuffer) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("line " + std::to_string(i));
    bytes += expected.back() + "\r\n";
  }
  EXPECT_EQ(expected, TextLinesOf(bytes));
}

TEST_F(LineInputTest, ReadFirstLineOfAFileStopsAfterTheKeptCharacters) {
  // The line is the one ReadTextLine gives, but nothing after it is read:
  // the next character is the first one not kept.
  const struct Row {
    std::string bytes;
    std::string line;
    char next;
    const char* why;
  } rows[] = {
      {"10 header\r\nx", "10 header", '\r', "a CR LF line end stays unread"},
      {"10 header\nx\n", "10 header\nx\n", kCtrlZ, "an LF-ended file is one line, read to its end"},
      {Digits(300) + "\nx", Digits(255), Digits(300)[255], "the 256th character is not passed over"},
      {Digits(kFileBufferSize + 10) + "\n", Digits(255), Digits(256)[255],
       "a line longer than the buffer"},
      {"ab\x1a" "cd", "ab", kCtrlZ, "Ctrl-Z ends the line and the text"},
      {"", "", kCtrlZ, "an empty file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("in.txt", row.bytes);
    OpenTextForReading(file_, Text("in.txt"));
    ShortText line;
    ReadFirstLine(file_, line);
    EXPECT_EQ(row.line, AsString(line));
    EXPECT_EQ(row.next, NextCharacter(file_));
    CloseText(file_);
  }
}

// In the child: the console files on "console.in" and "console.out".
void StartConsoleOnFiles() {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
}

// Every line the standard line input gives from the console input, each
// followed by "|".
[[noreturn]] void ReadConsoleLines() {
  StartConsoleOnFiles();
  std::string lines;
  ShortText line;
  while (!AtEndOfText(consoleInput)) {
    ReadTextLine(consoleInput, line);
    lines += AsString(line) + "|";
  }
  ReadTextLine(consoleInput, line);
  lines += "end:" + AsString(line);
  ExitWithResult(lines);
}

TEST_F(ConsoleDeathTest, ReadTextLineGivesTypedLines) {
  const struct Row {
    std::string typed;
    std::string lines;
    const char* why;
  } rows[] = {
      {"yes\n", "yes|end:", "the typed text without its line end"},
      {"map.txt\nn\n", "map.txt|n|end:", "two answers"},
      {"\n", "|end:", "an empty answer"},
      {"a b\r\n", "a b|end:", "CR LF typed as it stands"},
      {"no end", "no end|end:", "input that ends without a line end"},
      {Digits(300) + "\nx\n", Digits(255) + "|x|end:", "a typed line is cut at 255"},
      {"ab\x1a" "cd\nef\n", "ab|end:", "Ctrl-Z ends the console input"},
      {"", "end:", "no input at all"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("console.in", row.typed);
    EXPECT_EXIT(RunToEnd([&] { ReadConsoleLines(); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(row.lines, Result());
  }
}

// The first line of the console input, then the line after it: from the
// console the reading goes on, so the first line's end is passed over.
[[noreturn]] void ReadFirstConsoleLine() {
  StartConsoleOnFiles();
  ShortText line;
  ReadFirstLine(consoleInput, line);
  std::string seen = AsString(line) + "|";
  ReadTextLine(consoleInput, line);
  ExitWithResult(seen + AsString(line));
}

TEST_F(ConsoleDeathTest, ReadFirstLineOfTheConsoleInputSkipsToTheLineEnd) {
  const struct Row {
    std::string typed;
    std::string seen;
    const char* why;
  } rows[] = {
      {"10 header\nnext\n", "10 header|next", "a short first line"},
      {Digits(300) + "\nnext\n", Digits(255) + "|next", "the rest of a long first line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("console.in", row.typed);
    EXPECT_EXIT(RunToEnd([&] { ReadFirstConsoleLine(); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(row.seen, Result());
  }
}

}  // namespace
