// The platform calls of the text-file layer, kept in memory for the fuzz
// targets.
#include "fuzz/memory_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "maptext/platform.h"

namespace {

// Handles double as indexes into `positions`, so they must stay distinct, small and not negative.
// Rewinding handle 100 grows that table to 101 entries.
constexpr platform::Handle kConsoleIn = 0;
constexpr platform::Handle kConsoleOut = 1;
constexpr platform::Handle kErrorOut = 2;
constexpr platform::Handle kFirstFile = 10;
constexpr platform::Handle kOutputFile = 100;

// One text feeds the console input and every file opened for reading; only the read position
// differs from handle to handle.
std::string input;
int chunkSize = 1;
std::string console;
std::string written;
// Read positions of the console input and of the files open for reading,
// by handle.
std::vector<size_t> positions;

// A handle not seen before starts at position 0. The reference holds only until a later call grows
// the vector, so use it before asking for another handle's position.
size_t& PositionOf(platform::Handle handle) {
  const size_t index = static_cast<size_t>(handle);
  if (positions.size() <= index) positions.resize(index + 1, 0);
  return positions[index];
}

}  // namespace

namespace fuzzing {

// Clearing the positions sends every handle back to the first byte of the new input. A chunk below
// 1 is raised to 1, since with 0 every Read would give 0 bytes while input is still left.
void StartRun(std::string_view bytes, int chunk) {
  input.assign(bytes.data(), bytes.size());
  chunkSize = std::max(chunk, 1);
  console.clear();
  written.clear();
  positions.clear();
}

const std::string& ConsoleOutput() { return console; }

}  // namespace fuzzing

namespace platform {

int Start(Handle& consoleIn, Handle& consoleOut, Handle& errorOut) {
  consoleIn = kConsoleIn;
  consoleOut = kConsoleOut;
  errorOut = kErrorOut;
  return 0;
}

const UserConventions& Conventions() {
  static const UserConventions conventions;
  return conventions;
}

bool IsInteractive(Handle) { return false; }

bool Interrupted() { return false; }

// The name is ignored and every open gives handle 10, so a second open also moves the first reader
// back to the start. The identity is built as IdentityOf builds it, so the two agree for a handle.
int OpenForReading(const char*, Handle& handle, FileIdentity& identity) {
  handle = kFirstFile;
  PositionOf(handle) = 0;
  identity = {1, static_cast<uint64_t>(handle)};
  return 0;
}

FileIdentity IdentityOf(Handle handle) { return {1, static_cast<uint64_t>(handle)}; }

int FindOutputPlace(const char* name, OutputPlace& place) {
  place = {};
  std::snprintf(place.path, sizeof place.path, "%s", name);
  return 0;
}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  std::snprintf(scratchName, static_cast<size_t>(size), "%s.part", place.path);
  handle = kOutputFile;
  return 0;
}

void ReleasePlace(OutputPlace&) {}

void RemoveStaleScratch(const OutputPlace&) {}

void RemoveScratch(const OutputPlace&, const char*) {}

// Only reading has a position. Write appends whatever was rewound, and it is Truncate that empties
// the written text.
int Rewind(Handle handle) {
  PositionOf(handle) = 0;
  return 0;
}

int Truncate(Handle) {
  written.clear();
  return 0;
}

// Gives the smallest of what is left, what is asked for and the chunk size. With 10 bytes of
// input, position 8 and a chunk of 5, the first call gives 2 bytes and the next gives 0, still
// with result 0: that is how the end of the input shows.
int Read(Handle handle, unsigned char* data, int size, int& got) {
  size_t& position = PositionOf(handle);
  const size_t left = input.size() - std::min(position, input.size());
  got = static_cast<int>(std::min<size_t>({left, static_cast<size_t>(size),
                                           static_cast<size_t>(chunkSize)}));
  std::memcpy(data, input.data() + position, static_cast<size_t>(got));
  position += static_cast<size_t>(got);
  return 0;
}

void WaitForInput(Handle) {}

// Takes the whole size in one call, so a partial write never occurs. Error output is dropped but
// reported as done; any handle other than the two console ones lands in `written`.
int Write(Handle handle, const unsigned char* data, int size, int& done) {
  if (handle == kErrorOut) {
    done = size;
    return 0;
  }
  std::string& target = handle == kConsoleOut ? console : written;
  target.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  done = size;
  return 0;
}

int WriteWords(Handle handle, const unsigned char* data, int size, int& done) {
  return Write(handle, data, size, done);
}

int WriteWithoutWaiting(Handle handle, const unsigned char* data, int size, int& done) {
  return Write(handle, data, size, done);
}

void StartWriteBack(Handle, int64_t, int64_t) {}

int Flush(Handle) { return 0; }

int Close(Handle) { return 0; }

int Replace(Handle&, const OutputPlace&, const char*) { return 0; }

int SyncFolder(const OutputPlace&, bool& synced) {
  synced = true;
  return 0;
}

int FailureCodeOf(int error, const char*) { return error; }

Cause CauseOf(int, const char*) { return Cause::OtherFailure; }

Cause CauseAtPlace(int, OutputPlace&, FailureSite) { return Cause::OtherFailure; }

std::vector<std::string> Arguments(int, char**) { return {}; }

bool IsFolder(const char*) { return false; }

char FolderSeparator() { return '/'; }

bool QuotesCanBeInNames() { return true; }

bool SlashQuestionAsksForHelp() { return false; }

void SkipClosingLine() {}

// The exception unwinds the stack up to a handler for ProgramEnd, so this must not be reached
// through a noexcept function, which would end the whole process.
void Exit(int status) { throw fuzzing::ProgramEnd{status}; }

void ExitInterrupted(int status) { Exit(status); }

}  // namespace platform
