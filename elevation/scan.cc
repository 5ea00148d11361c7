// Vennick's entry point, the header test and the scan for the existing
// elevation range.
#include "elevation/scan.h"

#include "elevation/rescale.h"
#include "elevation/vennick_usage.h"
#include "maptext/commandline.h"

MapFormat inputFormat = MapFormat::Cc2;
MapFormat outputFormat = MapFormat::Cc2;
ElevationRange existingRange;
bool elevationFound = false;
ElevationRange newRange;
ShortText mapName;
TextFile mapFile;
TextFile outputFile;

namespace {

void PrintIntroduction() {
  WriteConsoleLine("Vennick - a CloseCombat map.txt-file elevation range changer by Zobrel");
  WriteConsoleLine(kVennickVersion);
  WriteConsoleLine("be carefull - no I/O-checking is done");
  WriteConsoleLine("the input file must reside in the same folder as the program");
  WriteConsoleLine("input format will be:  auto detected");
  WriteConsoleLine("output format will be: same as input");
}

// Reads the header line, shows the layout it names and gives it; a header
// line without a signature ends the program.
MapFormat TestHeader() {
  ShortText headerLine;
  ReadTextLine(mapFile, headerLine);
  const std::optional<MapFormat> format = DetectMapFormat(headerLine);
  if (!format) {
    WriteText(consoleOutput, "aborting: no CC-header: ");
    WriteConsoleLine(View(headerLine));
    CloseText(mapFile);
    EndProgram();
  }
  switch (*format) {
    case MapFormat::Cc3: WriteText(consoleOutput, "valid CC3-header found"); break;
    case MapFormat::OldEditorCc2: WriteText(consoleOutput, "old Ambrel format - CC2"); break;
    case MapFormat::Cc2: WriteText(consoleOutput, "valid CC2-header found"); break;
  }
  return *format;
}

// A negative end has not been seen yet and takes any value.
void Widen(ElevationRange& range, int16_t value) {
  if (range.min < 0 || range.min > value) range.min = value;
  if (range.max < 0 || range.max < value) range.max = value;
}

}  // namespace

std::optional<MapFormat> DetectMapFormat(const ShortText& headerLine) {
  const std::optional<MapFormat> format = FormatOfSignature(headerLine);
  if (format == MapFormat::Cc2 && headerLine.length > 2 && headerLine.chars[2] == kLf) {
    return MapFormat::OldEditorCc2;
  }
  return format;
}

int16_t LastElevationField(MapFormat format) {
  return format == MapFormat::Cc2 ? kFirstElevationField : 33;
}

bool IsElevationField(std::string_view field) {
  return !field.empty() && field[0] >= '0' && field[0] <= '9';
}

void ScanElevationRange(TextFile& file, MapFormat format) {
  StartLineProgress(" - processing line ");
  int16_t lineNumber = 1;
  const int16_t last = LastElevationField(format);
  ShortText line;
  while (!AtEndOfText(file)) {
    ReadMapLine(file, format, line);
    ShowLineProgress(lineNumber);
    lineNumber = static_cast<int16_t>(static_cast<uint16_t>(lineNumber) + 1u);
    // Fields 1 to 17 are passed over; the elevations follow in one scan.
    int position = 0;
    for (int16_t k = 1; k < kFirstElevationField; ++k) NextField(line, position);
    for (int16_t k = kFirstElevationField; k <= last; ++k) {
      const std::string_view field = NextField(line, position);
      if (IsElevationField(field)) {
        Widen(existingRange, ParseLooseInt(field));
        elevationFound = true;
      }
    }
  }
}

int main(int argc, char** argv) {
  AnswerCommandLine(argc, argv, kVennickUsage, kVennickVersion);
  StartConsole();
  PrintIntroduction();
  WriteText(consoleOutput, "enter file name: ");
  ReadTextLine(consoleInput, mapName);
  OpenTextForReading(mapFile, mapName);
  inputFormat = TestHeader();
  CloseText(mapFile);
  OpenTextForReading(mapFile, mapName);
  ScanElevationRange(mapFile, inputFormat);
  CloseText(mapFile);
  WriteLineEnd(consoleOutput);
  WriteText(consoleOutput, "existing elevation range is: ");
  WriteInteger(consoleOutput, existingRange.min);
  WriteText(consoleOutput, " - ");
  WriteInteger(consoleOutput, existingRange.max);
  WriteLineEnd(consoleOutput);
  if (elevationFound && existingRange.min == existingRange.max) {
    WriteConsoleLine("the existing range has zero width: every elevation will become the new minimum");
  }
  RunRescalingPass();
}
