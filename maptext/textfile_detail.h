// What the two sources of the text-file layer share: textfile.cc with the
// files and their buffers, textfile_end.cc with the ways a run ends. No
// other file includes this.
#pragma once

#include <string_view>

#include "maptext/platform_types.h"
#include "maptext/textfile.h"

namespace textfile_detail {

// Writes the bytes collected in `file`, continuing after partial writes,
// and drops them. Gives the platform's error, or -1 for a write that made
// no progress; an interrupt stops it.
int WriteCollected(TextFile& file);

// Moves past the first `done` bytes collected in `file`.
void DropWritten(TextFile& file, int done);

// Writes out the bytes collected in `file`; a failure does not come back.
void WriteOut(TextFile& file);

// Collects `size` bytes for `file`, writing out a full buffer.
void PutBytes(TextFile& file, const char* data, int size);

// The program's name and the error stream, for the explanations.
void StartErrorStream(std::string_view program, platform::Handle handle);

}  // namespace textfile_detail
