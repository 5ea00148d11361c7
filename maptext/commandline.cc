// Answers --help and --version on the console, like all console output.
#include "maptext/commandline.h"

#include "maptext/console.h"
#include "maptext/platform.h"

namespace {

// The end of both programs' usage text.
constexpr std::string_view kUsageEnd[] = {
    "  --help     show this text and end",
    "  --version  show the version and end",
    "Exit status: 0 the result is written, 1 the input was refused (a bad",
    "header or table), 2 to 254 a run-time failure (its code), 255 Ctrl-C.",
    "Any run that ends without its result says why on standard error.",
    "More in the README: /usr/share/doc/maptext-tools/README.md (Debian",
    "package), or README.txt beside the program (Windows zip).",
};

}  // namespace

CommandLineRequest RequestOf(int argc, const char* const* argv) {
  if (argc != 2) return CommandLineRequest::None;
  const std::string_view argument = argv[1];
  if (argument == "--help" || (platform::SlashQuestionAsksForHelp() && argument == "/?")) {
    return CommandLineRequest::Help;
  }
  if (argument == "--version") return CommandLineRequest::Version;
  return CommandLineRequest::None;
}

void AnswerCommandLine(int argc, const char* const* argv,
                       std::span<const std::string_view> usage,
                       std::string_view version) {
  const CommandLineRequest request = RequestOf(argc, argv);
  if (request == CommandLineRequest::None) return;
  if (request == CommandLineRequest::Version) {
    WriteConsoleLine(version);
  } else {
    for (const std::string_view line : usage) WriteConsoleLine(line);
    for (const std::string_view line : kUsageEnd) WriteConsoleLine(line);
  }
  EndCommandLineAnswer();
}
