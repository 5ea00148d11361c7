// What the fuzz targets share: a check of a law that stops the run loudly,
// the bytes of an input as text, what the console input makes of them, and
// the start of a program on them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/memory_platform.h"
#include "maptext/console.h"

// A broken law is a crash for libFuzzer, which keeps the input.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: law broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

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
