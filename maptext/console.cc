// Text files and the console dialogue. The platform's calls are made
// through platform.h; everything here is the same on every system.
#include "maptext/console.h"

#include <chrono>
#include <cstring>

#include "maptext/platform.h"

TextFile consoleInput;
TextFile consoleOutput;

namespace {

constexpr int kProgressWidth = 5;
constexpr int kMaxNumberText = 32;  // characters of an integer answer that count
constexpr auto kConsoleShowInterval = std::chrono::milliseconds(100);
constexpr int kMaxOpenFiles = 8;

// Files open for reading or writing, for removing outputs written aside
// when the program ends early.
TextFile* openFiles[kMaxOpenFiles] = {};

// Every file the run has read from, the console input included. An output
// created under the name of one of them is written aside, so that the
// input survives any ending before the output is complete, also when it
// was read and closed earlier (Tarsel's table named MAP-CC2).
constexpr int kMaxInputsRead = 16;
FileIdentity inputsRead[kMaxInputsRead];
int inputsReadCount = 0;

std::chrono::steady_clock::time_point lastConsoleShow;

// A console read asks for at most this much, so that LF can grow to CR LF.
unsigned char consoleStaging[kFileBufferSize / 2];

void Register(TextFile& file) {
  for (TextFile*& slot : openFiles) {
    if (slot == nullptr) {
      slot = &file;
      return;
    }
  }
}

void Unregister(TextFile& file) {
  for (TextFile*& slot : openFiles) {
    if (slot == &file) slot = nullptr;
  }
}

// Removes the output that `file` was writing aside; the input it was to
// replace stays as it is.
void DropScratchFile(TextFile& file) {
  platform::Close(file.handle);
  platform::Remove(file.scratchName);
  file.scratchName[0] = '\0';
}

void DropScratchFiles() {
  for (TextFile* file : openFiles) {
    if (file != nullptr && file->scratchName[0] != '\0') DropScratchFile(*file);
  }
}

[[noreturn]] void FailWithError(int error, FailureSite site,
                                const char* name = nullptr) {
  ReportRunTimeFailure(platform::FailureCodeOf(error, name), site, error);
}

// Writes `size` bytes, continuing after partial writes. Gives the
// platform's error, or -1 for a write that made no progress.
int WriteAll(platform::Handle handle, const unsigned char* data, int size) {
  while (size > 0) {
    int written = 0;
    const int error = platform::Write(handle, data, size, written);
    if (error != 0) return error;
    if (written <= 0) return -1;
    data += written;
    size -= written;
  }
  return 0;
}

// Shows what the console output holds, ignoring failures: the last thing
// done on the way out.
void ShowConsoleOutputAsFarAsPossible() {
  if (consoleOutput.count > 0) {
    WriteAll(consoleOutput.handle, consoleOutput.buffer, consoleOutput.count);
    consoleOutput.count = 0;
  }
}

[[noreturn]] void EndOnInterrupt() {
  ShowConsoleOutputAsFarAsPossible();
  DropScratchFiles();
  platform::Exit(kExitInterrupted);
}

void CheckInterrupt() {
  if (platform::Interrupted()) EndOnInterrupt();
}

// Writes out the bytes collected in `file`.
void WriteOut(TextFile& file) {
  if (file.count == 0) return;
  const int error = WriteAll(file.handle, file.buffer, file.count);
  // The bytes are out (or lost) before an interrupt is looked at, so that
  // the way out does not show them a second time.
  file.count = 0;
  CheckInterrupt();
  if (error < 0) ReportRunTimeFailure(kDiskWriteError, FailureSite::Writing);
  if (error > 0) FailWithError(error, FailureSite::Writing);
  if (&file == &consoleOutput) lastConsoleShow = std::chrono::steady_clock::now();
}

// During a long pass the console output is shown often enough that the
// counter visibly moves, and an interrupt is noticed.
void KeepConsoleCurrent() {
  CheckInterrupt();
  if (consoleOutput.count > 0 &&
      std::chrono::steady_clock::now() - lastConsoleShow >= kConsoleShowInterval) {
    WriteOut(consoleOutput);
  }
}

// Reads the next bytes of the console input. An LF that does not follow a
// CR arrives as CR LF: a typed line can end with LF alone, and the line
// input expects CR LF.
int ReadConsole(TextFile& file, int& got) {
  WriteOut(consoleOutput);
  platform::WaitForInput(file.handle);
  CheckInterrupt();
  int raw = 0;
  const int error = platform::Read(file.handle, consoleStaging,
                                   sizeof consoleStaging, raw);
  CheckInterrupt();
  got = 0;
  for (int i = 0; i < raw; ++i) {
    const char c = static_cast<char>(consoleStaging[i]);
    if (c == kLf && !file.lastReadWasCr) file.buffer[got++] = kCr;
    file.buffer[got++] = consoleStaging[i];
    file.lastReadWasCr = c == kCr;
  }
  return error;
}

// Where the text in the buffer of `file` ends, looking from `start`: at
// its first Ctrl-Z, or at the end of what was read.
int TextEndFrom(const TextFile& file, int start) {
  const void* ctrlZ = std::memchr(file.buffer + start, kCtrlZ,
                                  static_cast<size_t>(file.count - start));
  return ctrlZ == nullptr ? file.count
                          : static_cast<int>(static_cast<const unsigned char*>(ctrlZ) -
                                             file.buffer);
}

// The one routine that reads from the platform: refills an empty buffer.
// Gives false at the physical end.
bool Refill(TextFile& file) {
  if (file.position < file.count) return true;
  if (file.platformEnded) return false;
  int got = 0;
  int error;
  if (&file == &consoleInput) {
    error = ReadConsole(file, got);
  } else {
    KeepConsoleCurrent();
    error = platform::Read(file.handle, file.buffer, kFileBufferSize, got);
    CheckInterrupt();
  }
  if (error != 0) FailWithError(error, FailureSite::Reading);
  file.position = 0;
  file.count = got;
  file.textEnd = TextEndFrom(file, 0);
  file.platformEnded = got == 0;
  return got > 0;
}

// The file that reads of `file` come from.
TextFile& Source(TextFile& file) {
  if (file.mode != FileMode::Reading) {
    ReportRunTimeFailure(kFileNotOpenForInput, FailureSite::Reading);
  }
  return file.readsConsole ? consoleInput : file;
}

// The next byte without consuming it, or -1 at the physical end.
int PeekByte(TextFile& source) {
  if (!Refill(source)) return -1;
  return source.buffer[source.position];
}

void PutBytes(TextFile& file, const char* data, int size) {
  if (file.mode != FileMode::Writing) {
    ReportRunTimeFailure(kFileNotOpenForOutput, FailureSite::Writing);
  }
  while (size > 0) {
    if (file.count == kFileBufferSize) {
      if (&file != &consoleOutput) KeepConsoleCurrent();
      WriteOut(file);
    }
    const int room = kFileBufferSize - file.count;
    const int part = size < room ? size : room;
    std::memcpy(file.buffer + file.count, data, static_cast<size_t>(part));
    file.count += part;
    data += part;
    size -= part;
  }
}

void PutBlanks(TextFile& file, int16_t width, int length) {
  static const char blanks[] = "                                ";
  for (int missing = width - length; missing > 0;) {
    const int part = missing < 32 ? missing : 32;
    PutBytes(file, blanks, part);
    missing -= part;
  }
}

// Prepares `file` for opening `name`: its first 79 characters, as a C
// string in `platformName`.
void StartOpening(TextFile& file, const ShortText& name,
                  char (&platformName)[kMaxFileNameLength + 1]) {
  file.name = Text(View(name).substr(0, kMaxFileNameLength));
  std::memcpy(platformName, file.name.chars, file.name.length);
  platformName[file.name.length] = '\0';
  file.count = 0;
  file.position = 0;
  file.platformEnded = false;
  file.readsConsole = false;
  file.scratchName[0] = '\0';
}

void FinishOpening(TextFile& file, FileMode mode) {
  file.mode = mode;
  Register(file);
}

bool SameFile(const FileIdentity& one, const FileIdentity& other) {
  return one.volume == other.volume && one.file == other.file;
}

// Keeps the identity of a file that the run reads from.
void RememberInput(const FileIdentity& identity) {
  if (identity.volume == 0 && identity.file == 0) return;
  for (int i = 0; i < inputsReadCount; ++i) {
    if (SameFile(inputsRead[i], identity)) return;
  }
  if (inputsReadCount < kMaxInputsRead) inputsRead[inputsReadCount++] = identity;
}

// Whether `name` is a file that the run has read from, open or closed by
// now, into `isInput`. Gives the platform's error when it cannot tell: an
// output must not empty a file that might be an input.
int CheckInputOfThisRun(const char* name, bool& isInput) {
  isInput = false;
  FileIdentity target;
  bool found = false;
  if (const int error = platform::FindIdentity(name, target, found)) return error;
  for (int i = 0; found && i < inputsReadCount; ++i) {
    if (SameFile(inputsRead[i], target)) isInput = true;
  }
  return 0;
}

// Writes out and closes the platform file of `file`, and puts an output
// written aside in place of its name.
void CloseHandle(TextFile& file) {
  if (file.mode == FileMode::Writing) WriteOut(file);
  const bool putInPlace = file.scratchName[0] != '\0';
  if (putInPlace) {
    if (const int error = platform::Flush(file.handle)) {
      FailWithError(error, FailureSite::Replacing);
    }
  }
  const int error = platform::Close(file.handle);
  file.handle = -1;
  if (error != 0) FailWithError(error, FailureSite::Closing);
  if (putInPlace) {
    // Ctrl-C while the output was written out: the input stays in place.
    CheckInterrupt();
    char name[kMaxFileNameLength + 1];
    std::memcpy(name, file.name.chars, file.name.length);
    name[file.name.length] = '\0';
    if (const int error = platform::Replace(file.scratchName, name)) {
      FailWithError(error, FailureSite::Replacing);
    }
    file.scratchName[0] = '\0';
  }
}

void MarkClosed(TextFile& file) {
  Unregister(file);
  file.mode = FileMode::Closed;
  file.readsConsole = false;
  file.count = 0;
  file.position = 0;
}

void PutHex4(TextFile& file, unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  char text[4];
  for (int i = 3; i >= 0; --i) {
    text[i] = digits[value & 0xF];
    value >>= 4;
  }
  PutBytes(file, text, 4);
}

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

// Step 2 of the line input: consume up to and including the next CR and an
// LF right after it; stop at a Ctrl-Z and at the physical end.
void SkipLineEnd(TextFile& source) {
  for (std::string_view text = PendingText(source); !text.empty();
       text = PendingText(source)) {
    const size_t cr = text.find(kCr);
    if (cr == std::string_view::npos) {
      ConsumeText(source, text.size());
      continue;
    }
    ConsumeText(source, cr + 1);
    if (PeekByte(source) == kLf) ++source.position;
    return;
  }
}

}  // namespace

