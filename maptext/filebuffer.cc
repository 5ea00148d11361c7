// The text file record and its buffer.
#include "maptext/filebuffer.h"

#include <cstring>

#include "maptext/platform.h"

// Holds the two console files and the routines that drain, fill and name a text file.
// WriteCollected hands the buffer to the platform piece by piece, adds what got out to `written`,
// and lets DropWritten move any rest to the front, where AppendCollected goes on.
constinit TextFile consoleInput{};
constinit TextFile consoleOutput{};

void DropWritten(TextFile& file, int done) {
  std::memmove(file.buffer, file.buffer + done, static_cast<size_t>(file.count - done));
  file.count -= done;
}

int WriteCollected(TextFile& file) {
  int error = 0;
  int done = 0;
  while (done < file.count && error == 0 && !platform::Interrupted()) {
    int written = 0;
    // Without the dialogue, the console output carries the program's own
    // words alone: report lines, statistics, a draft.
    error = file.muted ? platform::WriteWords(file.handle, file.buffer + done, file.count - done, written)
                       : platform::Write(file.handle, file.buffer + done, file.count - done, written);
    // A write that takes nothing and reports no error would otherwise keep the loop going forever.
    if (error == 0 && written <= 0) error = -1;
    if (error == 0) done += written;
  }
  file.written += done;
  // With 100 bytes collected and 40 out, an interrupt keeps the other 60; an error without one
  // drops all 100, so they are not tried again.
  DropWritten(file, platform::Interrupted() ? done : file.count);
  return error;
}

void AppendCollected(TextFile& file, const char* data, int size) {
  const int room = kOutputBlock - file.count;
  const int part = size < room ? size : room;
  std::memcpy(file.buffer + file.count, data, static_cast<size_t>(part));
  file.count += part;
}

bool ReadsConsoleInput(const TextFile& file) {
  return file.readsConsole || file.role == FileRole::ConsoleInput;
}

std::string_view NameOf(const TextFile& file) {
  if (ReadsConsoleInput(file)) return "the console input";
  if (file.role == FileRole::ConsoleOutput) return "the console output";
  return View(file.name);
}

void PlatformNameOf(const TextFile& file, PlatformName& platformName) {
  // The name has at most kMaxTextLength characters, which leaves room for the closing zero.
  std::memcpy(platformName, file.name.chars, file.name.length);
  platformName[file.name.length] = '\0';
}
