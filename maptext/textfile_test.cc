// Unit tests of the text files: the end-of-text test, the read-ahead
// view, output with widths, opening, creating and writing aside, the
// console input, the failure codes, the run-time failure line and the
// interrupt.
#include "maptext/textfile.h"

#include "maptext/lineinput.h"

#include "tests/textfile_test.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Text files are read and written in a fresh directory of their own.
class TextFileTest : public InFreshDirectory {};

// The end is asked for twice before the first read and once between the two reads. A test that
// consumed what it looked at would make 'b' or the end come too early.
TEST_F(TextFileTest, AtEndOfTextConsumesNothing) {
  WriteWhole("in.txt", "ab");
  OpenTextForReading(file_, Text("in.txt"));
  EXPECT_FALSE(AtEndOfText(file_));
  EXPECT_FALSE(AtEndOfText(file_));
  EXPECT_EQ('a', NextCharacter(file_));
  EXPECT_FALSE(AtEndOfText(file_));
  EXPECT_EQ('b', NextCharacter(file_));
  EXPECT_TRUE(AtEndOfText(file_));
  CloseText(file_);
}

TEST_F(TextFileTest, AtEndOfTextIsTrueAtCtrlZ) {
  // The literal is split because a hexadecimal escape takes every hexadecimal digit after it: in
  // one piece, \x1ab would be a single escape and the 'b' would be lost.
  WriteWhole("in.txt", "a\x1a" "b");
  OpenTextForReading(file_, Text("in.txt"));
  EXPECT_EQ('a', NextCharacter(file_));
  EXPECT_TRUE(AtEndOfText(file_));
  EXPECT_TRUE(AtEndOfText(file_));
  // A line read at the Ctrl-Z comes back without characters and does not step over the mark.
  // Otherwise the 'b' behind it would show up, here or in the end test that follows.
  ShortText line;
  ReadTextLine(file_, line);
  EXPECT_EQ("", AsString(line));
  EXPECT_TRUE(AtEndOfText(file_));
  CloseText(file_);
}

TEST_F(TextFileTest, LineEndsAreCharactersOfTheText) {
  WriteWhole("in.txt", "\r\n\t");
  OpenTextForReading(file_, Text("in.txt"));
  // A file on disk is presented byte for byte. The CR that the console input puts before a lone LF
  // is not added here.
  EXPECT_EQ("\r\n\t", PendingText(file_));
  CloseText(file_);
}

TEST_F(TextFileTest, PendingTextStopsAtCtrlZ) {
  WriteWhole("in.txt", "ab\x1a" "cd");
  OpenTextForReading(file_, Text("in.txt"));
  // The view ends before the Ctrl-Z although "cd" follows in the file, so a caller that works on
  // whole views needs no search for the mark of its own.
  EXPECT_EQ("ab", PendingText(file_));
  ConsumeText(file_, 1);
  EXPECT_EQ("b", PendingText(file_)) << "consumed characters are gone";
  ConsumeText(file_, 1);
  EXPECT_EQ("", PendingText(file_)) << "the text ends at the Ctrl-Z";
  EXPECT_TRUE(AtEndOfText(file_));
  EXPECT_EQ("", PendingText(file_)) << "and stays ended";
  CloseText(file_);
}

TEST_F(TextFileTest, PendingTextReadsOnOnceAllIsConsumed) {
  // Ten bytes more than the buffer size, so the text cannot come out of one filling and the loop
  // below has to cross a refill.
  const std::string bytes = Digits(kFileBufferSize + 10);
  WriteWhole("in.txt", bytes);
  OpenTextForReading(file_, Text("in.txt"));
  std::string read;
  // Each view is consumed whole, which makes the next call read on. An empty view is what ends the
  // loop, so one that came before the true end would cut `read` short.
  for (std::string_view text = PendingText(file_); !text.empty(); text = PendingText(file_)) {
    // `text` is compared after the second call, so that call must return the same characters and
    // also leave the bytes under the earlier view in place.
    EXPECT_EQ(text, PendingText(file_)) << "nothing is consumed";
    // A string_view owns no characters. They are copied here, before the next PendingText can put
    // other bytes in their place.
    read += text;
    ConsumeText(file_, text.size());
  }
  EXPECT_EQ(bytes, read);
  EXPECT_TRUE(AtEndOfText(file_));
  CloseText(file_);
}

