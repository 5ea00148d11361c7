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

// The rescaled value of `field` when it counts; nothing otherwise.
void WriteRescaledField(const ShortText& field) {
  if (!IsElevationField(field)) return;
  WriteInteger(outputFile, RescaleElevation(ParseLooseInt(field), existingRange, newRange));
}

}  // namespace

void AskNewRange() {
  do {
    newRange.min = AskInteger("enter new elevation minimum: ");
    newRange.max = AskInteger("enter new elevation maximum: ");
  } while (newRange.min > newRange.max);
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

void WriteRescaledLine(const ShortText& line) {
  ShortText field;
  for (int16_t k = 1; k <= kLastCopiedField; ++k) {
    ExtractField(line, k, field);
    WriteText(outputFile, View(field));
    WriteChar(outputFile, kTab);
  }
  const int16_t last = LastElevationField(inputFormat);
  for (int16_t k = kFirstElevationField; k <= last; ++k) {
    ExtractField(line, k, field);
    WriteRescaledField(field);
    if (k < last) WriteChar(outputFile, kTab);
  }
  WriteMapLine(outputFile, outputFormat, ShortText{});
}

void RunRescalingPass() {
  AskNewRange();
  outputFormat = inputFormat == MapFormat::OldEditorCc2 ? MapFormat::Cc2 : inputFormat;
  const std::string_view outputName =
      outputFormat == MapFormat::Cc2 ? "MAPE-CC2" : "NEWE-CC3.txt";
  OpenTextForReading(mapFile, mapName);
  CreateTextForWriting(outputFile, Text(outputName));
  StartLineProgress(" - processing line ");
  int16_t lineNumber = 1;
  ShortText line;
  while (!AtEndOfText(mapFile)) {
    ReadMapLine(mapFile, inputFormat, line);
    ShowLineProgress(lineNumber);
    lineNumber = static_cast<int16_t>(static_cast<uint16_t>(lineNumber) + 1u);
    WriteRescaledLine(line);
  }
  CloseText(mapFile);
  CloseText(outputFile);
  WriteText(consoleOutput, "job done, result in ");
  WriteConsoleLine(outputName);
  EndProgram();
}
