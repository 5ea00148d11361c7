// Runs a built program the way a user meets it: in a fresh temporary
// directory holding the given files, with scripted console input, and
// collects the console bytes, the exit status and every file left behind.
#pragma once

#include <string>

#include "tests/test_support.h"

struct ProgramRun {
  std::string program;            // path of the executable
  Files files;                    // written into the directory before the run
  std::string input;              // console input, given at once and then closed
  // Called with the directory before the run, for what `files` cannot
  // express (a directory, a link).
  Prepare prepare;
  // When not empty: the console input stays open, and once the console
  // output holds this text the program gets SIGINT.
  std::string interruptAfter;
};

struct RunResult {
  int exitStatus = -1;   // the program's exit status; 1000 + signal when killed
  std::string console;   // every byte written to the console output
  // Every entry of the directory after the run: a regular file's content,
  // "<directory>" for a directory, "-> target" for a symbolic link.
  Files files;
};

RunResult Run(const ProgramRun& run);

// The console text as a terminal shows it: each line progress counter
// collapses to its last number ("processing line    12").
std::string CollapseProgress(const std::string& console);