TEST_F(TextFileTest, EmptyFileIsAtEndAtOnce) {
  WriteWhole("in.txt", "");
  OpenTextForReading(file_, Text("in.txt"));
  EXPECT_TRUE(AtEndOfText(file_));
  // The line starts out filled, so the check below shows that reading at the end clears it and
  // does not leave the earlier text standing.
  ShortText line = Text("not read");
  ReadTextLine(file_, line);
  EXPECT_EQ("", AsString(line));
  // Reading a character at the end is no failure: the caller gets kCtrlZ, the same character that
  // ends a text inside a file.
  EXPECT_EQ(kCtrlZ, NextCharacter(file_));
  CloseText(file_);
}

TEST_F(TextFileTest, OpenTextForReadingAgainStartsAtFirstByte) {
  WriteWhole("in.txt", "one\rtwo\r");
  ShortText line;
  // The same TextFile serves both rounds. A position or buffered bytes kept from the first round
  // would make the second one read "two".
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    OpenTextForReading(file_, Text("in.txt"));
    ReadTextLine(file_, line);
    EXPECT_EQ("one", AsString(line));
    CloseText(file_);
  }
}

TEST_F(TextFileTest, OpenTextForReadingNeedsReadAccessOnly) {
  WriteWhole("in.txt", "read only\r");
  // Without write permission on the file, an opening that also asked for write access would be
  // refused to an ordinary user.
  ASSERT_EQ(0, chmod("in.txt", 0444));
  ShortText line;
  OpenTextForReading(file_, Text("in.txt"));
  ReadTextLine(file_, line);
  EXPECT_EQ("read only", AsString(line));
  CloseText(file_);
}

TEST_F(TextFileTest, OpenTextForReadingUsesTheWholeName) {
  // The usual limit of a file name is 255 bytes.
  const std::string name = Digits(kMaxTextLength);
  // A decoy under the first 79 characters of the name: if the name were cut to that length, the
  // line read would be "shortened" and not "found".
  WriteWhole(name.substr(0, 79), "shortened\r");
  WriteWhole(name, "found\r");
  ShortText line;
  OpenTextForReading(file_, Text(name));
  ReadTextLine(file_, line);
  EXPECT_EQ("found", AsString(line));
  CloseText(file_);
}

TEST_F(TextFileTest, CreateTextForWritingEmptiesExistingFile) {
  // The old content is longer than "new", so writing over it without emptying the file first would
  // leave a tail behind.
  WriteWhole("out.txt", "old content that is longer");
  EXPECT_EQ("new", WrittenBytes([](TextFile& file) { WriteText(file, "new"); }));
}

TEST_F(TextFileTest, CreateTextForWritingUsesTheWholeName) {
  const std::string name = Digits(kMaxTextLength);
  CreateTextForWriting(file_, Text(name));
  WriteText(file_, "x");
  CloseText(file_);
  EXPECT_EQ("x", ReadWhole(name));
  EXPECT_FALSE(std::filesystem::exists(name.substr(0, 79)));
}

TEST_F(TextFileTest, WritesLargerThanBufferReachFileWhole) {
  std::string expected;
  // The lines run from 0 to 199 digits and start over, each with its CR LF, until three buffers
  // are filled. Bytes lost, doubled or swapped at a refill therefore show up as a difference.
  for (int i = 0; expected.size() < 3u * kFileBufferSize; ++i) {
    expected += Digits(i % 200) + "\r\n";
  }
  EXPECT_EQ("", Difference(expected, WrittenBytes([&](TextFile& file) {
              // The pieces of 1000 characters ignore where lines end; substr shortens the last one
              // to what is left.
              for (size_t at = 0; at < expected.size(); at += 1000) {
                WriteText(file, std::string_view(expected).substr(at, 1000));
              }
            })));
}

