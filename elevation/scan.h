// Vennick's first half: the recognition of the map file's layout by its
// header line, and the scan for the existing elevation range.
#pragma once

#include <cstdint>
#include <optional>

#include "maptext/console.h"
#include "maptext/elementline.h"
#include "maptext/maplines.h"

// Lowest and highest elevation. In the scan's existing range a negative end
// has not been seen yet.
struct ElevationRange {
  int16_t min = -1;
  int16_t max = -1;
};

// What the scan found out about the map file; the rescaling pass works
// from it.
struct ScanResult {
  MapFormat format = MapFormat::Cc2;  // the layout that the header line names
  ElevationRange existingRange;       // widened by every counting elevation field
  bool elevationFound = false;        // true once a counting elevation field was met
};

// Asks for the map file and opens it as `mapFile`, tests its header line,
// scans the map for the existing elevation range and shows it; the map
// stays open for the rescaling pass, so that the run reads one file
// whatever becomes of its name. A header line without a signature ends the
// program; a failed file operation does not come back.
ScanResult ScanMapFile(TextFile& mapFile);

// ScanMapFile for the map `mapName`, after its prompt.
ScanResult ScanMap(TextFile& mapFile, const FileName& mapName);

// Whether the existing range that `scan` found has zero width: every
// elevation then becomes the new minimum.
bool HasZeroWidth(const ScanResult& scan);

// Widens `range` by each counting elevation of `elevations` in turn (a
// negative end of `range` has not been seen yet and takes any value): the
// rule that ScanElevationLine keeps, however it goes.
void WidenByEach(const Elevations& elevations, ElevationRange& range);

// Widens `range` by every counting elevation field of the element line
// `line` in `format` (a field that begins with a digit), as WidenByEach
// does, and sets `found` when there is one.
void ScanElevationLine(const MarkedLine& line, MapFormat format, ElevationRange& range,
                       bool& found);

// Reads `file` in `scan.format` from where it stands to the end of its
// text, widens `scan.existingRange` by every counting elevation field and
// sets `scan.elevationFound` when there is one, showing the line progress
// counter. A failed read does not come back.
void ScanElevationRange(TextFile& file, ScanResult& scan);
