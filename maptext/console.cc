// The console dialogue. Input is taken only through the text files' own
// routines: the read-ahead view and the skipping of a line end.
#include "maptext/console.h"

#include <cstring>
#include <string>

#include "maptext/lineinput.h"
#include "maptext/platform.h"

namespace {

constexpr int kProgressWidth = 5;
constexpr int kMaxNumberText = 32;  // characters of an integer answer that count

// The step of the line progress counter shown last.
struct ProgressStep {
  char chars[2 * kProgressWidth + kMaxIntegerText];
  int size = 0;  // 0 until a pass has shown a step
  int16_t number = 0;
};
ProgressStep lastStep;
// The number of the line the counter of the pass shows last; 0 before the
// first.
int16_t countedLine = 0;
int64_t linesCounted = 0;

CounterPlace counterPlace = CounterPlace::Console;
std::string_view counterLabel;
// On the error stream a step is shown once in this many lines.
constexpr int64_t kLinesBetweenSteps = 4096;

// Whether the byte `c` ends or separates an integer answer: every code of
// 32 or less, Ctrl-Z included.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= kBlank; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of an integer answer's number text, or false when malformed.
bool ParseNumberText(std::string_view text, int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hexadecimal = !text.empty() && text[0] == '$';
  if (hexadecimal) text.remove_prefix(1);
  if (text.empty()) return false;
  const int base = hexadecimal ? 16 : 10;
  // A decimal magnitude may reach 2^31 when its sign makes it -2^31.
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFu
                                     : (negative ? 0x80000000u : 0x7FFFFFFFu);
  uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  // Hexadecimal digits are the bits of a signed 32-bit number.
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

void WriteConsoleLine(std::string_view text) {
  WriteText(consoleOutput, text);
  WriteLineEnd(consoleOutput);
}

FileName ReadFileName(TextFile& file, std::string_view what) {
  FileName name;
  name.tooLong = ReadTextLine(file, name.text);
  if (name.text.length == 0 && ReadsConsoleInput(file)) {
    name.answersEnded = ConsoleInputEnded();
    // A silent wait for a file typed at the console would look like a hang.
    if (!name.answersEnded && ConsoleInputIsInteractive()) {
      Warn({Cause::ReadingFromConsole, what});
    }
  }
  if (!platform::QuotesCanBeInNames()) DropEnclosingQuotes(name.text);
  return name;
}

void DropEnclosingQuotes(ShortText& name) {
  const std::string_view text = View(name);
  if (EnclosedInQuotes(text)) name = Text(text.substr(1, text.size() - 2));
}

int32_t ReadIntegerLine(TextFile& file, std::string_view what) {
  // Blanks, control characters and empty lines before the number are
  // skipped; the text's end (a Ctrl-Z included) stops the search.
  std::string_view text = PendingText(file);
  for (; !text.empty(); text = PendingText(file)) {
    size_t skip = 0;
    while (skip < text.size() && IsBlankOrControl(text[skip])) ++skip;
    ConsumeText(file, skip);
    if (skip < text.size()) break;
  }
  char number[kMaxNumberText];
  int length = 0;
  for (text = PendingText(file); !text.empty(); text = PendingText(file)) {
    size_t taken = 0;
    for (; taken < text.size() && !IsBlankOrControl(text[taken]); ++taken) {
      if (length < kMaxNumberText) number[length++] = text[taken];
    }
    ConsumeText(file, taken);
    if (taken < text.size()) break;
  }
  // An answer that never came is no number either: the console input
  // ended (or reached a Ctrl-Z) before one.
  int32_t value = 0;
  const std::string_view answer(number, static_cast<size_t>(length));
  if (length == 0) {
    ReportRunTimeFailure(kInvalidNumber, FailureSite::IntegerAnswer, 0, {Cause::AnswerMissing, what});
  }
  if (!ParseNumberText(answer, value)) {
    ReportRunTimeFailure(kInvalidNumber, FailureSite::IntegerAnswer, 0,
                         {Cause::NotANumber, answer});
  }
  SkipLineEnd(file);
  return value;
}

void WriteInteger(TextFile& file, int32_t value, int16_t width) {
  char digits[kMaxIntegerText];
  const int length = FormatInteger(value, digits);
  WriteText(file, {digits, static_cast<size_t>(length)}, width);
}

void StartLineProgress(std::string_view label) {
  if (counterPlace == CounterPlace::Console) {
    WriteText(consoleOutput, label);
    WriteChar(consoleOutput, kBlank, kProgressWidth);
  }
  counterLabel = label;
  lastStep.size = 0;
  countedLine = 0;
  linesCounted = 0;
}

void PlaceLineCounter(CounterPlace place) { counterPlace = place; }

int64_t LinesCounted() { return linesCounted; }

namespace {

// One step goes out in one piece: five backspaces, then the number
// right-aligned in five columns (written in full when wider). Once in ten
// lines, so kept out of the way of the others.
[[gnu::noinline]] void ShowWholeStep(int16_t lineNumber) {
  char digits[kMaxIntegerText];
  const int length = FormatInteger(lineNumber, digits);
  int size = 0;
  for (int i = 0; i < kProgressWidth; ++i) lastStep.chars[size++] = kBackspace;
  for (int i = length; i < kProgressWidth; ++i) lastStep.chars[size++] = kBlank;
  std::memcpy(lastStep.chars + size, digits, static_cast<size_t>(length));
  lastStep.size = size + length;
  lastStep.number = lineNumber;
  WriteText(consoleOutput, {lastStep.chars, static_cast<size_t>(lastStep.size)});
}

// Changes the step shown last, of a number from 0 to 32766, into that of
// the next number in place, as one counts: the nines at its end become
// zeros, and the digit before them goes up by one, or the blank before
// the number becomes a 1 (a number of five nines cannot come before).
void CountUpInPlace() {
  int at = lastStep.size - 1;
  for (; lastStep.chars[at] == '9'; --at) lastStep.chars[at] = '0';
  char& first = lastStep.chars[at];
  first = first == kBlank ? '1' : static_cast<char>(first + 1);
}

void ShowLineProgress(int16_t lineNumber) {
  // A pass shows the number after the last one nearly always: the step
  // shown last is then changed in place. A negative number's digits count
  // down, and change in place only while its last digit is not 0; from -1
  // to 0 the sign goes, and 32767 is followed by -32768.
  if (lastStep.size > 0 && lineNumber == lastStep.number + 1 && lineNumber != 0) {
    char& lastDigit = lastStep.chars[lastStep.size - 1];
    if (lineNumber > 0 || lastDigit != '0') {
      if (lineNumber > 0) {
        CountUpInPlace();
      } else {
        --lastDigit;
      }
      lastStep.number = lineNumber;
      WriteText(consoleOutput, {lastStep.chars, static_cast<size_t>(lastStep.size)});
      return;
    }
  }
  ShowWholeStep(lineNumber);
}

// The counter on the error stream: the label and the number of lines, in
// full, in place of the step before. Rare, so kept out of the way of
// CountLine, which every line passes.
[[gnu::noinline]] void ShowStepOnErrorStream() {
  char digits[kMaxIntegerText];
  std::string step(counterLabel);
  step.append(digits, static_cast<size_t>(FormatInteger(static_cast<int32_t>(linesCounted), digits)));
  ShowCounterStep(step);
}

}  // namespace

void CountLine() {
  CheckInterrupt();
  ++linesCounted;
  if (counterPlace == CounterPlace::Console) {
    countedLine = NextLineNumber(countedLine);
    ShowLineProgress(countedLine);
  } else if (counterPlace == CounterPlace::ErrorStream && linesCounted % kLinesBetweenSteps == 1) {
    ShowStepOnErrorStream();
  }
}
