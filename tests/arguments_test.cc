// End-to-end tests of the ways a program is started: a lone --help or
// --version answers and ends with 0, touching no file; every other way of
// starting a program runs its dialogue exactly as without arguments; a
// program started without one of its standard streams neither hangs nor
// reads its own output.
#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/tarsel_usage.h"
#include "elevation/vennick_usage.h"
#include "tests/program_run.h"
#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"

namespace {

struct Program {
  const char* path;
  std::string_view name;
  std::string_view version;
  std::span<const std::string_view> forms;
  std::span<const std::string_view> description;
  std::span<const std::string_view> optionLines;
  std::span<const std::string_view> exitStatus;
  const char* answers;  // a whole dialogue on the example files
};

const Program kTarsel = {TARSEL_PATH,        kTarselName,        kTarselVersion,
                         kTarselForms,       kTarselDescription, kTarselOptionLines,
                         kTarselExitStatus,  "table.txt\nmap.txt\nyes\n"};
const Program kVennick = {VENNICK_PATH,       kVennickName,        kVennickVersion,
                          kVennickForms,      kVennickDescription, kVennickOptionLines,
                          kVennickExitStatus, "map.txt\n0\n50\n"};

// The example files, and an earlier result under each output name, which
// an answer to --help or --version must leave alone.
Files StartingFiles() {
  return {{"table.txt", ReadWhole(EXAMPLES_DIR "/table.txt")},
          {"map.txt", ReadWhole(EXAMPLES_DIR "/map.txt")},
          {"MAP-CC2", "earlier result\r"},
          {"MAPE-CC2", "earlier result\r"},
          {"NEWE-CC3.txt", "earlier result\r\n"}};
}

RunResult RunWith(const Program& program, const std::vector<std::string>& arguments) {
  ProgramRun run;
  run.program = program.path;
  run.arguments = arguments;
  run.files = StartingFiles();
  run.input = program.answers;
  return Run(run);
}

// The help text as the system's users call programs: on Windows with
// ".exe" and "/?", and pointing at the README.txt beside the program.
std::string HelpText(const Program& program) {
  const bool windows = RunsUnderWine();
  const std::string called = std::string(program.name) + (windows ? ".exe" : "");
  std::string text = "usage: " + called + (windows ? " [/? | --help | --version]\r\n" : " [--help | --version]\r\n");
  for (const std::string_view form : program.forms) text += "       " + called + " " + std::string(form) + "\r\n";
  for (const std::string_view line : program.description) text += std::string(line) + "\r\n";
  text += windows ? "  /?, -h, --help  show this text and end\r\n"
                    "  --version       show the version and end\r\n"
                  : "  -h, --help  show this text and end\r\n"
                    "  --version   show the version and end\r\n";
  for (const std::string_view line : program.optionLines) text += std::string(line) + "\r\n";
  for (const std::string_view line : program.exitStatus) text += std::string(line) + "\r\n";
  text += "Any run that ends without its result says why on standard error.\r\n";
  return text + (windows ? "More in README.txt, beside the program.\r\n"
                         : "More in the README: /usr/share/doc/maptext-tools/README.md (Debian\r\n"
                           "package), or README.txt beside the program (Windows zip).\r\n");
}

TEST(Arguments, HelpAndVersionAnswerAndTouchNothing) {
  struct Row {
    const Program& program;
    const char* argument;
    std::string expected;
  };
  const Row rows[] = {
      {kTarsel, "--version", "Tarsel 1.0\r\n"},
      {kVennick, "--version", "Vennick 1.0\r\n"},
      {kTarsel, "--help", HelpText(kTarsel)},
      {kVennick, "--help", HelpText(kVennick)},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  // "/?" asks a Windows program for help; elsewhere it runs the dialogue.
  if (RunsUnderWine()) {
    all.push_back({kTarsel, "/?", HelpText(kTarsel)});
    all.push_back({kVennick, "/?", HelpText(kVennick)});
  }
  for (const Row& row : all) {
    SCOPED_TRACE(std::string(row.program.version) + " " + row.argument);
    const RunResult result = RunWith(row.program, {row.argument});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(row.expected, result.console);
    EXPECT_FILES(StartingFiles(), result.files);
    EXPECT_EQ("", result.errors);
  }
  const std::string suffix = RunsUnderWine() ? ".exe [/? | --help | --version]\r\n"
                                              : " [--help | --version]\r\n";
  EXPECT_EQ(0u, HelpText(kTarsel).find("usage: Tarsel" + suffix));
  EXPECT_EQ(0u, HelpText(kVennick).find("usage: Vennick" + suffix));
  // Vennick reads no table: its refusals are of the map.
  EXPECT_NE(std::string::npos, HelpText(kTarsel).find("(a bad\r\nheader or table)"));
  EXPECT_NE(std::string::npos, HelpText(kTarsel).find("       Tarsel" + std::string(RunsUnderWine() ? ".exe" : "") +
                                                       " --draft-table [--output FILE] MAP...\r\n"));
  EXPECT_NE(std::string::npos, HelpText(kVennick).find("1 the map was refused"));
}

// Names given without an option (a file dropped onto the program's icon)
// run the dialogue exactly as without them, and one note on the error
// stream says that they were not used, with the command line's form.
TEST(Arguments, NamesAloneRunTheDialogueWithANote) {
  std::vector<std::vector<std::string>> others = {
      {"help"}, {"map.txt"}, {"-"}, {"/h"}, {"--", "--help"}, {"map.txt", "table.txt"},
  };
  if (!RunsUnderWine()) {
    others.push_back({"/?"});
    others.push_back({"/?", "x"});
  }
  for (const Program* program : {&kTarsel, &kVennick}) {
    const RunResult plain = RunWith(*program, {});
    ASSERT_EQ(0, plain.exitStatus);
    ASSERT_NE(StartingFiles(), plain.files);  // the dialogue wrote its result
    const std::string called = std::string(program->name) + (RunsUnderWine() ? ".exe" : "");
    const std::string note = std::string(program->name) +
                             ": the names given were not used: without options " +
                             std::string(program->name) +
                             " asks for its files; to name them on the command line: " + called + " " +
                             std::string(program->forms.front()) + (RunsUnderWine() ? "\r\n" : "\n");
    for (const std::vector<std::string>& arguments : others) {
      SCOPED_TRACE(std::string(program->version) + " " + arguments.front() + " (" +
                   std::to_string(arguments.size()) + " arguments)");
      const RunResult result = RunWith(*program, arguments);
      EXPECT_EQ(plain.exitStatus, result.exitStatus);
      EXPECT_BYTES(plain.console, result.console);
      EXPECT_FILES(plain.files, result.files);
      EXPECT_BYTES(note, result.errors);
    }
  }
}

// Started without one of its standard streams, a program neither hangs
// nor reads its own output: a closed console input reads as ended (the
// file read from it is empty, which is refused), a closed console output
// discards.
TEST(ClosedStandardStreams, Cases) {
  const std::string vennickMap = vennick::Cc2Map({"0", "10"});
  const Files vennickFiles = {{"map.txt", vennickMap}};
  const Files vennickCompleted = {
      {"map.txt", vennickMap},
      {"MAPE-CC2", "41" + vennick::Tabs(17) + "\r" + vennick::Cc2Element("0") + "\r" +
                       vennick::Cc2Element("100") + "\r"}};
  const Files tarselCompleted = tarsel::With(tarsel::kTableAndMap, "MAP-CC2", tarsel::kCc3Result);
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    std::vector<int> closed;
    int exitStatus;
    std::string console;  // byte for byte, or as a terminal shows it
    Files left;
    const char* why;
  };
  const Row rows[] = {
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n", {0}, 1,
       tarsel::kIntroduction + "using \r\nerror: no definitions in file - aborting\r\n",
       tarsel::kTableAndMap, "Tarsel, no console input"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n", {1}, 0, "", tarselCompleted,
       "Tarsel, no console output: the run completes"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n", {0, 1}, 1, "",
       tarsel::kTableAndMap, "Tarsel, neither"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n", {2}, 0,
       tarsel::kBeforeHeader + tarsel::kCc3Conversion + tarsel::kClosing + tarsel::kStatistics,
       tarselCompleted, "Tarsel, no standard error output"},
      {VENNICK_PATH, vennickFiles, "map.txt\n0\n100\n", {0}, 1,
       vennick::kIntroduction + "aborting: no CC-header: \r\n", vennickFiles,
       "Vennick, no console input"},
      {VENNICK_PATH, vennickFiles, "map.txt\n0\n100\n", {1}, 0, "", vennickCompleted,
       "Vennick, no console output: the run completes"},
      {VENNICK_PATH, vennickFiles, "map.txt\n0\n100\n", {0, 1}, 1, "", vennickFiles,
       "Vennick, neither"},
      {VENNICK_PATH, vennickFiles, "map.txt\n0\n100\n", {2}, 0,
       vennick::Completed(vennick::kCc2Found, 3, "0 - 10", "MAPE-CC2"), vennickCompleted,
       "Vennick, no standard error output"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Wine's own start-up takes a closed descriptor 0 or 1 for a file of
    // its own, so the Windows program would get a handle to that file
    // rather than none.
    if (RunsUnderWine() && row.closed != std::vector<int>{2}) continue;
    ProgramRun run{row.program, row.files, row.answers, {}, ""};
    run.closedStreams = row.closed;
    run.timeLimit = std::chrono::seconds(10);
    const RunResult result = ::Run(run);
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    // Tarsel's console is given byte for byte, counter steps and all.
    const bool raw = row.console.find('\b') != std::string::npos;
    EXPECT_BYTES(row.console, raw ? result.console : CollapseProgress(result.console));
    EXPECT_FILES(row.left, result.files);
  }
}

// An error stream that takes nothing (2>/dev/full) changes nothing else:
// the console, the status and the files are those of a run whose error
// stream takes all, and the run ends.
TEST(ErrorStreamThatTakesNothing, ChangesNothingElse) {
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    std::vector<std::string> arguments;
    const char* why;
  };
  const Row rows[] = {
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmissing.txt\nno\n", {}, "Tarsel, a map that is missing"},
      {TARSEL_PATH, tarsel::kTableAndMap, "", {"--table", "table.txt", "--tabel", "map.txt"},
       "Tarsel, a command line refused with its usage"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n-40000\n10\n", {},
       "Vennick, a warning in a run that completes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run{row.program, row.files, row.answers, {}, ""};
    run.arguments = row.arguments;
    run.timeLimit = std::chrono::seconds(10);
    const RunResult told = ::Run(run);
    ASSERT_NE("", told.errors);
    run.errorsTo = "/dev/full";
    const RunResult untold = ::Run(run);
    EXPECT_EQ(told.exitStatus, untold.exitStatus);
    EXPECT_BYTES(told.console, untold.console);
    EXPECT_FILES(told.files, untold.files);
  }
}

}  // namespace
