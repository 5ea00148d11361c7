// Vennick's second half: the new-range dialogue and the pass that writes
// every line again with its elevations mapped onto the new range.
#pragma once

#include <cstdint>

#include "elevation/scan.h"

// Asks for the new range, writes "MAPE-CC2" or "NEWE-CC3.txt" and ends the
// program, with status 0 or through the failure line.
[[noreturn]] void RunRescalingPass();

// Asks for the new minimum and maximum into `newRange` until the minimum is
// not above the maximum. A malformed answer does not come back.
void AskNewRange();

// `value` mapped linearly from `existing` onto `target`, rounded to the
// nearest integer, halves away from zero; differences wrap in 16 bits. An
// existing range of zero width maps every value onto `target.min`.
int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target);

// Writes `line` to `outputFile` rebuilt from its fields: fields 1 to 17 as
// they are, the elevation fields rescaled, single TABs between, and the
// line end of `outputFormat`.
void WriteRescaledLine(const ShortText& line);
