// The layouts of a map text file, and the element line in each of them:
// which character ends a line, and which field holds what. Pure text, the
// one home of these facts for both programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maptext/text.h"

// The layout of a map text file. It decides which character ends a line on
// reading and which line end is written.
enum class MapFormat : uint8_t {
  OldEditorCc2 = 0,  // CC2 written by an old editor: LF line ends
  Cc2 = 2,           // lines end with CR
  Cc3 = 3,           // lines end with LF; also the layout of CC4 and CC5
};

// The header signature of each layout: the first two characters of a
// map's header line.
inline constexpr std::string_view kCc3Signature = "10";  // also CC4 and CC5
inline constexpr std::string_view kCc2Signature = "41";

// Puts the line end of `format` at `out` (room for 2 characters) and gives
// its length: CR, or CR LF for any code but 2.
inline size_t PutMapLineEnd(MapFormat format, char* out) {
  out[0] = kCr;
  if (format == MapFormat::Cc2) return 1;
  out[1] = kLf;
  return 2;
}

// The fields of an element line, counted from 1: the key, the 16 terrain
// element codes, then the elevations.
inline constexpr int16_t kKeyField = 1;
inline constexpr int16_t kFirstCodeField = 2;
inline constexpr int16_t kLastCodeField = 17;
inline constexpr int16_t kFirstElevationField = 18;
inline constexpr int16_t kLastCc3ElevationField = 33;
inline constexpr int kElevationFields = kLastCc3ElevationField - kFirstElevationField + 1;

// The last elevation field of an element line in `format`: 18 in CC2, 33
// where the 16 elevations stand at their CC3 positions (CC3, and the CC2
// of the old editor).
inline int16_t LastElevationField(MapFormat format) {
  return format == MapFormat::Cc2 ? kFirstElevationField : kLastCc3ElevationField;
}

// True when `field` holds an elevation: it begins with a decimal digit.
inline bool IsElevationField(std::string_view field) {
  return !field.empty() && field[0] >= '0' && field[0] <= '9';
}
