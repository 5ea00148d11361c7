// Tarsel's run: the introduction, the translation table, the conversion
// of one map file, the closing lines and the statistics; or, from the
// command line, the conversion of each map named, or a draft of the table.
#include <string>

#include "converter/conversion.h"
#include "converter/table.h"
#include "converter/tarsel_usage.h"
#include "maptext/commandline.h"

namespace {

// Takes the user through one conversion: the console is opened and the command line answered
// first, then the table is loaded, the map converted and the result named. The steps pass nothing
// to each other as arguments; the table stays loaded between them, and the used flags that its
// lookups set are what the statistics at the end report.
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
  const std::unique_ptr<Conversion> conversion = ConvertMapFile();
  PrintClosingLines();
  AskForStatistics(CodesTranslatedBy(*conversion));
  WarnOfWrecks(*conversion);
  EndProgram();
}

// The line that says where a map's result went.
std::string ConversionReport(const MapJob& job, const Conversion& conversion) {
  const int64_t lines = LinesCounted();
  const int wrecks = conversion.wrecks.total;
  return ReportOpening(job, View(conversion.result)) + std::to_string(lines) +
         (lines == 1 ? " element line, " : " element lines, ") +
         (wrecks == 0   ? std::string("every code in the table")
          : wrecks == 1 ? std::string("1 code not in the table, written as 84 = wreck")
                        : std::to_string(wrecks) + " codes not in the table, written as 84 = wreck");
}

// The draft of a table for the maps of `line`: every map that can be read
// is counted, each that cannot is explained, and the draft covers the
// others; the status is that of the first map that was not read.
[[noreturn]] void DraftTable(CommandLine line) {
  for (const size_t other : {kTarselTable, kTarselStatistics, kTarselInto}) {
    if (line.Has(other)) {
      RefuseUsage(kTarselHelp, {.cause = Cause::OptionsTogether, .subject = "--draft-table",
                                .detail = kTarselOptions[other].name});
    }
  }
  RefuseWithoutMaps(line, kTarselHelp);
  RefuseMissingOutputFolder(line, kTarselHelp);
  const bool toFile = line.Has(kTarselOutput);
  const std::string output(toFile ? line.Value(kTarselOutput) : "");
  HideDialogueForCommandLine();
  // The draft's own file is no map, be it --output or where standard
  // output goes (a shell empties it before the run).
  std::vector<RunFile> own;
  const auto draft = toFile ? IdentityOfOutput(output.c_str()) : std::optional(ConsoleOutputIdentity());
  if (draft) own.push_back({*draft, "the draft"});
  LeaveOutRunFiles(line, own);
  std::vector<MapJob> jobs;
  for (const std::string& map : line.maps) jobs.push_back({map, NameOfArgument(map), {}});
  static CodeCounts counts;
  std::vector<bool> done;
  const int status = CountCodesOfMaps(jobs, counts, done);
  std::vector<std::string> drafted;
  for (size_t at = 0; at < jobs.size(); ++at) {
    if (done[at]) drafted.push_back(std::string(jobs[at].name));
  }
  if (!drafted.empty()) WriteDraftTable(drafted, counts, toFile ? Text(output) : ShortText{});
  EndRun(status);
}

[[noreturn]] void RunCommandLine(const CommandLine& line) {
  if (line.Has(kTarselDraft)) DraftTable(line);
  if (!line.Has(kTarselTable)) RefuseUsage(kTarselHelp, {Cause::OptionMissing, "--table TABLE"});
  const std::string table(line.Value(kTarselTable));
  const std::string_view tableName = table;
  const std::string_view fixedOutputs[] = {kOutputName};
  // A shell's "*.txt" in the folder of the maps takes in the table too.
  CommandLine maps = line;
  if (const auto identity = IdentityOfName(table)) {
    const RunFile own[] = {{*identity, "the translation table"}};
    LeaveOutRunFiles(maps, own);
  }
  const std::vector<MapJob> jobs = JobsOf(maps, kTarselHelp, fixedOutputs, {&tableName, 1});
  const bool statistics = line.Has(kTarselStatistics);
  HideDialogueForCommandLine();
  LoadTranslationTable(NameOfArgument(table));
  RunEachMap(jobs, [statistics](const MapJob& job) {
    const ShortText output = job.output.length > 0 ? job.output : Text(kOutputName);
    const std::unique_ptr<Conversion> conversion = ConvertMap(job.map, output, false);
    ReportLine(ConversionReport(job, *conversion));
    if (statistics) PrintUsageStatistics(CodesTranslatedBy(*conversion), ReportLine);
    WarnOfWrecks(*conversion);
  });
}

}  // namespace

int main(int argc, char** argv) {
  RunToEnd([argc, argv] {
    OpenConsoleFiles(kTarselName);
    const std::optional<CommandLine> line = ReadCommandLine(argc, argv, kTarselHelp);
    if (line) RunCommandLine(*line);
    RunDialogue();
  });
}
