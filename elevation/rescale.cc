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

const ShortText kEmptyLine{};  // ends a line written piece by piece

// The decimal text of a rescaled elevation.
struct ElevationText {
  uint8_t length = 0;  // 0 until the text is made
  char chars[7];       // "-32768" at the longest
};

// The text of the new value of every elevation value, made the first time
// the value is met in the pass: a map holds a few hundred different
// elevations, each of them many times. Indexed by the value's 16 bits.
ElevationText rescaledTexts[1 << 16];

// The rescaled value of `field` when it counts; nothing otherwise.
void AppendRescaledField(BuiltLine& rebuilt, std::string_view field) {
  if (!IsElevationField(field)) return;
  const int16_t value = ParseLooseInt(field);
  ElevationText& text = rescaledTexts[static_cast<uint16_t>(value)];
  if (text.length == 0) {
    text.length = static_cast<uint8_t>(
        FormatInteger(RescaleElevation(value, existingRange, newRange), text.chars));
  }
  AppendText(rebuilt, {text.chars, text.length});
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
  const int16_t last = LastElevationField(inputFormat);
  // The fields are taken in order in one scan of the line.
  int position = 0;
  BuiltLine rebuilt;
  for (int16_t k = 1; k <= kLastCopiedField; ++k) {
    AppendText(rebuilt, NextField(line, position));
    AppendChar(rebuilt, kTab);
  }
  for (int16_t k = kFirstElevationField; k <= last; ++k) {
    AppendRescaledField(rebuilt, NextField(line, position));
    if (k < last) AppendChar(rebuilt, kTab);
  }
  WriteBuiltLine(outputFile, rebuilt);
  WriteMapLine(outputFile, outputFormat, kEmptyLine);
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