TEST_F(TextFileTest, WidthCases) {
  // The width is a least width: the blanks in front number the width less the length, and none
  // when that is not positive. "abc" with width 5 gets 5 - 3 = 2 blanks, with width 2 none, and it
  // is not cut. The lambdas capture nothing, so they convert to the plain function pointer. The s
  // suffix keeps the characters after the \0, where a C string would end.
  const struct Row {
    void (*write)(TextFile&);
    std::string expected;
    const char* why;
  } rows[] = {
      {[](TextFile& f) { WriteChar(f, kBlank, 5); }, "     ", "a blank with width 5 is five blanks"},
      {[](TextFile& f) { WriteChar(f, 'x', 3); }, "  x", "blanks before the character"},
      {[](TextFile& f) { WriteChar(f, 'x', 1); }, "x", "as wide as the width"},
      {[](TextFile& f) { WriteChar(f, 'x', 0); }, "x", "width 0 writes the character alone"},
      {[](TextFile& f) { WriteChar(f, kCtrlZ, 0); }, "\x1a", "Ctrl-Z is written like any byte"},
      {[](TextFile& f) { WriteText(f, "abc", 0); }, "abc", "width 0 writes the text alone"},
      {[](TextFile& f) { WriteText(f, "abc", 5); }, "  abc", "blanks before the text"},
      {[](TextFile& f) { WriteText(f, "abc", 2); }, "abc", "wider than the width: no blank"},
      {[](TextFile& f) { WriteText(f, "", 3); }, "   ", "an empty text fills the width"},
      {[](TextFile& f) { WriteText(f, "", 0); }, "", "an empty text alone writes nothing"},
      {[](TextFile& f) { WriteText(f, "a\0\r\n\b"s); }, "a\0\r\n\b"s, "bytes as they stand"},
      {[](TextFile& f) { WriteLineEnd(f); }, "\r\n", "a line end is CR LF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, WrittenBytes(row.write));
  }
}

TEST_F(TextFileTest, CreateTextForWritingOverOpenInputKeepsInputReadable) {
  WriteWhole("map.txt", "old 1\rold 2\r");
  TextFile input;
  ShortText line;
  OpenTextForReading(input, Text("map.txt"));
  // Input and output are the same file here. Emptying it at this point would take away the lines
  // that the input has yet to read, so the new text has to be collected elsewhere until the output
  // is closed.
  CreateTextForWriting(file_, Text("map.txt"));
  ReadTextLine(input, line);
  WriteText(file_, "new " + AsString(line) + "\r");
  ReadTextLine(input, line);
  WriteText(file_, "new " + AsString(line) + "\r");
  // The input is closed first, to show that the replacement hangs on closing the output and not on
  // letting go of the input.
  CloseText(input);
  EXPECT_EQ("old 1\rold 2\r", ReadWhole("map.txt")) << "replaced only when closed";
  CloseText(file_);
  EXPECT_EQ("new old 1\rnew old 2\r", ReadWhole("map.txt"));
  // A default-constructed directory_iterator is the end, so the distance is the number of entries.
  // A scratch file left behind would make it 2.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator("."),
                             std::filesystem::directory_iterator()))
      << "nothing but the map file is left";
}

TEST_F(TextFileTest, AbandonTextOverOpenInputLeavesInputAsItWas) {
  WriteWhole("map.txt", "old\r");
  TextFile input;
  OpenTextForReading(input, Text("map.txt"));
  CreateTextForWriting(file_, Text("map.txt"));
  WriteText(file_, "incomplete");
  // The file was read in this run, so abandoning the output leaves it untouched. An output that
  // replaces no input ends up as an empty file, as the next test shows.
  AbandonText(file_);
  CloseText(input);
  EXPECT_EQ("old\r", ReadWhole("map.txt"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator("."),
                             std::filesystem::directory_iterator()));
}

TEST_F(TextFileTest, AbandonTextPutsAnEmptyFileInPlace) {
  WriteWhole("out.txt", "an earlier result");
  CreateTextForWriting(file_, Text("out.txt"));
  // More than a buffer, so that part of the text has already been written out when the output is
  // abandoned.
  WriteText(file_, std::string(kFileBufferSize + 10, 'x'));
  AbandonText(file_);
  EXPECT_EQ("", ReadWhole("out.txt")) << "also what had been written out";
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator("."),
                             std::filesystem::directory_iterator()));
}

