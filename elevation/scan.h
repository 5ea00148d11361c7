// Vennick's start-up: the introduction, the recognition of the map file's
// layout by its header line, and the scan for the existing elevation range.
#pragma once

#include <cstdint>
#include <optional>

#include "maptext/console.h"
#include "maptext/maplines.h"

inline constexpr int16_t kFirstElevationField = 18;

// Lowest and highest elevation. In `existingRange` a negative end has not
// been seen yet.
struct ElevationRange {
  int16_t min = -1;
  int16_t max = -1;
};

// Set by the header test, read by both passes.
extern MapFormat inputFormat;
// Set by the rescaling pass from `inputFormat`; decides the output's line end.
extern MapFormat outputFormat;
// Found by the scan, read by the rescaling pass.
extern ElevationRange existingRange;
// True once the scan has met a counting elevation field.
extern bool elevationFound;
// Typed by the user in the rescaling pass.
extern ElevationRange newRange;
// The map file's name as typed; the file is opened with it three times.
extern ShortText mapName;
// The map file, and the rescaled copy written by the rescaling pass.
extern TextFile mapFile;
extern TextFile outputFile;

// The layout that a header line names: Cc3 for "10", OldEditorCc2 for "41"
// directly followed by LF, Cc2 for any other "41"; nothing otherwise.
std::optional<MapFormat> DetectMapFormat(const ShortText& headerLine);

// The last elevation field of a line in `format`: 18 in CC2, 33 when the
// 16 elevations stand at their CC3 positions.
int16_t LastElevationField(MapFormat format);

// True when `field` holds an elevation: it begins with a decimal digit.
bool IsElevationField(std::string_view field);
inline bool IsElevationField(const ShortText& field) { return IsElevationField(View(field)); }

// Reads `file` from where it stands to the end of its text and widens
// `existingRange` by every counting elevation field, showing the line
// progress counter. A failed read does not come back.
void ScanElevationRange(TextFile& file, MapFormat format);
