// The conversion of one map text file into the CC2 layout, from the map
// file prompt to the finished "MAP-CC2".
#pragma once

#include "maptext/console.h"

// The file that every conversion writes.
inline constexpr std::string_view kOutputName = "MAP-CC2";

// Asks for the map file and writes its conversion to "MAP-CC2", with the
// console lines of the conversion. A map that the program refuses ends
// it with its console line; a failed file operation does not come back.
void ConvertMapFile();

// After a completed conversion in which codes outside the table became
// wrecks: a warning on the error stream that sums them up, with where the
// table ended when a line beginning with "#" ended it early.
void WarnOfWrecks();
