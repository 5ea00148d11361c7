// The conversion of one map text file into the CC2 layout, from the map
// file prompt to the end of Tarsel.
#pragma once

#include "maptext/console.h"

// Asks for the map file, writes "MAP-CC2" and ends the program, with
// status 0 or through the failure line.
[[noreturn]] void RunMapConversion();

// Writes the converted form of the element line `line` to "MAP-CC2": the
// element key, the 16 translated codes and the first elevation. Every code
// outside the table becomes 84, with a console line.
void ConvertElementLine(std::string_view line);
