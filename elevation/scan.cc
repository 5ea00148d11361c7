// The header test and the scan for the existing elevation range.
#include "elevation/scan.h"

#include <bit>

#include "maptext/elementline.h"
#include "maptext/lineinput.h"

namespace {

// The header test of the map: gives the layout it names, shown; a header
// line without a signature, or line ends that do not fit the layout, end
// the program, before any file is created.
MapFormat TestMapHeader(TextFile& mapFile) {
  return TestHeaderOrRefuse(mapFile, DetectMapFormat,
                            {"aborting: no CC-header: ", "valid CC3-header found", "valid CC2-header found",
                             "old Ambrel format - CC2"},
                            nullptr);
}

// A negative end has not been seen yet and takes any value.
void Widen(ElevationRange& range, int16_t value) {
  if (range.min < 0 || range.min > value) range.min = value;
  if (range.max < 0 || range.max < value) range.max = value;
}

}  // namespace

void ScanElevationLine(const MarkedLine& line, MapFormat format, ElevationRange& range,
                       bool& found) {
  Elevations elevations;
  TakeElevations(line, format, elevations);
  found = found || elevations.counting != 0;
  // Where every value counts and none is negative, widening by each in
  // turn is widening by the lowest and then the highest. A negative value
  // is no such end: it is replaced by the next, so there the rule goes
  // value by value.
  if (elevations.count == kElevationFields && elevations.counting == 0xFFFFu) {
    int16_t low = elevations.values[0];
    int16_t high = elevations.values[0];
    for (const int16_t value : elevations.values) {
      low = value < low ? value : low;
      high = value > high ? value : high;
    }
    if (low >= 0) {
      Widen(range, low);
      Widen(range, high);
      return;
    }
  }
  WidenByEach(elevations, range);
}

void WidenByEach(const Elevations& elevations, ElevationRange& range) {
  for (uint32_t counting = elevations.counting; counting != 0; counting &= counting - 1) {
    Widen(range, elevations.values[std::countr_zero(counting)]);
  }
}

void ScanElevationRange(TextFile& file, ScanResult& scan) {
  StartLineProgress(" - processing line ");
  ShortText copy;
  MarkedLine line;
  while (!AtEndOfText(file)) {
    ReadMarkedMapLine(file, scan.format, copy, line);
    CountLine();
    ScanElevationLine(line, scan.format, scan.existingRange, scan.elevationFound);
  }
}

ScanResult ScanMapFile(TextFile& mapFile) {
  WriteText(consoleOutput, "enter file name: ");
  return ScanMap(mapFile, ReadFileName(consoleInput, "the map"));
}

bool HasZeroWidth(const ScanResult& scan) {
  return scan.elevationFound && scan.existingRange.min == scan.existingRange.max;
}

ScanResult ScanMap(TextFile& mapFile, const FileName& mapName) {
  ScanResult scan;
  OpenTextForReading(mapFile, mapName);
  scan.format = TestMapHeader(mapFile);
  RewindText(mapFile);
  ScanElevationRange(mapFile, scan);
  WriteLineEnd(consoleOutput);
  WriteText(consoleOutput, "existing elevation range is: ");
  WriteInteger(consoleOutput, scan.existingRange.min);
  WriteText(consoleOutput, " - ");
  WriteInteger(consoleOutput, scan.existingRange.max);
  WriteLineEnd(consoleOutput);
  if (HasZeroWidth(scan)) {
    WriteConsoleLine("the existing range has zero width: every elevation will become the new minimum");
  }
  return scan;
}
