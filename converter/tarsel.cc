// Tarsel's typical run: the introduction, the translation table, then the
// conversion of one map file.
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

}  // namespace

int main(int argc, char** argv) {
  OpenConsoleFiles(kTarselName);
  AnswerCommandLine(argc, argv, kTarselUsage, kTarselVersion);
  PrintIntroduction();
  AskForTranslationTable();
  RunMapConversion();
}
