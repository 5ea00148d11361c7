// The text file record and its buffer, the bottom of the text files: the
// record that the layers above read and write through, the draining of
// what a file has collected, and an append that cannot fail, for the way
// out of a run.
#pragma once

#include <cstdint>
#include <string_view>

#include "maptext/linemarks.h"
#include "maptext/outputs.h"
#include "maptext/platform_types.h"
#include "maptext/text.h"

enum class FileMode : uint8_t { Closed, Reading, Writing };

// What a text file stands for. The console input is read through the
// platform's console wait; the console output is shown at once and kept
// current during a long pass.
enum class FileRole : uint8_t { File, ConsoleInput, ConsoleOutput };

// A text file variable. Reads and writes go through `buffer`, so one
// character costs no platform call.
struct TextFile {
  ShortText name;                    // as opened
  FileMode mode = FileMode::Closed;
  FileRole role = FileRole::File;    // set by OpenConsoleFiles for the console files

  // The text-file layer's own, from here on: code above reads and writes
  // a file only through the routines below.
  platform::Handle handle = -1;      // the platform's handle or descriptor
  bool muted = false;                // console output: the dialogue hidden, only reports shown
  bool readsConsole = false;         // opened with an empty name: reads the console input
  bool answersEnded = false;         // ... because the console input had ended where the name was due
  bool platformEnded = false;        // the platform reported the end; never read again
  bool lastReadWasCr = false;        // console input: the byte before the next one read was CR
  Output output;                     // writing: the life of the output
  int count = 0;                     // bytes in `buffer`
  int collected = kFileBufferSize;   // writing: what `buffer` collects before it is written out
  int64_t written = 0;               // writing: bytes written out so far
  int position = 0;                  // next byte of `buffer` to read
  int textEnd = 0;                   // reading: its first Ctrl-Z in `buffer`, or `count`
  unsigned char buffer[kOutputBlock];
  BlockMarks marks;                  // reading: of what `buffer` holds, made as it is read
};

static_assert(kFileBufferSize <= kMarkedBlockSize, "a block read is marked at once");

// The console input (standard input) and the console output (standard
// output), open for the whole run: opened by OpenConsoleFiles, read and
// written by every part of both programs.
extern TextFile consoleInput;
extern TextFile consoleOutput;

// Moves past the first `done` bytes collected in `file`.
void DropWritten(TextFile& file, int done);

// Writes the bytes collected in `file`, continuing after partial writes,
// and drops them. Gives the platform's error, or -1 for a write that made
// no progress. An interrupt stops it, also between the parts of a write
// that the console holds up; the bytes not yet out then stay, so that the
// way out shows each byte once at most.
int WriteCollected(TextFile& file);

// Appends to what `file` has collected as much of the `size` bytes at
// `data` as its buffer has room for, writing nothing out: for the way out
// of a run, once the console output is drained.
void AppendCollected(TextFile& file, const char* data, int size);

// True when `file` reads the console input: it was opened with an empty
// name, or it is the console input itself.
bool ReadsConsoleInput(const TextFile& file);

// What the explanations call `file`: its name as typed, or "the console
// input" or "the console output".
std::string_view NameOf(const TextFile& file);

// A name as a C string for the platform.
using PlatformName = char[kMaxTextLength + 1];

// The name of `file` as a C string for the platform.
void PlatformNameOf(const TextFile& file, PlatformName& platformName);
