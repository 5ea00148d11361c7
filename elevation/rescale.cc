// The new-range dialogue and the rescaling pass.
#include "elevation/rescale.h"

#include <cmath>
#include <cstring>

#include "maptext/elementline.h"
#include "maptext/fields.h"

namespace {

// The low 16 bits of `value` as a signed number.
int16_t Wrap16(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

// A difference of two 16-bit values, which needs 17 bits.
int32_t Difference(int16_t minuend, int16_t subtrahend) {
  return static_cast<int32_t>(minuend) - subtrahend;
}

// Asks for `what` ("the minimum") at `prompt`. Only the low 16 bits of the
// answer are kept (65535 and $FFFF are -1), which the user is told at once.
int16_t AskInteger(std::string_view prompt, std::string_view what) {
  WriteText(consoleOutput, prompt);
  const int32_t answer = ReadIntegerLine(consoleInput, what);
  const int16_t value = Wrap16(answer);
  if (value != answer) {
    Explanation why{Cause::AnswerWrapped, what};
    why.answer = answer;
    why.takenAs = value;
    Warn(why);
  }
  return value;
}

// Puts a TAB and the text of the rescaled `value` at `out`; gives the
// place after them.
char* PutRescaledText(char* out, int16_t value, const Rescaling& rescaling,
                      RescaledTexts& texts) {
  TabbedNumber& text = texts.texts[static_cast<uint16_t>(value)];
  uint64_t word = WordOf(text);
  if (word == 0) [[unlikely]] {
    texts.made[texts.madeCount++] = static_cast<uint16_t>(value);
    text = TabbedNumberOf(RescaleElevation(value, rescaling.existing, rescaling.target));
    word = WordOf(text);
  }
  return PutTabbedNumber(out, word);
}

constinit TextFile outputFile{};

// The texts of the pass, made once for each elevation value.
constinit RescaledTexts passTexts{};

}  // namespace

size_t RescaleLine(const MarkedLine& line, const Rescaling& rescaling, RescaledTexts& texts,
                   char* out) {
  char* const start = out;
  Elevations elevations;
  // The leading fields end with a TAB, which each elevation brings along
  // in its place.
  out += TakeElevations(line, rescaling.inputFormat, elevations, out) - 1;
  if (elevations.count == kElevationFields && elevations.counting == 0xFFFFu) {
    // As nearly every line has them: sixteen that count, laid out in full
    // by GCC (clang cannot, for the call that makes a new text).
#if !defined(__clang__)
#pragma GCC unroll 16
#endif
    for (const int16_t value : elevations.values) out = PutRescaledText(out, value, rescaling, texts);
  } else {
    for (int k = 0; k < elevations.count; ++k) {
      if ((elevations.counting >> k & 1u) != 0) {
        out = PutRescaledText(out, elevations.values[k], rescaling, texts);
      } else {
        *out++ = kTab;
      }
    }
  }
  out += PutMapLineEnd(rescaling.outputFormat, out);
  return static_cast<size_t>(out - start);
}

void ForgetTexts(RescaledTexts& texts) {
  for (uint32_t i = 0; i < texts.madeCount; ++i) texts.texts[texts.made[i]] = {};
  texts.madeCount = 0;
}

ElevationRange AskNewRange() {
  ElevationRange range;
  for (;;) {
    range.min = AskInteger("enter new elevation minimum: ", "the minimum");
    range.max = AskInteger("enter new elevation maximum: ", "the maximum");
    if (range.min <= range.max) return range;
    Explanation why{Cause::RangeAskedAgain, {}};
    why.maximum = range.max;
    why.minimum = range.min;
    Warn(why);
  }
}

int16_t RescaleElevation(int16_t value, const ElevationRange& existing,
                         const ElevationRange& target) {
  const int32_t a = Difference(value, existing.min);
  const int32_t b = Difference(existing.max, existing.min);
  const int32_t c = Difference(target.max, target.min);
  if (b == 0) return target.min;
  const double ratio = static_cast<double>(a) / static_cast<double>(b);
  const double p = static_cast<double>(c) * ratio;
  // A value far outside the existing range (a negative end is replaced by
  // the next value) makes |p| reach 65535 x 65535: more than 32 bits.
  const int64_t r = static_cast<int64_t>(std::round(p));
  return Wrap16(target.min + r);
}

ShortText RescaleMapFile(TextFile& mapFile, const ScanResult& scan, const ElevationRange& newRange,
                         const ShortText& output) {
  const MapFormat outputFormat =
      scan.format == MapFormat::OldEditorCc2 ? MapFormat::Cc2 : scan.format;
  const Rescaling rescaling{scan.format, outputFormat, scan.existingRange, newRange};
  const ShortText outputName = output.length > 0 ? output : Text(OutputNameOf(outputFormat));
  // The texts belong to one rescaling: a run over many maps has one each.
  ForgetTexts(passTexts);
  RewindText(mapFile);
  CreateTextForWriting(outputFile, outputName);
  StartLineProgress(" - processing line ");
  ShortText copy;
  MarkedLine line;
  while (!AtEndOfText(mapFile)) {
    ReadMarkedMapLine(mapFile, scan.format, copy, line);
    CountLine();
    // The line is rebuilt where it is written out from.
    char spare[kMaxRebuiltLine];
    char* const room = LendOutputRoom(outputFile, spare, kMaxRebuiltLine);
    CommitOutputRoom(outputFile, room, RescaleLine(line, rescaling, passTexts, room));
  }
  CloseText(mapFile);
  CloseText(outputFile);
  WriteText(consoleOutput, "job done, result in ");
  WriteConsoleLine(View(outputName));
  return outputName;
}
