// The header test and the scan for the existing elevation range.
#include "elevation/scan.h"

#include "maptext/fields.h"
#include "maptext/lineinput.h"

namespace {

// Refuses the map at the header test, before any file is created.
[[noreturn]] void AbortAtHeader(TextFile& mapFile, Cause cause) {
  const Explanation why = RefusalOf(mapFile, cause, "the name of the map");
  CloseText(mapFile);
  Refuse(why);
}

// Reads the header line, shows the layout it names and gives it; a header
// line without a signature, or line ends that do not fit the layout, end
// the program.
MapFormat TestHeader(TextFile& mapFile) {
  ShortText headerLine;
  ReadFirstLine(mapFile, headerLine);
  const std::optional<MapFormat> format = DetectMapFormat(headerLine);
  if (!format) {
    WriteText(consoleOutput, "aborting: no CC-header: ");
    WriteConsoleLine(View(headerLine));
    AbortAtHeader(mapFile, SignatureCause(headerLine));
  }
  switch (*format) {
    case MapFormat::Cc3: WriteText(consoleOutput, "valid CC3-header found"); break;
    case MapFormat::OldEditorCc2: WriteText(consoleOutput, "old Ambrel format - CC2"); break;
    case MapFormat::Cc2: WriteText(consoleOutput, "valid CC2-header found"); break;
  }
  if (const std::optional<Cause> refused = RefuseUnfitLineEnds(*format, headerLine, mapFile)) {
    AbortAtHeader(mapFile, *refused);
  }
  return *format;
}

// A negative end has not been seen yet and takes any value.
void Widen(ElevationRange& range, int16_t value) {
  if (range.min < 0 || range.min > value) range.min = value;
  if (range.max < 0 || range.max < value) range.max = value;
}

}  // namespace

int16_t LastElevationField(MapFormat format) {
  return format == MapFormat::Cc2 ? kFirstElevationField : 33;
}

void ScanElevationRange(TextFile& file, ScanResult& scan) {
  StartLineProgress(" - processing line ");
  const int16_t last = LastElevationField(scan.format);
  ShortText copy;
  while (!AtEndOfText(file)) {
    const std::string_view line = ReadMapLineView(file, scan.format, copy);
    CountLine();
    // Fields 1 to 17 are passed over, in one search when they stand
    // plainly; the elevations follow in one scan.
    size_t position = EndOfPlainFields(line, kFirstElevationField - 1);
    if (position == std::string_view::npos) {
      position = 0;
      for (int16_t k = 1; k < kFirstElevationField; ++k) NextField(line, position);
    }
    for (int16_t k = kFirstElevationField; k <= last; ++k) {
      int16_t value = 0;
      const std::string_view field = NextNumberField(line, position, value);
      if (IsElevationField(field)) {
        Widen(scan.existingRange, value);
        scan.elevationFound = true;
      }
    }
  }
}

ScanResult ScanMapFile(TextFile& mapFile) {
  ScanResult scan;
  WriteText(consoleOutput, "enter file name: ");
  OpenTextForReading(mapFile, ReadFileName(consoleInput, "the map"));
  scan.format = TestHeader(mapFile);
  RewindText(mapFile);
  ScanElevationRange(mapFile, scan);
  WriteLineEnd(consoleOutput);
  WriteText(consoleOutput, "existing elevation range is: ");
  WriteInteger(consoleOutput, scan.existingRange.min);
  WriteText(consoleOutput, " - ");
  WriteInteger(consoleOutput, scan.existingRange.max);
  WriteLineEnd(consoleOutput);
  if (scan.elevationFound && scan.existingRange.min == scan.existingRange.max) {
    WriteConsoleLine("the existing range has zero width: every elevation will become the new minimum");
  }
  return scan;
}
