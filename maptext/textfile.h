// Text files: the console input and output and the files a program reads
// and writes, byte for byte through a buffer, with a read-ahead view for
// the line input above; every output written aside and put in place when
// complete (outputs.h). Every operation here ends the run when it fails,
// through endings.h, which the layers above use for their own endings.
// The files' calls to the platform are made here, in endings.cc and in
// outputs.cc; above, the console asks the platform only for its
// conventions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maptext/endings.h"
#include "maptext/filebuffer.h"

// Opens the console files (the null device in place of a closed one) and
// sets up the handling of interrupts. Called once, at the start of a
// program, whose name begins each explanation on the error stream. A
// failure does not come back.
void OpenConsoleFiles(std::string_view programName);

// Opens the existing file `name` for reading at its first byte. An empty
// name reads the console input from where it stands. A failure does not
// come back.
void OpenTextForReading(TextFile& file, const ShortText& name);

// Opens the file that a typed name names, as above; a name too long names
// no file, which is failure 2. When the name as typed opens nothing and
// it is wholly in one pair of quotes (blanks around them aside), what is
// inside is opened.
void OpenTextForReading(TextFile& file, const FileName& name);

// True when the console input has ended, as far as it has been read: no
// character is left before its physical end or a Ctrl-Z. Waits for nothing.
bool ConsoleInputEnded();

// True when the console input is typed by a person at a terminal or
// console window.
bool ConsoleInputIsInteractive();

// Moves `file`, open for reading, back to its first byte, through the file
// it has open: a name renamed or replaced since it was opened changes
// nothing. A file that reads the console input goes on where it stands.
// A failure does not come back.
void RewindText(TextFile& file);

// Opens a new output that is to take the place of the file `name`: it is
// written under a scratch name beside the file that `name` leads to
// (through symbolic links), and only CloseText puts it in place, so that
// until then the file of that name stays as it was, also when the run
// reads it. An existing file that is not a regular file, or that the user
// may not write, is refused, and so is a link or file that another user
// put in a folder that others may write. Scratch files that killed runs
// left for the same output are removed first. A failure does not come
// back.
void CreateTextForWriting(TextFile& file, const ShortText& name);

// Closes `file`; a file open for writing is first written out, made
// durable and put in place, and the entry of its folder is made durable
// too. A failure does not come back.
void CloseText(TextFile& file);

// Closes an output whose text is not to be kept. When it would replace a
// file that the run has read from (open or closed by now, the console
// input included), that file stays as it was; otherwise an empty file is
// put in place, so that no earlier result is taken for this run's. A
// failure does not come back.
void AbandonText(TextFile& file);

// Lets go of what `file` holds once the run that used it has ended, as its
// owner forgets it: an open file is closed without anything written out,
// an output not yet in place is dropped, and no later word speaks of its
// output. Nothing can fail.
void LetGoOfText(TextFile& file);

// The general ways of AtEndOfText and PendingMarkedText below, which read
// more of the file first where nothing is left, and read a file that reads
// the console input from the console input.
bool RefillAndTestEnd(TextFile& file);
struct MarkedText;
MarkedText RefillAndPend(TextFile& file);

// Whether a read of `file` takes what its own buffer holds: a file open for
// reading that does not read the console input, with characters left.
inline bool ReadsOwnBuffer(const TextFile& file) {
  return file.mode == FileMode::Reading && !file.readsConsole && file.position < file.count;
}

// True when no character is left or the next one is Ctrl-Z; consumes
// nothing.
inline bool AtEndOfText(TextFile& file) {
  if (ReadsOwnBuffer(file) && file.position < file.textEnd) [[likely]] return false;
  return RefillAndTestEnd(file);
}

// The characters of `file` read ahead and not yet consumed, up to the end
// of the text: a Ctrl-Z among them cuts them short. When none are left,
// more of the file is read first; empty only at the end of the text.
// Consumes nothing. A failed read does not come back.
std::string_view PendingText(TextFile& file);

// What PendingText gives, with the marks of the block that holds it
// (linemarks.h): bit `start + p` of `marks` stands for its character p.
// The marks last as long as the text.
struct MarkedText {
  std::string_view text;
  const BlockMarks* marks;
  size_t start;
};

// What the buffer of `source` holds from its position on, as MarkedText.
inline MarkedText PendingIn(const TextFile& source) {
  return {{reinterpret_cast<const char*>(source.buffer + source.position),
           static_cast<size_t>(source.textEnd - source.position)},
          &source.marks, static_cast<size_t>(source.position)};
}

inline MarkedText PendingMarkedText(TextFile& file) {
  if (ReadsOwnBuffer(file)) [[likely]] return PendingIn(file);
  return RefillAndPend(file);
}

// Moves past the first `count` characters that PendingText gave.
inline void ConsumeText(TextFile& file, size_t count) {
  (file.readsConsole ? consoleInput : file).position += static_cast<int>(count);
}

// The identity of the file that the console output goes to: a file that
// the shell opened for it, which a run must not read as one of its inputs.
FileIdentity ConsoleOutputIdentity();

// Hides the dialogue: what is written to the console output from now on
// is dropped, but for WriteReport.
void HideDialogue();

// Writes `text` to the console output, also while the dialogue is hidden,
// and shows it at once. A failed write does not come back.
void WriteReport(std::string_view text);

// Output with a minimum width: the item is right-aligned after blanks when
// it is shorter than `width`. A failed write does not come back.
void WriteText(TextFile& file, std::string_view text, int16_t width = 0);
void WriteChar(TextFile& file, char c, int16_t width = 0);

// Writes CR LF.
void WriteLineEnd(TextFile& file);

// Room for `size` bytes of output to `file`: right after what its buffer
// holds when it has that much left, so that a line can be built where it
// is written out from; otherwise `spare`, which must hold `size` bytes.
inline char* LendOutputRoom(TextFile& file, char* spare, size_t size) {
  // Room is lent only where the bytes would have gone anyway, so the file
  // is written out at the same places as by WriteText.
  if (file.mode != FileMode::Writing || size > static_cast<size_t>(file.collected - file.count)) {
    return spare;
  }
  return reinterpret_cast<char*>(file.buffer + file.count);
}

// Puts the first `used` bytes of `room`, which LendOutputRoom gave, into
// the output of `file`, the same as WriteText would. Further room follows
// right after them. Nothing else may be written to `file` between the two
// calls. A failed write does not come back.
inline void CommitOutputRoom(TextFile& file, const char* room, size_t used) {
  if (room == reinterpret_cast<const char*>(file.buffer + file.count)) {
    file.count += static_cast<int>(used);
  } else {
    WriteText(file, {room, used});
  }
}