ShortText Text(std::string_view text) {
  ShortText result;
  for (const char c : text) AppendChar(result, c);
  return result;
}

void StartConsole() {
  consoleInput.mode = FileMode::Reading;
  consoleOutput.mode = FileMode::Writing;
  lastConsoleShow = std::chrono::steady_clock::now();
  if (const int error = platform::Start(consoleInput.handle, consoleOutput.handle)) {
    FailWithError(error, FailureSite::Reading);
  }
  // Answers can come from a file, which an output must not empty either.
  RememberInput(platform::IdentityOf(consoleInput.handle));
}

int FailureCodeOf(int platformError, const char* name) {
  return platform::FailureCodeOf(platformError, name);
}

void OpenTextForReading(TextFile& file, const ShortText& name) {
  char platformName[kMaxFileNameLength + 1];
  StartOpening(file, name, platformName);
  if (name.length == 0) {
    // The console input cannot start again: it goes on where it stands.
    // StartConsole has remembered it as an input already.
    file.readsConsole = true;
    file.handle = consoleInput.handle;
  } else if (std::strlen(platformName) != file.name.length) {
    // A name holding NUL cannot reach the platform as typed: no such file.
    ReportRunTimeFailure(kFileNotFound, FailureSite::OpenForReading);
  } else {
    FileIdentity identity;
    if (const int error = platform::OpenForReading(platformName, file.handle, identity)) {
      FailWithError(error, FailureSite::OpenForReading, platformName);
    }
    RememberInput(identity);
  }
  FinishOpening(file, FileMode::Reading);
}

