// Text files and the console dialogue on a POSIX system. This is the only
// file of the project that calls the platform.
#include "maptext/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TextFile consoleInput;
TextFile consoleOutput;

namespace {

constexpr int kProgressWidth = 5;
constexpr int kMaxNumberText = 32;  // characters of an integer answer that count
constexpr auto kConsoleShowInterval = std::chrono::milliseconds(100);
constexpr int kMaxOpenFiles = 8;

// Set by the interrupt handler, read by every loop that can take long.
volatile sig_atomic_t interrupted = 0;
// The handler writes a byte here, so that a wait for console input wakes up.
int interruptPipe[2] = {-1, -1};

// Files open for reading or writing, for recognising one file under two
// names and for removing outputs written aside when the program ends early.
TextFile* openFiles[kMaxOpenFiles] = {};

std::chrono::steady_clock::time_point lastConsoleShow;

// A console read wants at most this much, so that LF can grow to CR LF.
unsigned char consoleStaging[kFileBufferSize / 2];

void OnInterrupt(int) {
  const int savedErrno = errno;
  interrupted = 1;
  const char byte = 0;
  if (write(interruptPipe[1], &byte, 1) < 0) {
    // Nothing to do: the flag alone is enough for every loop but a wait.
  }
  errno = savedErrno;
}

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

// Removes every output that was being written aside; the inputs they were
// to replace stay as they are.
void DropScratchFiles() {
  for (TextFile* file : openFiles) {
    if (file != nullptr && file->scratchName[0] != '\0') {
      unlink(file->scratchName);
      file->scratchName[0] = '\0';
    }
  }
}

// Writes `size` bytes, continuing after partial writes. Gives 0 or the
// failure code; `platformError` receives errno (0 for a write that made no
// progress). An interrupt during a blocked write ends the program.
int WriteAll(int handle, const unsigned char* data, int size,
             int& platformError) {
  while (size > 0) {
    const ssize_t written = write(handle, data, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) {
      if (interrupted) return -1;
      continue;
    }
    if (written <= 0) {
      platformError = written < 0 ? errno : 0;
      return written < 0 ? FailureCodeOf(errno, nullptr) : kDiskWriteError;
    }
    data += written;
    size -= static_cast<int>(written);
  }
  return 0;
}

// Shows what the console output holds, ignoring failures: the last thing
// done on the way out.
void ShowConsoleOutputAsFarAsPossible() {
  int platformError = 0;
  if (consoleOutput.count > 0) {
    WriteAll(consoleOutput.handle, consoleOutput.buffer, consoleOutput.count,
             platformError);
    consoleOutput.count = 0;
  }
}

[[noreturn]] void EndOnInterrupt() {
  ShowConsoleOutputAsFarAsPossible();
  DropScratchFiles();
  _exit(kExitInterrupted);
}

void CheckInterrupt() {
  if (interrupted) EndOnInterrupt();
}

// Writes out the bytes collected in `file`.
void WriteOut(TextFile& file) {
  if (file.count == 0) return;
  int platformError = 0;
  const int code = WriteAll(file.handle, file.buffer, file.count, platformError);
  file.count = 0;
  if (code < 0) EndOnInterrupt();
  if (code > 0) ReportRunTimeFailure(code, FailureSite::Writing, platformError);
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

// Waits until the console input can be read, or the user interrupts.
void WaitForConsoleInput() {
  for (;;) {
    CheckInterrupt();
    pollfd waits[2] = {{consoleInput.handle, POLLIN, 0},
                       {interruptPipe[0], POLLIN, 0}};
    const int ready = poll(waits, 2, -1);
    CheckInterrupt();
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

// Reads the next bytes of the console input into its buffer. An LF that
// does not follow a CR arrives as CR LF: a typed line ends with LF alone
// here, and the line input expects CR LF.
ssize_t ReadConsole(TextFile& file) {
  WriteOut(consoleOutput);
  WaitForConsoleInput();
  ssize_t got = read(file.handle, consoleStaging, sizeof consoleStaging);
  if (got < 0 && errno == EINTR) {
    CheckInterrupt();
    return ReadConsole(file);
  }
  if (got <= 0) return got;
  int out = 0;
  for (ssize_t i = 0; i < got; ++i) {
    const char c = static_cast<char>(consoleStaging[i]);
    if (c == kLf && !file.lastReadWasCr) file.buffer[out++] = kCr;
    file.buffer[out++] = consoleStaging[i];
    file.lastReadWasCr = c == kCr;
  }
  return out;
}

// The one routine that reads from the platform: refills an empty buffer.
// Gives false at the physical end.
bool Refill(TextFile& file) {
  if (file.position < file.count) return true;
  if (file.platformEnded) return false;
  ssize_t got;
  if (&file == &consoleInput) {
    got = ReadConsole(file);
  } else {
    KeepConsoleCurrent();
    do {
      got = read(file.handle, file.buffer, kFileBufferSize);
    } while (got < 0 && errno == EINTR && !interrupted);
    CheckInterrupt();
  }
  if (got < 0) {
    ReportRunTimeFailure(FailureCodeOf(errno, nullptr), FailureSite::Reading,
                         errno);
  }
  file.position = 0;
  file.count = static_cast<int>(got);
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

// Copies the first 79 characters of `name` as a C string.
void PlatformName(const ShortText& name, char (&out)[kMaxFileNameLength + 1]) {
  const int length = name.length < kMaxFileNameLength ? name.length
                                                      : kMaxFileNameLength;
  std::memcpy(out, name.chars, static_cast<size_t>(length));
  out[length] = '\0';
}

void OpenFailed(TextFile& file, int platformError, const char* name,
                FailureSite site) {
  file.mode = FileMode::Closed;
  ReportRunTimeFailure(FailureCodeOf(platformError, name), site, platformError);
}

// True when `name` is the same file as one that is open for reading.
bool IsOpenForReading(const char* name) {
  struct stat target;
  if (stat(name, &target) != 0) return false;
  for (const TextFile* file : openFiles) {
    if (file != nullptr && file->mode == FileMode::Reading &&
        file->device == static_cast<uint64_t>(target.st_dev) &&
        file->inode == static_cast<uint64_t>(target.st_ino)) {
      return true;
    }
  }
  return false;
}

// Creates a new file beside `name` to be written in its place.
int CreateScratchFile(TextFile& file, const char* name) {
  for (int attempt = 0;; ++attempt) {
    std::snprintf(file.scratchName, sizeof file.scratchName, "%s.%d-%d.part",
                  name, static_cast<int>(getpid()), attempt);
    const int handle = open(file.scratchName,
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0 || errno != EEXIST) {
      if (handle < 0) file.scratchName[0] = '\0';
      return handle;
    }
  }
}

// Puts the completed file `scratchName` in place of `name` and leaves what
// writing `name` directly would have left. A plain file with no other name
// is replaced in one step, so it is never seen half written. A name that is
// a symbolic link, or a file that has further names, is rewritten instead,
// so that the link and every name of the file lead to the new content.
// Gives 0 or the platform's error number.
int PutInPlace(const char* scratchName, const char* name) {
  struct stat entry;
  if (lstat(name, &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_nlink == 1) {
    return rename(scratchName, name) == 0 ? 0 : errno;
  }
  const int source = open(scratchName, O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  const int target = open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (target < 0) {
    const int error = errno;
    close(source);
    return error;
  }
  unsigned char chunk[1 << 14];
  int error = 0;
  while (error == 0) {
    const ssize_t got = read(source, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    for (ssize_t done = 0; done < got && error == 0;) {
      const ssize_t written = write(target, chunk + done, static_cast<size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      // A write that makes no progress is a full disk.
      if (written <= 0) error = written < 0 ? errno : ENOSPC;
      else done += written;
    }
  }
  if (close(target) != 0 && error == 0) error = errno;
  close(source);
  if (error == 0) unlink(scratchName);
  return error;
}

// Writes out and closes the platform file of `file`.
void CloseHandle(TextFile& file) {
  if (file.mode == FileMode::Writing) WriteOut(file);
  const bool putInPlace = file.scratchName[0] != '\0';
  if (putInPlace && fsync(file.handle) != 0) {
    ReportRunTimeFailure(FailureCodeOf(errno, nullptr), FailureSite::Replacing,
                         errno);
  }
  if (close(file.handle) != 0) {
    ReportRunTimeFailure(FailureCodeOf(errno, nullptr), FailureSite::Closing,
                         errno);
  }
  file.handle = -1;
  if (putInPlace) {
    char name[kMaxFileNameLength + 1];
    PlatformName(file.name, name);
    const int error = PutInPlace(file.scratchName, name);
    if (error != 0) {
      ReportRunTimeFailure(FailureCodeOf(error, nullptr),
                           FailureSite::Replacing, error);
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

void WriteHex4(TextFile& file, unsigned value) {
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
  // A decimal value may reach 2^31 before its sign makes it -2^31.
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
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
  for (int c = PeekByte(source); c >= 0 && c != kCtrlZ; c = PeekByte(source)) {
    ++source.position;
    if (c == kCr) {
      if (PeekByte(source) == kLf) ++source.position;
      return;
    }
  }
}

}  // namespace

ShortText Text(std::string_view text) {
  ShortText result;
  for (const char c : text) AppendChar(result, c);
  return result;
}

void StartConsole() {
  consoleInput.handle = STDIN_FILENO;
  consoleInput.mode = FileMode::Reading;
  consoleOutput.handle = STDOUT_FILENO;
  consoleOutput.mode = FileMode::Writing;
  lastConsoleShow = std::chrono::steady_clock::now();
  if (pipe(interruptPipe) != 0) {
    ReportRunTimeFailure(FailureCodeOf(errno, nullptr), FailureSite::Reading,
                         errno);
  }
  fcntl(interruptPipe[1], F_SETFL, O_NONBLOCK);
  fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
  // No SA_RESTART: a read blocked at a prompt comes back interrupted.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  // A console output nobody reads is a failed write, not a silent death.
  signal(SIGPIPE, SIG_IGN);
}

int FailureCodeOf(int platformError, const char* name) {
  struct Mapping {
    int platformError;
    int code;
  };
  static const Mapping mappings[] = {
      {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},
      {EMFILE, kTooManyOpenFiles},   {ENFILE, kTooManyOpenFiles},
      {EACCES, kAccessDenied},       {EPERM, kAccessDenied},
      {EISDIR, kAccessDenied},       {EROFS, kAccessDenied},
      {ENOSPC, kDiskWriteError},     {EDQUOT, kDiskWriteError},
      {EIO, kGeneralDeviceFailure},
  };
  int code = platformError;
  for (const Mapping& mapping : mappings) {
    if (mapping.platformError == platformError) code = mapping.code;
  }
  // A missing file in a missing directory is a missing path.
  if (code == kFileNotFound && name != nullptr) {
    const char* slash = std::strrchr(name, '/');
    if (slash != nullptr) {
      char directory[kMaxFileNameLength + 1];
      const size_t length = static_cast<size_t>(slash - name) + 1;
      std::memcpy(directory, name, length);
      directory[length] = '\0';
      struct stat status;
      if (stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
        code = kPathNotFound;
      }
    }
  }
  if (code < 1 || code > 255) code = 255;
  return code;
}

void OpenTextForReading(TextFile& file, const ShortText& name) {
  file.name = name;
  file.count = 0;
  file.position = 0;
  file.platformEnded = false;
  file.scratchName[0] = '\0';
  struct stat status;
  if (name.length == 0) {
    // The console input cannot start again: it goes on where it stands.
    file.readsConsole = true;
    file.handle = consoleInput.handle;
    if (fstat(file.handle, &status) != 0) status = {};
  } else {
    char platformName[kMaxFileNameLength + 1];
    PlatformName(name, platformName);
    // A name holding NUL cannot reach the platform as typed: no such file.
    if (std::strlen(platformName) != View(name).substr(0, kMaxFileNameLength).size()) {
      OpenFailed(file, ENOENT, platformName, FailureSite::OpenForReading);
    }
    file.readsConsole = false;
    file.handle = open(platformName, O_RDONLY | O_CLOEXEC);
    if (file.handle < 0) {
      OpenFailed(file, errno, platformName, FailureSite::OpenForReading);
    }
    if (fstat(file.handle, &status) != 0) {
      OpenFailed(file, errno, platformName, FailureSite::OpenForReading);
    }
    // Linux opens a directory for reading; as a text file it is denied.
    if (S_ISDIR(status.st_mode)) {
      close(file.handle);
      OpenFailed(file, EISDIR, platformName, FailureSite::OpenForReading);
    }
  }
  file.device = static_cast<uint64_t>(status.st_dev);
  file.inode = static_cast<uint64_t>(status.st_ino);
  file.mode = FileMode::Reading;
  Register(file);
}

void CreateTextForWriting(TextFile& file, const ShortText& name) {
  file.name = Text(View(name).substr(0, kMaxFileNameLength));
  file.count = 0;
  file.position = 0;
  file.readsConsole = false;
  file.scratchName[0] = '\0';
  char platformName[kMaxFileNameLength + 1];
  PlatformName(name, platformName);
  if (IsOpenForReading(platformName)) {
    file.handle = CreateScratchFile(file, platformName);
  } else {
    file.handle = open(platformName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                       0666);
  }
  if (file.handle < 0) {
    OpenFailed(file, errno, platformName, FailureSite::CreateForWriting);
  }
  file.mode = FileMode::Writing;
  Register(file);
}

void CloseText(TextFile& file) {
  if (file.mode == FileMode::Closed) return;
  if (!file.readsConsole) CloseHandle(file);
  MarkClosed(file);
}

void AbandonText(TextFile& file) {
  if (file.scratchName[0] != '\0') {
    close(file.handle);
    unlink(file.scratchName);
    file.scratchName[0] = '\0';
    MarkClosed(file);
    return;
  }
  CloseText(file);
}

bool AtEndOfText(TextFile& file) {
  const int c = PeekByte(Source(file));
  return c < 0 || c == kCtrlZ;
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
  if (length > 0 && !ParseNumberText({number, static_cast<size_t>(length)}, value)) {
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

void WriteInteger(TextFile& file, int32_t value, int16_t width) {
  char digits[12];
  int start = sizeof digits;
  // Work on the magnitude as unsigned, so that -2^31 needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  WriteText(file, {digits + start, sizeof digits - static_cast<size_t>(start)},
            width);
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
  static const char backspaces[] = {kBackspace, kBackspace, kBackspace,
                                    kBackspace, kBackspace};
  CheckInterrupt();
  WriteText(consoleOutput, {backspaces, kProgressWidth});
  WriteInteger(consoleOutput, lineNumber, kProgressWidth);
}

void ReportRunTimeFailure(int code, FailureSite site, int platformError) {
  DropScratchFiles();
  // A failure of the console output itself must not come back here.
  consoleOutput.mode = FileMode::Writing;
  ShowConsoleOutputAsFarAsPossible();
  char codeText[4] = {static_cast<char>('0' + code / 100 % 10),
                      static_cast<char>('0' + code / 10 % 10),
                      static_cast<char>('0' + code % 10), '\0'};
  const char* parts[] = {"Runtime error ", codeText, " at "};
  for (const char* part : parts) PutBytes(consoleOutput, part, static_cast<int>(std::strlen(part)));
  WriteHex4(consoleOutput, static_cast<unsigned>(site));
  PutBytes(consoleOutput, ":", 1);
  WriteHex4(consoleOutput, static_cast<unsigned>(platformError) & 0xFFFF);
  PutBytes(consoleOutput, ".\r\n", 3);
  ShowConsoleOutputAsFarAsPossible();
  std::_Exit(code);
}

void EndProgram() {
  WriteOut(consoleOutput);
  DropScratchFiles();
  std::_Exit(kExitNormal);
}
