// Vennick's second half: the new-range dialogue and the pass that writes
// every line again with its elevations mapped onto the new range.
#pragma once

#include <cstdint>

#include "elevation/scan.h"

// Asks for the new range, writes "MAPE-CC2" or "NEWE-CC3.txt" from the map
// that `scan` describes and ends the program, with status 0 or through the
// failure line.
[[noreturn]] void RunRescalingPass(const ScanResult& scan);

// Asks for the new minimum and maximum until the minimum is not above the
// maximum, and gives them. A malformed answer does not come back.
ElevationRange AskNewRange();

// `value` mapped linearly from `existing` onto `target`, rounded to the
// nearest integer, halves away from zero, and taken in 16 bits. An
// existing range of zero width maps every value onto `target.min`.
int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target);