void CreateTextForWriting(TextFile& file, const ShortText& name) {
  char platformName[kMaxFileNameLength + 1];
  StartOpening(file, name, platformName);
  bool writeAside = false;
  int error = CheckInputOfThisRun(platformName, writeAside);
  if (error == 0) {
    error = writeAside ? platform::CreateScratch(platformName, file.scratchName,
                                                 kScratchNameSize, file.handle)
                       : platform::CreateForWriting(platformName, file.handle);
  }
  if (error != 0) {
    file.scratchName[0] = '\0';
    FailWithError(error, FailureSite::CreateForWriting, platformName);
  }
  FinishOpening(file, FileMode::Writing);
}

void CloseText(TextFile& file) {
  if (file.mode == FileMode::Closed) return;
  if (!file.readsConsole) CloseHandle(file);
  MarkClosed(file);
}

void AbandonText(TextFile& file) {
  if (file.scratchName[0] == '\0') {
    CloseText(file);
    return;
  }
  DropScratchFile(file);
  MarkClosed(file);
}

bool AtEndOfText(TextFile& file) {
  const int c = PeekByte(Source(file));
  return c < 0 || c == kCtrlZ;
}

std::string_view PendingText(TextFile& file) {
  TextFile& source = Source(file);
  if (!Refill(source)) return {};
  // ReadChar can move past a Ctrl-Z; the text then goes on to the next one.
  if (source.textEnd < source.position || source.textEnd > source.count) {
    source.textEnd = TextEndFrom(source, source.position);
  }
  return {reinterpret_cast<const char*>(source.buffer + source.position),
          static_cast<size_t>(source.textEnd - source.position)};
}

