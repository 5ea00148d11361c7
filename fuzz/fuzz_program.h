// What the fuzz targets of the text-file layer share: what the console
// input makes of an input's bytes, and the start of a program on them.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_platform.h"
#include "maptext/console.h"

// What the console input presents: LF after anything but CR becomes CR LF.
inline std::string AsConsolePresentsIt(std::string_view bytes) {
  std::string presented;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) presented += '\r';
    presented += bytes[i];
  }
  return presented;
}

// Starts a program whose files and console input give `bytes`, at most
// `chunk` bytes a read: the console files as at the start of a program,
// opened as every program opens them.
inline void StartProgramOn(std::string_view bytes, int chunk) {
  fuzzing::StartRun(bytes, chunk);
  consoleInput = TextFile{};
  consoleOutput = TextFile{};
  OpenConsoleFiles("Fuzz");
}
