// The error stream, where the words of a run go, and the line counter of
// a pass that shows there: both are console output, below the endings
// that write their words through it.
#pragma once

#include <string_view>

#include "maptext/platform_types.h"

// Keeps the error stream. Called once, at the start.
void StartErrorStream(platform::Handle errorOutput);

// Writes `text` to the error stream as far as it takes it; a failure
// does not change how the run goes on or ends.
void WriteErrorText(std::string_view text);

// Whether the error stream is a terminal that a person reads.
bool ErrorStreamIsInteractive();

// Shows `step`, the line counter of a pass, on the error stream, in place
// of the step shown before; ClearCounterLine takes it away, as every
// other word on the error stream does first.
void ShowCounterStep(std::string_view step);
void ClearCounterLine();