// In the child: the console files on "console.in" and "console.out".
void StartConsoleOnFiles() {
  // The redirection comes first, so that the console files are opened on the redirected input and
  // output.
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
}

// Every byte the console input presents, read one by one.
[[noreturn]] void ReadConsoleBytes() {
  StartConsoleOnFiles();
  std::string bytes;
  while (!AtEndOfText(consoleInput)) bytes += NextCharacter(consoleInput);
  // The statement of a death test runs in a child process, whose variables the parent never sees.
  // What was read is therefore handed over as a result, which the parent fetches with Result().
  ExitWithResult(bytes);
}

TEST_F(ConsoleDeathTest, ConsoleInputPresentsLfAsCrLf) {
  // An LF gets a CR in front unless the byte before it is a CR. In "\r\n\n" the first LF stays as
  // it is and the second, which follows an LF, becomes CR LF. The previous byte has to be
  // remembered across reads: kFileBufferSize / 2 - 1 digits and a CR fill half a buffer exactly,
  // so the LF comes as the first byte of the second half.
  const struct Row {
    std::string typed;
    std::string presented;
    const char* why;
  } rows[] = {
      {"abc\n", "abc\r\n", "a typed line ends with LF"},
      {"a\nb\n", "a\r\nb\r\n", "every LF"},
      {"\n\n", "\r\n\r\n", "empty lines"},
      {"abc\r\n", "abc\r\n", "CR LF is read as it stands"},
      {"a\r\r\n", "a\r\r\n", "an LF right after a CR stays alone"},
      {"\r\n\n", "\r\n\r\n", "an LF after an LF gets its CR"},
      {"a\rb", "a\rb", "a lone CR stays as it is"},
      {"", "", "no input"},
      {Digits(kFileBufferSize / 2 - 1) + "\r\ny\n", Digits(kFileBufferSize / 2 - 1) + "\r\ny\r\n",
       "a CR LF split between two reads"},
      {Digits(kFileBufferSize / 2) + "\ny", Digits(kFileBufferSize / 2) + "\r\ny",
       "an LF first in a read, after an ordinary byte"},
      {Repeat("\n", kFileBufferSize + 10), Repeat("\r\n", kFileBufferSize + 10),
       "nothing but LFs, more than a buffer when doubled"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("console.in", row.typed);
    EXPECT_EXIT(RunToEnd([&] { ReadConsoleBytes(); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ("", Difference(row.presented, Result()));
  }
}

// A file opened with an empty name reads the console input where it stands.
[[noreturn]] void ReadThroughEmptyName() {
  StartConsoleOnFiles();
  std::string seen;
  ShortText line;
  ReadTextLine(consoleInput, line);
  seen += AsString(line) + "|";
  TextFile file;
  // This file shares the position of consoleInput: "one" is read through the console input, "two"
  // through this file and "three" through the console input again. A buffer of its own would lose
  // or repeat lines.
  OpenTextForReading(file, Text(""));
  ReadTextLine(file, line);
  seen += AsString(line) + "|";
  // Closing ends the use of `file` alone. The console input must stay open, because the next line
  // is read from it.
  CloseText(file);
  ReadTextLine(consoleInput, line);
  seen += AsString(line) + "|";
  OpenTextForReading(file, Text(""));
  seen += AtEndOfText(file) ? "end" : "more";
  ExitWithResult(seen);
}

TEST_F(ConsoleDeathTest, EmptyNameReadsConsoleInputWhereItStands) {
  WriteWhole("console.in", "one\ntwo\nthree\n");
  EXPECT_EXIT(RunToEnd([&] { ReadThroughEmptyName(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("one|two|three|end", Result());
}

// Once the console input has reported its end, it is not read again.
[[noreturn]] void ReadPastEnd() {
  StartConsoleOnFiles();
  std::string seen;
  ShortText line;
  ReadTextLine(consoleInput, line);
  seen += AsString(line) + "|";
  seen += AtEndOfText(consoleInput) ? "end|" : "more|";
  // The bytes are appended to the file that the console input has read to its end, so one more
  // read would deliver "late". The end must come from what was remembered, not from asking the
  // platform again.
  WriteWhole("console.in", "late\n", std::ios::app);
  seen += AtEndOfText(consoleInput) ? "end|" : "more|";
  ReadTextLine(consoleInput, line);
  seen += AsString(line);
  ExitWithResult(seen);
}

TEST_F(ConsoleDeathTest, ConsoleInputStaysEndedOnceEnded) {
  WriteWhole("console.in", "a\n");
  EXPECT_EXIT(RunToEnd([&] { ReadPastEnd(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("a|end|end|", Result());
}

// The prompt must be on the screen while the program waits for the answer.
[[noreturn]] void PromptThenRead() {
  StartConsoleOnFiles();
  WriteText(consoleOutput, "Map file? ");
  ShortText line;
  ReadTextLine(consoleInput, line);
  // The child looks into the output file itself, before it exits. The prompt can be there only
  // because reading from the console wrote the collected output first; the writing out at exit
  // would come too late.
  ExitWithResult(ReadWhole("console.out") + "|" + AsString(line));
}

TEST_F(ConsoleDeathTest, ConsoleOutputShownBeforeConsoleRead) {
  WriteWhole("console.in", "map.txt\n");
  EXPECT_EXIT(RunToEnd([&] { PromptThenRead(); }), testing::ExitedWithCode(0), "");
  EXPECT_EQ("Map file? |map.txt", Result());
}

void FailWith(int code, FailureSite site, int platformError) {
  StartConsoleOnFiles();
  // No line end follows the progress text, which shows that the failure line is put directly
  // behind it and begins no new line.
  WriteText(consoleOutput, "processing line     7");
  ReportRunTimeFailure(code, site, platformError, {Cause::OtherFailure, "map.txt"});
}

TEST_F(ConsoleDeathTest, RunTimeFailureLineCases) {
  // The line holds the code in three decimal digits, then the site and the platform error in four
  // hexadecimal digits each: error 42 is 2 * 16 + 10, hence 002A. The code is also the exit
  // status, of which a parent sees just the low eight bits, so 255 is the highest that arrives
  // whole.
  const struct Row {
    int code;
    FailureSite site;
    int platformError;
    std::string line;
    const char* why;
  } rows[] = {
      {2, FailureSite::OpenForReading, ENOENT, "Runtime error 002 at 0001:0002.\r\n",
       "three digits with leading zeros"},
      {42, FailureSite::Reading, 42, "Runtime error 042 at 0003:002A.\r\n",
       "upper-case hexadecimal digits"},
      {106, FailureSite::IntegerAnswer, 0, "Runtime error 106 at 0007:0000.\r\n",
       "no platform error"},
      {162, FailureSite::Closing, EIO, "Runtime error 162 at 0005:0005.\r\n",
       "a device failure"},
      {255, FailureSite::Replacing, 0xBEEF, "Runtime error 255 at 0006:BEEF.\r\n",
       "the highest code and four hexadecimal digits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EXIT(RunToEnd([&] { FailWith(row.code, row.site, row.platformError); }),
                testing::ExitedWithCode(row.code), "");
    EXPECT_EQ("processing line     7" + row.line, ConsoleOutput());
  }
}

// The operations in the table are lambdas without captures, so the file they share has to be a
// global. It is opened in child processes, and the parent's own stays closed for each row.
TextFile childFile;

void RunAsNobody() {
  // Root is exempt from permission checks and would be able to write the read-only file. Any other
  // user is already bound by them and needs no change.
  if (geteuid() != 0) return;
  // The order matters: the directory is opened to everyone while the process still has the right
  // to do so, and the group is changed before the user, because giving up root also gives up the
  // right to change groups. Status 91 matches no row, so a failed step fails the test.
  if (chmod(".", 0777) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(91);
}

void RunWithoutFreeFiles() {
  rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  // Descriptors 0, 1 and 2 are in use by the console and a new one must be below the limit, so the
  // next opening fails with EMFILE. Files already open keep working, and the failure line can
  // still be written.
  limit.rlim_cur = 3;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Writes past `bytes` fail with EFBIG, which the programs take for a full
// disk: the signal that the limit would send is ignored.
void RunWithFileSizeLimit(rlim_t bytes) {
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  // Just the soft limit is lowered. It holds for every file the process writes, the console output
  // included, so `bytes` must leave room for the prompt and the failure line.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The failure line begins where the prompt left the cursor.
void AfterPrompt(void (*operation)()) {
  StartConsoleOnFiles();
  WriteText(consoleOutput, "Map file? ");
  operation();
}

TEST_F(ConsoleDeathTest, FailedFileOperationCases) {
  WriteWhole("plain.txt", "text\r");
  WriteWhole("readonly.txt", "text\r");
  ASSERT_EQ(0, chmod("readonly.txt", 0444));
  std::filesystem::create_directory("subdir");
  // The last four digits are the errno value on Linux in hexadecimal: 0014 is ENOTDIR (20), 0015
  // EISDIR (21), 0018 EMFILE (24), 001B EFBIG (27). They are 0000 where the program refuses by
  // itself, as for a name too long or a file not open. The code does not follow from errno alone:
  // ENOENT gives 2 for an absent file and 3 for an absent directory.
  const struct Row {
    void (*operation)();
    int code;
    std::string line;
    const char* why;
  } rows[] = {
      {[] { OpenTextForReading(childFile, Text("missing.txt")); }, 2,
       "Runtime error 002 at 0001:0002.\r\n", "no file of that name"},
      {[] { OpenTextForReading(childFile, FileName{Text("plain.txt"), true}); }, 2,
       "Runtime error 002 at 0001:0000.\r\n", "a typed name too long names no file"},
      {[] { OpenTextForReading(childFile, Text("nodir/missing.txt")); }, 3,
       "Runtime error 003 at 0001:0002.\r\n", "a directory in the name does not exist"},
      {[] { OpenTextForReading(childFile, Text("plain.txt/x")); }, 3,
       "Runtime error 003 at 0001:0014.\r\n", "a file used as a directory"},
      {[] { OpenTextForReading(childFile, Text("subdir")); }, 5,
       "Runtime error 005 at 0001:0015.\r\n", "a directory is not a text file"},
      {[] { RunWithoutFreeFiles(); OpenTextForReading(childFile, Text("plain.txt")); }, 4,
       "Runtime error 004 at 0001:0018.\r\n", "too many files open"},
      {[] { CreateTextForWriting(childFile, Text("subdir")); }, 5,
       "Runtime error 005 at 0002:0015.\r\n", "a directory under the output name"},
      {[] { CreateTextForWriting(childFile, Text("nodir/out.txt")); }, 3,
       "Runtime error 003 at 0002:0002.\r\n", "creating in a missing directory"},
      {[] { RunAsNobody(); CreateTextForWriting(childFile, Text("readonly.txt")); }, 5,
       "Runtime error 005 at 0002:000D.\r\n", "a read-only file"},
      {[] { CreateTextForWriting(childFile, Text("/dev/full")); }, 5,
       "Runtime error 005 at 0002:000D.\r\n", "a device under the output name"},
      {[] {
         CreateTextForWriting(childFile, Text("out.txt"));
         // The console file stays below the limit.
         WriteText(childFile, std::string(100, 'x'));
         // The limit comes after WriteText, when the hundred bytes are still in the buffer.
         // CloseText writes them out and fails beyond byte 50, so the site is the writing one,
         // 0004. The console file holds 10 bytes of prompt and 33 of failure line, 43 in all.
         RunWithFileSizeLimit(50);
         CloseText(childFile);
       },
       101, "Runtime error 101 at 0004:001B.\r\n", "a write past the file size limit"},
      {[] { AtEndOfText(childFile); }, 104, "Runtime error 104 at 0003:0000.\r\n",
       "reading a file that is not open"},
      {[] { WriteText(childFile, "x"); }, 105, "Runtime error 105 at 0004:0000.\r\n",
       "writing a file that is not open"},
      {[] {
         OpenTextForReading(childFile, Text("plain.txt"));
         WriteChar(childFile, 'x');
       },
       105, "Runtime error 105 at 0004:0000.\r\n", "writing a file open for reading"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row runs in a child of its own, so lowered limits, a changed user or an open childFile
    // do not reach the next row.
    EXPECT_EXIT(RunToEnd([&] { AfterPrompt(row.operation); }), testing::ExitedWithCode(row.code), "");
    EXPECT_EQ("Map file? " + row.line, ConsoleOutput());
  }
}

void FailWhileWriting(const std::string& written) {
  StartConsoleOnFiles();
  CreateTextForWriting(childFile, Text("out.txt"));
  WriteText(childFile, written);
  // The output is not closed before this. The absent input ends the run with code 2, and the
  // characters still collected for out.txt are not written.
  OpenTextForReading(childFile, Text("missing.txt"));
}

TEST_F(ConsoleDeathTest, FailureLeavesOutputAsFarAsItGot) {
  EXPECT_EXIT(RunToEnd([&] { FailWhileWriting("collected only"); }), testing::ExitedWithCode(2), "");
  EXPECT_EQ("", ReadWhole("out.txt")) << "nothing had reached the file";

  const std::string written = Digits(kFileBufferSize + 1000);
  EXPECT_EXIT(RunToEnd([&] { FailWhileWriting(written); }), testing::ExitedWithCode(2), "");
  const std::string reached = ReadWhole("out.txt");
  // How much gets out is left open. The test asks that some of the text is still lacking and that
  // the bytes in the file are the first ones written, in order.
  EXPECT_LT(reached.size(), written.size());
  EXPECT_EQ("", Difference(written.substr(0, reached.size()), reached));
}

void FailWhileReplacingInput() {
  StartConsoleOnFiles();
  TextFile input;
  OpenTextForReading(input, Text("map.txt"));
  // The input is open under the same name, so this output is written aside. The failure below has
  // to remove the scratch file and leave map.txt alone.
  CreateTextForWriting(childFile, Text("map.txt"));
  WriteText(childFile, Digits(kFileBufferSize + 1000));
  ReportRunTimeFailure(101, FailureSite::Writing, 0, {Cause::DiskFull, "map.txt"});
}

TEST_F(ConsoleDeathTest, FailureLeavesInputBeingReplacedAsItWas) {
  WriteWhole("map.txt", "old\r");
  EXPECT_EXIT(RunToEnd([&] { FailWhileReplacingInput(); }), testing::ExitedWithCode(101), "");
  EXPECT_EQ("old\r", ReadWhole("map.txt"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // The order in which directory_iterator lists the entries is unspecified, so the names are
  // sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The extra parentheses keep the commas in the braces from being taken for separate macro
  // arguments. A scratch file left behind would appear as a fourth name.
  EXPECT_EQ((std::vector<std::string>{"console.in", "console.out", "map.txt"}), names);
}

// Ctrl-C arrives while the program waits at a prompt.
void InterruptAtPrompt() {
  int typing[2];
  // The write end of the pipe stays open in this process and nothing is written to it, so the read
  // below waits. With the end closed, or a file as input, it would return at once and there would
  // be no prompt to interrupt.
  if (pipe(typing) != 0 || dup2(typing[0], STDIN_FILENO) < 0) std::_Exit(92);
  RedirectTo("console.out", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  OpenConsoleFiles("Test");
  WriteText(consoleOutput, "Map file? ");
  // The process is blocked in the read and cannot send itself the signal, so a timer does: SIGALRM
  // arrives after 50000 microseconds, 50 ms, and its handler raises SIGINT. The interval stays
  // zero, so the timer fires once.
  signal(SIGALRM, [](int) { raise(SIGINT); });
  itimerval soon{};
  soon.it_value.tv_usec = 50000;
  setitimer(ITIMER_REAL, &soon, nullptr);
  ShortText line;
  ReadTextLine(consoleInput, line);
}

TEST_F(ConsoleDeathTest, InterruptAtPromptEndsWith255WithoutFailureLine) {
  EXPECT_EXIT(RunToEnd([&] { InterruptAtPrompt(); }), testing::ExitedWithCode(255), "");
  // The prompt is there because it was written out before the wait began, and nothing follows it:
  // an interrupt is not reported as a run-time failure, although the status is 255.
  EXPECT_EQ("Map file? ", ConsoleOutput());
}

}  // namespace