void ConsumeText(TextFile& file, size_t count) {
  Source(file).position += static_cast<int>(count);
}

char ReadChar(TextFile& file) {
  TextFile& source = Source(file);
  if (PeekByte(source) < 0) return kCtrlZ;
  return static_cast<char>(source.buffer[source.position++]);
}

void ReadTextLine(TextFile& file, ShortText& line) {
  TextFile& source = Source(file);
  line.length = 0;
  for (int c = PeekByte(source); c >= 0 && c != kCr && c != kCtrlZ;
       c = PeekByte(source)) {
    ++source.position;
    line.chars[line.length++] = static_cast<char>(c);
    if (line.length == kMaxTextLength) break;
  }
  SkipLineEnd(source);
}

int32_t ReadIntegerLine(TextFile& file) {
  TextFile& source = Source(file);
  int c = PeekByte(source);
  while (c >= 0 && c <= kBlank && c != kCtrlZ) {
    ++source.position;
    c = PeekByte(source);
  }
  char number[kMaxNumberText];
  int length = 0;
  while (c > kBlank) {
    ++source.position;
    if (length < kMaxNumberText) number[length++] = static_cast<char>(c);
    c = PeekByte(source);
  }
  int32_t value = 0;
  if (length > 0 &&
      !ParseNumberText({number, static_cast<size_t>(length)}, value)) {
    ReportRunTimeFailure(kInvalidNumber, FailureSite::IntegerAnswer);
  }
  SkipLineEnd(source);
  return value;
}

void WriteText(TextFile& file, std::string_view text, int16_t width) {
  PutBlanks(file, width, static_cast<int>(text.size()));
  PutBytes(file, text.data(), static_cast<int>(text.size()));
}

void WriteChar(TextFile& file, char c, int16_t width) {
  PutBlanks(file, width, 1);
  PutBytes(file, &c, 1);
}

int FormatInteger(int32_t value, char* text) {
  // The magnitude is taken unsigned, so that -2^31 needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  int length = value < 0 ? 2 : 1;
  for (uint32_t rest = magnitude / 10; rest != 0; rest /= 10) ++length;
  if (value < 0) text[0] = '-';
  for (int i = length - 1; i >= (value < 0 ? 1 : 0); --i) {
    text[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  return length;
}

void WriteInteger(TextFile& file, int32_t value, int16_t width) {
  char digits[kMaxIntegerText];
  const int length = FormatInteger(value, digits);
  WriteText(file, {digits, static_cast<size_t>(length)}, width);
}

void WriteLineEnd(TextFile& file) {
  const char lineEnd[] = {kCr, kLf};
  PutBytes(file, lineEnd, 2);
}

void WriteConsoleLine(std::string_view text) {
  WriteText(consoleOutput, text);
  WriteLineEnd(consoleOutput);
}

void StartLineProgress(std::string_view label) {
  WriteText(consoleOutput, label);
  WriteChar(consoleOutput, kBlank, kProgressWidth);
}

void ShowLineProgress(int16_t lineNumber) {
  CheckInterrupt();
  // One step goes out in one piece: five backspaces, then the number
  // right-aligned in five columns (written in full when wider).
  char step[2 * kProgressWidth + kMaxIntegerText];
  char digits[kMaxIntegerText];
  const int length = FormatInteger(lineNumber, digits);
  int size = 0;
  for (int i = 0; i < kProgressWidth; ++i) step[size++] = kBackspace;
  for (int i = length; i < kProgressWidth; ++i) step[size++] = kBlank;
  std::memcpy(step + size, digits, static_cast<size_t>(length));
  PutBytes(consoleOutput, step, size + length);
}

void ReportRunTimeFailure(int code, FailureSite site, int platformError) {
  DropScratchFiles();
  // A failure of the console output itself must not come back here.
  consoleOutput.mode = FileMode::Writing;
  ShowConsoleOutputAsFarAsPossible();
  const char codeText[] = {static_cast<char>('0' + code / 100 % 10),
                           static_cast<char>('0' + code / 10 % 10),
                           static_cast<char>('0' + code % 10)};
  PutBytes(consoleOutput, "Runtime error ", 14);
  PutBytes(consoleOutput, codeText, 3);
  PutBytes(consoleOutput, " at ", 4);
  PutHex4(consoleOutput, static_cast<unsigned>(site));
  PutBytes(consoleOutput, ":", 1);
  PutHex4(consoleOutput, static_cast<unsigned>(platformError) & 0xFFFFu);
  PutBytes(consoleOutput, ".\r\n", 3);
  ShowConsoleOutputAsFarAsPossible();
  platform::Exit(code);
}

void EndProgram() {
  WriteOut(consoleOutput);
  DropScratchFiles();
  platform::Exit(kExitNormal);
}
