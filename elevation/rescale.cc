// The new-range dialogue and the rescaling pass.
#include "elevation/rescale.h"

#include <cmath>

namespace {

constexpr int16_t kLastCopiedField = 17;

int16_t Wrap16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

int16_t Difference(int16_t minuend, int16_t subtrahend) {
  return Wrap16(static_cast<int32_t>(minuend) - subtrahend);
}

int16_t AskInteger(std::string_view prompt) {
  WriteText(consoleOutput, prompt);
  // Only the low 16 bits are kept: 65535 and $FFFF are -1.
  return Wrap16(ReadIntegerLine(consoleInput));
}

// The decimal text of a rescaled elevation.
struct ElevationText {
  uint8_t length = 0;  // 0 until the text is made
  char chars[7];       // "-32768" at the longest
};

// The text of the new value of every elevation value, made the first time
// the value is met in the pass: a map holds a few hundred different
// elevations, each of them many times. Indexed by the value's 16 bits.
ElevationText rescaledTexts[1 << 16];

// What the pass needs to write a line again.
struct Rescaling {
  MapFormat inputFormat;     // decides the last elevation field
  MapFormat outputFormat;    // decides the line end written
  ElevationRange existing;   // found by the scan
  ElevationRange target;     // typed by the user
};

// The rescaled value of `field` when it counts; nothing otherwise.
void AppendRescaledField(BuiltLine& rebuilt, std::string_view field, const Rescaling& rescaling) {
  if (!IsElevationField(field)) return;
  const int16_t value = ParseLooseInt(field);
  ElevationText& text = rescaledTexts[static_cast<uint16_t>(value)];
  if (text.length == 0) {
    text.length = static_cast<uint8_t>(FormatInteger(
        RescaleElevation(value, rescaling.existing, rescaling.target), text.chars));
  }
  AppendText(rebuilt, {text.chars, text.length});
}

// Writes `line` to `output` rebuilt from its fields: fields 1 to 17 as
// they are, the elevation fields rescaled, single TABs between, and the
// line end of the output's layout.
void WriteRescaledLine(TextFile& output, const ShortText& line, const Rescaling& rescaling) {
  const int16_t last = LastElevationField(rescaling.inputFormat);
  // The fields are taken in order in one scan of the line.
  int position = 0;
  BuiltLine rebuilt;
  for (int16_t k = 1; k <= kLastCopiedField; ++k) {
    AppendText(rebuilt, NextField(line, position));
    AppendChar(rebuilt, kTab);
  }
  for (int16_t k = kFirstElevationField; k <= last; ++k) {
    AppendRescaledField(rebuilt, NextField(line, position), rescaling);
    if (k < last) AppendChar(rebuilt, kTab);
  }
  WriteMapLine(output, rescaling.outputFormat, rebuilt);
}

TextFile mapFile;
TextFile outputFile;

}  // namespace

ElevationRange AskNewRange() {
  ElevationRange range;
  do {
    range.min = AskInteger("enter new elevation minimum: ");
    range.max = AskInteger("enter new elevation maximum: ");
  } while (range.min > range.max);
  return range;
}

int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target) {
  const int16_t a = Difference(value, existing.min);
  const int16_t b = Difference(existing.max, existing.min);
  const int16_t c = Difference(target.max, target.min);
  if (b == 0) return target.min;
  const double ratio = static_cast<double>(a) / static_cast<double>(b);
  const double p = static_cast<double>(c) * ratio;
  // |p| is at most 2^30, so the rounded value fits 32 bits.
  const int32_t r = static_cast<int32_t>(std::round(p));
  return Wrap16(static_cast<int32_t>(target.min) + r);
}

void RunRescalingPass(const ScanResult& scan) {
  const ElevationRange newRange = AskNewRange();
  const MapFormat outputFormat =
      scan.format == MapFormat::OldEditorCc2 ? MapFormat::Cc2 : scan.format;
  const Rescaling rescaling{scan.format, outputFormat, scan.existingRange, newRange};
  const std::string_view outputName =
      outputFormat == MapFormat::Cc2 ? "MAPE-CC2" : "NEWE-CC3.txt";
  OpenTextForReading(mapFile, scan.mapName);
  CreateTextForWriting(outputFile, Text(outputName));
  StartLineProgress(" - processing line ");
  int16_t lineNumber = 1;
  ShortText line;
  while (!AtEndOfText(mapFile)) {
    ReadMapLine(mapFile, scan.format, line);
    ShowLineProgress(lineNumber);
    lineNumber = NextLineNumber(lineNumber);
    WriteRescaledLine(outputFile, line, rescaling);
  }
  CloseText(mapFile);
  CloseText(outputFile);
  WriteText(consoleOutput, "job done, result in ");
  WriteConsoleLine(outputName);
  EndProgram();
}
