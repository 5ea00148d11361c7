// Tarsel's run: the introduction, the translation table, the conversion
// of one map file, the closing lines and the statistics; or, from the
// command line, the conversion of each map named, or a draft of the table.
#include <string>

#include "converter/conversion.h"
#include "converter/table.h"
#include "converter/tarsel_usage.h"
#include "maptext/commandline.h"

namespace {

void PrintIntroduction() {
  WriteConsoleLine("Tarsel - a CloseCombat map.txt-file converter by Zobrel");
  WriteConsoleLine(kTarselVersion);
  WriteConsoleLine("be carefull - no I/O-checking is done");
  WriteConsoleLine("the input file must reside in the same folder as the program");
  WriteConsoleLine("input format will be:  CC3");
  WriteConsoleLine("output format will be: CC2");
  WriteConsoleLine("this little program will convert a CC-map.txt file to CC2-format");
  WriteConsoleLine("but not the graphics (use one of Quellans Fabrisk tools),");
  WriteConsoleLine("only the terrain-elements and -elevation definitions are handled.");
  WriteLineEnd(consoleOutput);
  WriteConsoleLine("for correct translation it uses an external translation table,");
}

void PrintClosingLines() {
  WriteText(consoleOutput, "job done, result in ");
  WriteConsoleLine(kOutputName);
  WriteConsoleLine("dont forget to control the elevation values,");
  WriteConsoleLine("shrinking the map can be done with Kestrow.exe");
}

[[noreturn]] void RunDialogue() {
  PrintIntroduction();
  AskForTranslationTable();
  ConvertMapFile();
  PrintClosingLines();
  AskForStatistics();
  WarnOfWrecks();
  EndProgram();
}

// The line that says where a map's result went.
std::string ConversionReport(const MapJob& job, std::string_view output) {
  const int64_t lines = LinesCounted();
  const int wrecks = WrecksWritten();
  return ReportOpening(job, output) + std::to_string(lines) +
         (lines == 1 ? " element line, " : " element lines, ") +
         (wrecks == 0   ? std::string("no code written as 84 = wreck")
          : wrecks == 1 ? std::string("1 code written as 84 = wreck")
                        : std::to_string(wrecks) + " codes written as 84 = wreck");
}

[[noreturn]] void DraftTable(const CommandLine& line) {
  for (const size_t other : {kTarselTable, kTarselStatistics, kTarselOutput, kTarselInto}) {
    if (line.Has(other)) {
      RefuseUsage(kTarselHelp, {.cause = Cause::OptionsTogether, .subject = "--draft-table",
                                .detail = kTarselOptions[other].name});
    }
  }
  RefuseWithoutMaps(line, kTarselHelp);
  HideDialogueForCommandLine();
  static CodeCounts counts;
  for (const std::string& map : line.maps) CountCodesOfMap(NameOfArgument(map), counts);
  WriteDraftTable(line.maps, counts);
  EndProgram();
}

[[noreturn]] void RunCommandLine(const CommandLine& line) {
  if (line.Has(kTarselDraft)) DraftTable(line);
  if (!line.Has(kTarselTable)) RefuseUsage(kTarselHelp, {Cause::OptionMissing, "--table TABLE"});
  const std::string_view table = line.Value(kTarselTable);
  const std::string_view fixedOutputs[] = {kOutputName};
  const std::vector<MapJob> jobs = JobsOf(line, kTarselHelp, fixedOutputs, {&table, 1});
  const bool statistics = line.Has(kTarselStatistics);
  HideDialogueForCommandLine();
  LoadTranslationTable(NameOfArgument(table));
  RunEachMap(jobs, [statistics](const MapJob& job) {
    const ShortText output = job.output.length > 0 ? job.output : Text(kOutputName);
    ForgetUsage();
    ConvertMap(job.map, output, false);
    ReportLine(ConversionReport(job, View(output)));
    if (statistics) PrintUsageStatistics(ReportLine);
    WarnOfWrecks();
  });
}

}  // namespace

int main(int argc, char** argv) {
  OpenConsoleFiles(kTarselName);
  const std::optional<CommandLine> line = ReadCommandLine(argc, argv, kTarselHelp);
  if (line) RunCommandLine(*line);
  RunDialogue();
}
