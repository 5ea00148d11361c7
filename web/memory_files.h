// The files of a run in the browser: the page hands the user's files over
// by name, the programs read and write them through the platform boundary
// (web/memory_platform.cc), and the page takes back what they wrote, with
// the console output and the error stream. A run ends by raising RunOver,
// which comes back to the caller in place of the process's end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace memfiles {

// What the end of a run passes on: its exit status.
struct RunOver {
  int status;
};

// Puts a file of `bytes` under `name` (a name with "/" lies in a folder),
// or a folder.
void PutFile(const std::string& name, std::string_view bytes);
void MakeFolder(const std::string& name);

// The file of `name`, or nullptr when there is none.
const std::string* FileNamed(const std::string& name);

// Every byte written to the console output and to the error stream.
const std::string& ConsoleOutput();
const std::string& ErrorStream();

// Called with the bytes read so far of a file the run reads and its size,
// after each read of it.
using Progress = void (*)(int64_t read, int64_t size);
void WatchReading(Progress progress);

}  // namespace memfiles
