// Vennick's second half: the new-range dialogue and the pass that writes
// every line again with its elevations mapped onto the new range.
#pragma once

#include <cstdint>

#include "elevation/scan.h"
#include "maptext/fields.h"

// Asks for the new minimum and maximum until the minimum is not above the
// maximum, and gives them. A malformed answer does not come back.
ElevationRange AskNewRange();

// The files that a rescaling writes, by the layout of its lines.
inline constexpr std::string_view kCc2OutputName = "MAPE-CC2";
inline constexpr std::string_view kCc3OutputName = "NEWE-CC3.txt";
inline constexpr std::string_view OutputNameOf(MapFormat outputFormat) {
  return outputFormat == MapFormat::Cc2 ? kCc2OutputName : kCc3OutputName;
}

// Writes "MAPE-CC2" or "NEWE-CC3.txt" (or `output`, when it is not
// empty) from `mapFile`, read again from its first byte, which `scan`
// describes, every counting elevation mapped onto `newRange`, closes both
// files and says where the result is; gives the name written. A failed
// file operation does not come back.
ShortText RescaleMapFile(TextFile& mapFile, const ScanResult& scan, const ElevationRange& newRange,
                         const ShortText& output = {});

// What the pass needs to write a line again.
struct Rescaling {
  MapFormat inputFormat;     // decides the last elevation field
  MapFormat outputFormat;    // decides the line end written
  ElevationRange existing;   // found by the scan
  ElevationRange target;     // typed by the user
};

// The text of the new value of every elevation value under one rescaling,
// made the first time the value is met: a map holds a few hundred
// different elevations, each of them many times. Indexed by the value's
// 16 bits.
struct RescaledTexts {
  TabbedNumber texts[1 << 16];  // all zero until made
  uint16_t made[1 << 16];  // the values whose text was made, in turn
  uint32_t madeCount = 0;
};

// Forgets the texts made, for another rescaling: only those that were
// made are touched.
void ForgetTexts(RescaledTexts& texts);

// The longest rebuilt line: fields 1 to 17 share the 255 characters of a
// line and take a TAB each, the 16 elevations at most 6 characters and 15
// TABs between them, then the line end, and the last text copied whole.
inline constexpr size_t kMaxRebuiltLine =
    kMaxTextLength + 17 + 16 * 6 + 15 + 2 + sizeof TabbedNumber::chars;

// The line `line` rebuilt from its fields into `out` (room for
// kMaxRebuiltLine characters): fields 1 to 17 as they are, each elevation
// field that counts rescaled and the others empty, single TABs between,
// and the line end of the output's layout. `texts` belong to `rescaling`
// alone. Gives the length.
size_t RescaleLine(const MarkedLine& line, const Rescaling& rescaling, RescaledTexts& texts,
                   char* out);

// `value` mapped linearly from `existing` onto `target`, rounded to the
// nearest integer, halves away from zero, and taken in 16 bits. An
// existing range of zero width maps every value onto `target.min`.
int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target);
