// Answers --help and --version on the console, like all console output.
#include "maptext/commandline.h"

#include "maptext/console.h"
#include "maptext/platform.h"

namespace {

// The parts of both programs' usage text that depend on the system.
constexpr std::string_view kPosixOptions[] = {
    "  --help     show this text and end",
    "  --version  show the version and end",
};
constexpr std::string_view kWindowsOptions[] = {
    "  /?, --help  show this text and end",
    "  --version   show the version and end",
};
constexpr std::string_view kPosixReadme[] = {
    "More in the README: /usr/share/doc/maptext-tools/README.md (Debian",
    "package), or README.txt beside the program (Windows zip).",
};
constexpr std::string_view kWindowsReadme[] = {
    "More in README.txt, beside the program.",
};

void WriteLines(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) WriteConsoleLine(line);
}

void WriteHelp(const ProgramHelp& program, bool windows) {
  WriteText(consoleOutput, "usage: ");
  WriteText(consoleOutput, program.name);
  // Completes the line that the two writes above leave open: the name Tarsel gives "usage:
  // Tarsel.exe [/? | --help | --version]" on Windows and the same without ".exe" and "/?"
  // elsewhere.
  WriteConsoleLine(windows ? ".exe [/? | --help | --version]" : " [--help | --version]");
  WriteLines(program.description);
  WriteLines(windows ? std::span<const std::string_view>(kWindowsOptions) : kPosixOptions);
  WriteLines(program.exitStatus);
  WriteConsoleLine("Any run that ends without its result says why on standard error.");
  // One branch is made a span by hand because the arrays have one and two lines: a plain choice
  // between them would yield a pointer that has lost the length.
  WriteLines(windows ? std::span<const std::string_view>(kWindowsReadme) : kPosixReadme);
}

}  // namespace

CommandLineRequest RequestOf(int argc, const char* const* argv) {
  // The count includes the program's name, so 2 means exactly one argument. Leaving here for any
  // other count also keeps argv[1] from being read when there is none.
  if (argc != 2) return CommandLineRequest::None;
  const std::string_view argument = argv[1];
  if (argument == "--help" || (platform::SlashQuestionAsksForHelp() && argument == "/?")) {
    return CommandLineRequest::Help;
  }
  if (argument == "--version") return CommandLineRequest::Version;
  return CommandLineRequest::None;
}

void AnswerCommandLine(int argc, const char* const* argv, const ProgramHelp& program,
                       std::string_view version) {
  const CommandLineRequest request = RequestOf(argc, argv);
  if (request == CommandLineRequest::None) return;
  if (request == CommandLineRequest::Version) {
    WriteConsoleLine(version);
  } else {
    WriteHelp(program, platform::Conventions().windows);
  }
  // Reached only once an answer has been written. It ends the run with status 0, so the caller's
  // dialogue starts only when the request was None.
  EndCommandLineAnswer();
}
