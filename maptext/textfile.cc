// Text files: opening, reading, writing, putting outputs in place,
// closing and letting go; the console input's reading and the console's
// showing during a pass. The ends of a run are in endings.cc. The
// platform's calls are made through platform.h; everything here is the
// same on every system.
#include "maptext/textfile.h"

#include <chrono>
#include <cstring>

#include "maptext/platform.h"

namespace {

constexpr auto kConsoleShowInterval = std::chrono::milliseconds(100);

// A console read asks for at most this much, so that LF can grow to CR LF.
unsigned char consoleStaging[kFileBufferSize / 2];

// Whether the console input began as text saved as Unicode (UTF-16), which
// a name read from it cannot hold: told by its first read.
bool consoleLooksUtf16 = false;
bool consoleReadBefore = false;

// During a long pass the console output is shown often enough that the
// counter visibly moves, and an interrupt is noticed.
void KeepConsoleCurrent() {
  CheckInterrupt();
  if (consoleOutput.count > 0 &&
      std::chrono::steady_clock::now() - ConsoleShownAt() >= kConsoleShowInterval) {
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
  if (!consoleReadBefore && raw > 0) {
    consoleReadBefore = true;
    consoleLooksUtf16 = LooksUtf16({reinterpret_cast<const char*>(consoleStaging), static_cast<size_t>(raw)});
  }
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
  if (file.role == FileRole::ConsoleInput) {
    error = ReadConsole(file, got);
  } else {
    KeepConsoleCurrent();
    error = platform::Read(file.handle, file.buffer, kFileBufferSize, got);
    CheckInterrupt();
  }
  if (error != 0) FailWithError(error, FailureSite::Reading, file);
  file.position = 0;
  file.count = got;
  MarkBlockFast(file.buffer, static_cast<size_t>(got), file.marks);
  file.textEnd = TextEndFrom(file, 0);
  file.platformEnded = got == 0;
  return got > 0;
}

// The file that reads of `file` come from.
TextFile& Source(TextFile& file) {
  if (file.mode != FileMode::Reading) {
    ReportRunTimeFailure(kFileNotOpenForInput, FailureSite::Reading, 0,
                         {Cause::OtherFailure, NameOf(file)});
  }
  return file.readsConsole ? consoleInput : file;
}

// The next byte without consuming it, or -1 at the physical end.
int PeekByte(TextFile& source) {
  if (!Refill(source)) return -1;
  return source.buffer[source.position];
}

// Writes out the block that `file` has collected. The disk starts on an
// output's block at once, so that less is left for its sync at the end,
// and after its first megabyte an output collects larger blocks.
void WriteOutBlock(TextFile& file) {
  const int64_t before = file.written;
  WriteOut(file);
  if (file.role != FileRole::File) return;
  platform::StartWriteBack(file.handle, before, file.written - before);
  if (file.written >= kOutputBlock) file.collected = kOutputBlock;
}

void PutBytes(TextFile& file, const char* data, int size) {
  if (file.muted) return;
  if (file.mode != FileMode::Writing) {
    ReportRunTimeFailure(kFileNotOpenForOutput, FailureSite::Writing, 0,
                         {Cause::OtherFailure, NameOf(file)});
  }
  while (size > 0) {
    if (file.count >= file.collected) {
      if (file.role != FileRole::ConsoleOutput) KeepConsoleCurrent();
      WriteOutBlock(file);
    }
    const int room = file.collected - file.count;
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

// Prepares `file` for opening `name`, also as a C string in
// `platformName`.
void StartOpening(TextFile& file, const ShortText& name, PlatformName& platformName) {
  // What a map that ended early in a run over many left open is let go.
  if (file.mode != FileMode::Closed && !file.readsConsole && file.handle != -1) {
    platform::Close(file.handle);
  }
  file.handle = -1;
  ReleaseOutputPlace(file.output);
  file.name = name;
  PlatformNameOf(file, platformName);
  file.count = 0;
  file.position = 0;
  file.platformEnded = false;
  file.readsConsole = false;
  file.answersEnded = false;
}

// Writes out and closes the platform file of `file`. An output is made
// durable first, so that a crash cannot leave a part of it in place of an
// earlier file, then put in place, and then its folder's new entry is made
// durable, so that a power cut cannot bring the earlier file back.
void CloseHandle(TextFile& file) {
  if (file.mode == FileMode::Writing) {
    Output& output = file.output;
    WriteOut(file);
    if (const int error = FlushOutput(output)) FailWithError(error, FailureSite::Replacing, file);
    // Ctrl-C while the output was written out: the earlier file stays.
    CheckInterrupt();
    if (const int error = MoveIntoPlace(output)) FailWithError(error, FailureSite::Replacing, file);
    if (const int error = SyncPlace(output)) FailWithError(error, FailureSite::Replacing, file);
    if (output.state == OutputState::Unsynced) Warn({Cause::FolderNotSynced, NameOf(file)});
  }
  if (file.handle == -1) return;
  const int error = platform::Close(file.handle);
  file.handle = -1;
  if (error != 0) FailWithError(error, FailureSite::Closing, file);
}

void MarkClosed(TextFile& file) {
  ReleaseOutputPlace(file.output);
  file.mode = FileMode::Closed;
  file.readsConsole = false;
  file.count = 0;
  file.position = 0;
}

}  // namespace

void OpenConsoleFiles(std::string_view name) {
  consoleInput.mode = FileMode::Reading;
  consoleInput.role = FileRole::ConsoleInput;
  consoleOutput.mode = FileMode::Writing;
  consoleOutput.role = FileRole::ConsoleOutput;
  platform::Handle errorOutput = -1;
  const int error = platform::Start(consoleInput.handle, consoleOutput.handle, errorOutput);
  StartEndings(name, errorOutput);
  if (error != 0) FailWithError(error, FailureSite::Reading, consoleInput);
  // Answers can come from a file, which an output must not empty either.
  RememberInput(platform::IdentityOf(consoleInput.handle));
}

namespace {

// Opens `name` for reading into `file`, as OpenTextForReading does; gives
// the platform's error.
int OpenNamed(TextFile& file, const ShortText& name) {
  PlatformName platformName;
  StartOpening(file, name, platformName);
  if (name.length == 0) {
    // The console input cannot start again: it goes on where it stands.
    // OpenConsoleFiles has remembered it as an input already.
    file.readsConsole = true;
    file.handle = consoleInput.handle;
  } else if (std::strlen(platformName) != file.name.length) {
    // A name holding NUL cannot reach the platform as typed: no such file.
    ReportRunTimeFailure(kFileNotFound, FailureSite::OpenForReading, 0,
                         {consoleLooksUtf16 ? Cause::AnswersInUtf16 : Cause::InvalidName, NameOf(file)});
  } else {
    FileIdentity identity;
    if (const int error = platform::OpenForReading(platformName, file.handle, identity)) {
      return error;
    }
    RememberInput(identity);
  }
  file.mode = FileMode::Reading;
  return 0;
}

}  // namespace

void OpenTextForReading(TextFile& file, const ShortText& name) {
  // What the program said so far is shown before an opening that can take
  // long.
  WriteOut(consoleOutput);
  if (const int error = OpenNamed(file, name)) FailWithError(error, FailureSite::OpenForReading, file);
}

void OpenTextForReading(TextFile& file, const FileName& name) {
  // The platform would open another file than the one named.
  if (name.tooLong) {
    ReportRunTimeFailure(kFileNotFound, FailureSite::OpenForReading, 0,
                         {Cause::NameTooLong, View(name.text)});
  }
  WriteOut(consoleOutput);
  int error = OpenNamed(file, name.text);
  ShortText inside;
  if (error != 0 && name.typed && Unquote(View(name.text), inside)) {
    CheckInterrupt();
    if (OpenNamed(file, inside) == 0) error = 0;
    // The failure is told of the name as typed.
    if (error != 0) file.name = name.text;
  }
  if (error != 0) FailWithError(error, FailureSite::OpenForReading, file);
  file.answersEnded = name.answersEnded;
}

bool ConsoleInputEnded() {
  if (consoleInput.position < consoleInput.count) {
    return consoleInput.buffer[consoleInput.position] == kCtrlZ;
  }
  return consoleInput.platformEnded;
}

bool ConsoleInputIsInteractive() { return platform::IsInteractive(consoleInput.handle); }

void CreateTextForWriting(TextFile& file, const ShortText& name) {
  WriteOut(consoleOutput);
  PlatformName platformName;
  StartOpening(file, name, platformName);
  if (const int error = BeginOutput(file.output, name, platformName, file.handle)) {
    FailWithError(error, FailureSite::CreateForWriting, file);
  }
  file.collected = kFirstOutputBlock;
  file.written = 0;
  file.mode = FileMode::Writing;
}

void RewindText(TextFile& file) {
  TextFile& source = Source(file);
  // The console input cannot start again: it goes on where it stands.
  if (&source != &file) return;
  if (const int error = platform::Rewind(file.handle)) {
    FailWithError(error, FailureSite::Reading, file);
  }
  file.count = 0;
  file.position = 0;
  file.textEnd = 0;
  file.platformEnded = false;
}

void CloseText(TextFile& file) {
  if (file.mode == FileMode::Closed) return;
  if (!file.readsConsole) CloseHandle(file);
  MarkClosed(file);
}

void LetGoOfText(TextFile& file) {
  ForgetOutput(file.output);
  if (file.mode == FileMode::Closed) return;
  if (!file.readsConsole && file.handle != -1) platform::Close(file.handle);
  file.handle = -1;
  MarkClosed(file);
}

void AbandonText(TextFile& file) {
  if (file.mode != FileMode::Writing) {
    CloseText(file);
    return;
  }
  if (file.output.replacesInput) {
    DropOutput(file.output);
    MarkClosed(file);
    return;
  }
  file.count = 0;
  if (const int error = platform::Truncate(file.handle)) {
    FailWithError(error, FailureSite::Writing, file);
  }
  CloseText(file);
  MarkLeftEmpty(file.output);
}

bool RefillAndTestEnd(TextFile& file) {
  const int c = PeekByte(Source(file));
  return c < 0 || c == kCtrlZ;
}

std::string_view PendingText(TextFile& file) { return PendingMarkedText(file).text; }

MarkedText RefillAndPend(TextFile& file) {
  TextFile& source = Source(file);
  if (!Refill(source)) return {{}, &source.marks, 0};
  return PendingIn(source);
}

FileIdentity ConsoleOutputIdentity() { return platform::IdentityOf(consoleOutput.handle); }

void HideDialogue() { consoleOutput.muted = true; }

void WriteReport(std::string_view text) {
  const bool muted = consoleOutput.muted;
  consoleOutput.muted = false;
  WriteText(consoleOutput, text);
  consoleOutput.muted = muted;
  WriteOut(consoleOutput);
}

namespace {

// WriteText's general way, kept apart so that its quick way saves and
// guards nothing on the stack.
[[gnu::noinline]] void PutPaddedText(TextFile& file, std::string_view text, int16_t width) {
  PutBlanks(file, width, static_cast<int>(text.size()));
  PutBytes(file, text.data(), static_cast<int>(text.size()));
}

}  // namespace

void WriteText(TextFile& file, std::string_view text, int16_t width) {
  // A text without blanks before it that the buffer has room for, as most
  // are (a step of the line counter, a field), goes straight in.
  const size_t size = text.size();
  if (width <= 0 && !file.muted && file.mode == FileMode::Writing &&
      size <= static_cast<size_t>(file.collected - file.count)) [[likely]] {
    CopyText(reinterpret_cast<char*>(file.buffer + file.count), text);
    file.count += static_cast<int>(size);
    return;
  }
  PutPaddedText(file, text, width);
}

void WriteChar(TextFile& file, char c, int16_t width) {
  PutBlanks(file, width, 1);
  PutBytes(file, &c, 1);
}

void WriteLineEnd(TextFile& file) {
  const char lineEnd[] = {kCr, kLf};
  PutBytes(file, lineEnd, 2);
}
