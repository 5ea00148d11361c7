// The operating-system boundary of the text-file layer for the fuzz
// targets: every file opened for reading, and the console input, give the
// bytes a target hands over, in reads of a chosen size; what is written is
// kept in memory; the end of the program comes back as an exception, so
// that one process can try input after input.
#pragma once

#include <string>
#include <string_view>

namespace fuzzing {

// What the program's end passes on: its exit status.
struct ProgramEnd {
  int status;
};

// Makes every file opened for reading, and the console input, give
// `bytes`, at most `chunk` bytes a read (at least 1), and forgets what was
// written before.
void StartRun(std::string_view bytes, int chunk);

// Every byte written to the console output since StartRun.
const std::string& ConsoleOutput();

}  // namespace fuzzing
