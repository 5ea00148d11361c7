// End-to-end tests of the arguments: a lone --help or --version answers
// and ends with 0, touching no file; every other way of starting a program
// runs its dialogue exactly as without arguments.
#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/tarsel_usage.h"
#include "elevation/vennick_usage.h"
#include "tests/program_run.h"

namespace {

struct Program {
  const char* path;
  std::string_view name;
  std::string_view version;
  std::span<const std::string_view> description;
  std::span<const std::string_view> exitStatus;
  const char* answers;  // a whole dialogue on the example files
};

const Program kTarsel = {TARSEL_PATH, kTarselName, kTarselVersion, kTarselDescription,
                         kTarselExitStatus, "table.txt\nmap.txt\nyes\n"};
const Program kVennick = {VENNICK_PATH, kVennickName, kVennickVersion, kVennickDescription,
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
  std::string text = "usage: " + std::string(program.name) +
                     (windows ? ".exe [/? | --help | --version]\r\n" : " [--help | --version]\r\n");
  for (const std::string_view line : program.description) text += std::string(line) + "\r\n";
  text += windows ? "  /?, --help  show this text and end\r\n"
                    "  --version   show the version and end\r\n"
                  : "  --help     show this text and end\r\n"
                    "  --version  show the version and end\r\n";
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
  EXPECT_NE(std::string::npos, HelpText(kVennick).find("1 the map was refused"));
}

TEST(Arguments, AnyOtherArgumentsRunTheDialogue) {
  std::vector<std::vector<std::string>> others = {
      {"-h"}, {"help"}, {"--HELP"}, {"--help=1"}, {"--help", "--version"}, {"--version", "map.txt"},
      {"/h"}, {"/?", "x"},
  };
  if (!RunsUnderWine()) others.push_back({"/?"});
  for (const Program* program : {&kTarsel, &kVennick}) {
    const RunResult plain = RunWith(*program, {});
    ASSERT_EQ(0, plain.exitStatus);
    ASSERT_NE(StartingFiles(), plain.files);  // the dialogue wrote its result
    for (const std::vector<std::string>& arguments : others) {
      SCOPED_TRACE(std::string(program->version) + " " + arguments.front() + " (" +
                   std::to_string(arguments.size()) + " arguments)");
      const RunResult result = RunWith(*program, arguments);
      EXPECT_EQ(plain.exitStatus, result.exitStatus);
      EXPECT_BYTES(plain.console, result.console);
      EXPECT_FILES(plain.files, result.files);
      EXPECT_EQ("", result.errors);
    }
  }
}

}  // namespace
