// The element line as the programs take it apart: each part that the map
// format names, found in one walk of the line. Tarsel takes the key, the
// 16 terrain element codes and the first elevation; Vennick the fields 1
// to 17 as they stand and the elevations. Fields are the runs of
// characters other than TAB and LF, and a number is what ParseLooseInt
// reads from its field: every routine here gives the texts and values
// that NextField and ParseLooseInt give field after field (the Plain
// routines, which state that rule), however its walk goes inside. Lines
// hold at most 255 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maptext/layout.h"
#include "maptext/linemarks.h"

inline constexpr int kElementCodes = kLastCodeField - kFirstCodeField + 1;

// The parts of an element line that Tarsel converts.
struct ElementCodes {
  std::string_view key;             // field 1
  int16_t codes[kElementCodes];     // fields 2 to 17; 0 for a field the line does not have
  std::string_view firstElevation;  // field 18, as it stands
};

// The key, the codes and the first elevation of `line`, from its text and
// its marks (linemarks.h).
void TakeElementCodes(const MarkedLine& line, ElementCodes& codes);

// The elevation fields of an element line: field 18 alone in CC2, fields
// 18 to 33 where the 16 elevations stand at their CC3 positions.
struct Elevations {
  int count = 0;                     // 1 or 16, as LastElevationField says
  int16_t values[kElevationFields];  // of each field that counts
  uint16_t counting = 0;             // bit k: field 18 + k holds an elevation (IsElevationField)
};

// The elevations of `line` in `format`. With `leading`, fields 1 to 17 of
// the line as they stand go there too, each followed by one TAB (room for
// kMaxLeadingFields characters), and the function gives how many
// characters it put there; otherwise 0.
inline constexpr size_t kMaxLeadingFields = kMaxTextLength + kLastCodeField;
size_t TakeElevations(const MarkedLine& line, MapFormat format, Elevations& elevations,
                      char* leading = nullptr);

// The same parts, walked field after field with NextField and
// ParseLooseInt: the rule that the routines above keep, for their tests.
void TakeElementCodesPlain(std::string_view line, ElementCodes& codes);
size_t TakeElevationsPlain(std::string_view line, MapFormat format, Elevations& elevations,
                           char* leading = nullptr);
