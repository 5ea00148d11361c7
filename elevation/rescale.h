// Vennick's second half: the new-range dialogue and the pass that writes
// every line again with its elevations mapped onto the new range.
#pragma once

#include <cstdint>

#include "elevation/scan.h"

// Asks for the new minimum and maximum until the minimum is not above the
// maximum, and gives them. A malformed answer does not come back.
ElevationRange AskNewRange();

// Writes "MAPE-CC2" or "NEWE-CC3.txt" from `mapFile`, read again from its
// first byte, which `scan` describes, every counting elevation mapped onto
// `newRange`, closes both files and says where the result is. A failed
// file operation does not come back.
void RescaleMapFile(TextFile& mapFile, const ScanResult& scan, const ElevationRange& newRange);

// `value` mapped linearly from `existing` onto `target`, rounded to the
// nearest integer, halves away from zero, and taken in 16 bits. An
// existing range of zero width maps every value onto `target.min`.
int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target);
