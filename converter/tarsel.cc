// Tarsel's run: the introduction, the translation table, the conversion
// of one map file, the closing lines and the statistics.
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

}  // namespace

int main(int argc, char** argv) {
  OpenConsoleFiles(kTarselName);
  AnswerCommandLine(argc, argv, {kTarselName, kTarselDescription, kTarselExitStatus}, kTarselVersion);
  PrintIntroduction();
  AskForTranslationTable();
  ConvertMapFile();
  PrintClosingLines();
  // Comes after the conversion, since the statistics list the entries that a lookup has marked
  // used.
  AskForStatistics();
  WarnOfWrecks();
  EndProgram();
}
