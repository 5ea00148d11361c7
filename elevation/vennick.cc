// Vennick's run: the introduction, the scan of the map file for its
// existing elevation range, the new range, then the rescaling pass; or,
// from the command line, the rescaling of each map named onto the range
// given.
#include <string>

#include "elevation/rescale.h"
#include "elevation/scan.h"
#include "elevation/vennick_usage.h"
#include "maptext/commandline.h"
#include "maptext/fields.h"

namespace {

// The map, open from its prompt to the end of the rescaling pass.
constinit TextFile mapFile{};

void PrintIntroduction() {
  WriteConsoleLine("Vennick - a CloseCombat map.txt-file elevation range changer by Zobrel");
  WriteConsoleLine(kVennickVersion);
  WriteConsoleLine("be carefull - no I/O-checking is done");
  WriteConsoleLine("the input file must reside in the same folder as the program");
  WriteConsoleLine("input format will be:  auto detected");
  WriteConsoleLine("output format will be: same as input");
}

[[noreturn]] void RunDialogue() {
  PrintIntroduction();
  const ScanResult scan = ScanMapFile(mapFile);
  const ElevationRange newRange = AskNewRange();
  RescaleMapFile(mapFile, scan, newRange);
  EndProgram();
}

// The value of the option `option`: a whole number from -32768 to 32767,
// taken as it stands; a command line can be mended before it runs, so
// nothing is wrapped.
int16_t RangeEnd(const CommandLine& line, VennickOption option) {
  const std::string_view name = kVennickOptions[option].name;
  if (!line.Has(option)) RefuseUsage(kVennickHelp, {Cause::OptionMissing, name});
  const std::string_view text = line.Value(option);
  int16_t value = 0;
  const WholeNumber read = ReadWholeNumber(text, value);
  if (read != WholeNumber::Read) {
    Explanation why{read == WholeNumber::OutOfRange ? Cause::ValueOutOfRange : Cause::NotAWholeNumber, name};
    why.detail = text;
    RefuseUsage(kVennickHelp, why);
  }
  return value;
}

std::string RangeText(const ElevationRange& range) {
  return std::to_string(range.min) + " - " + std::to_string(range.max);
}

[[noreturn]] void RunCommandLine(const CommandLine& line) {
  const ElevationRange newRange{RangeEnd(line, kVennickMin), RangeEnd(line, kVennickMax)};
  if (newRange.min > newRange.max) {
    Explanation why{Cause::MinimumAboveMaximum, {}};
    why.minimum = newRange.min;
    why.maximum = newRange.max;
    RefuseUsage(kVennickHelp, why);
  }
  const std::string_view fixedOutputs[] = {kCc2OutputName, kCc3OutputName};
  const std::vector<MapJob> jobs = JobsOf(line, kVennickHelp, fixedOutputs, {});
  HideDialogueForCommandLine();
  RunEachMap(jobs, [&newRange](const MapJob& job) {
    const ScanResult scan = ScanMap(mapFile, job.map);
    const ShortText output = RescaleMapFile(mapFile, scan, newRange, job.output);
    const int64_t lines = LinesCounted();
    const std::string range = scan.elevationFound ? ", elevations " + RangeText(scan.existingRange) +
                                                        " onto " + RangeText(newRange)
                                                  : ", no elevation to rescale";
    ReportLine(ReportOpening(job, View(output)) + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
               range);
    if (HasZeroWidth(scan)) Warn({Cause::ZeroWidthRange, View(output)});
  });
}

}  // namespace

int main(int argc, char** argv) {
  RunToEnd([argc, argv] {
    OpenConsoleFiles(kVennickName);
    const std::optional<CommandLine> line = ReadCommandLine(argc, argv, kVennickHelp);
    if (line) RunCommandLine(*line);
    RunDialogue();
  });
}
