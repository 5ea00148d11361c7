// Vennick's run: the introduction, the scan of the map file for its
// existing elevation range, the new range, then the rescaling pass.
#include "elevation/rescale.h"
#include "elevation/scan.h"
#include "elevation/vennick_usage.h"
#include "maptext/commandline.h"

namespace {

// The map, open from its prompt to the end of the rescaling pass.
TextFile mapFile;

void PrintIntroduction() {
  WriteConsoleLine("Vennick - a CloseCombat map.txt-file elevation range changer by Zobrel");
  WriteConsoleLine(kVennickVersion);
  WriteConsoleLine("be carefull - no I/O-checking is done");
  WriteConsoleLine("the input file must reside in the same folder as the program");
  WriteConsoleLine("input format will be:  auto detected");
  WriteConsoleLine("output format will be: same as input");
}

}  // namespace

int main(int argc, char** argv) {
  OpenConsoleFiles(kVennickName);
  AnswerCommandLine(argc, argv, {kVennickName, kVennickDescription, kVennickExitStatus},
                    kVennickVersion);
  PrintIntroduction();
  const ScanResult scan = ScanMapFile(mapFile);
  const ElevationRange newRange = AskNewRange();
  RescaleMapFile(mapFile, scan, newRange);
  EndProgram();
}
