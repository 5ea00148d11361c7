// Unit tests of the command-line request: only a lone --help or --version
// asks for something.
#include "maptext/commandline.h"

#include <gtest/gtest.h>

#include <vector>

#include "maptext/platform.h"

namespace {

// Each row lists just the arguments after the program's name. The "/?" row asks the platform the
// same question as RequestOf does, so the table holds on every system.
TEST(RequestOf, Cases) {
  struct Row {
    std::vector<const char*> arguments;  // after the program's name
    CommandLineRequest expected;
    const char* why;
  };
  const Row rows[] = {
      {{}, CommandLineRequest::None, "no argument: the dialogue"},
      {{"--help"}, CommandLineRequest::Help, "a lone --help"},
      {{"--version"}, CommandLineRequest::Version, "a lone --version"},
      {{"--help", "--version"}, CommandLineRequest::None, "two arguments"},
      {{"--version", "x"}, CommandLineRequest::None, "an argument after --version"},
      {{"/?"}, platform::SlashQuestionAsksForHelp() ? CommandLineRequest::Help : CommandLineRequest::None,
       "/? asks Windows programs for help"},
      {{"/h"}, CommandLineRequest::None, "no other slash forms"},
      {{"-h"}, CommandLineRequest::None, "no short forms"},
      {{"--HELP"}, CommandLineRequest::None, "names are exact"},
      {{"--help="}, CommandLineRequest::None, "no value"},
      {{"--hel"}, CommandLineRequest::None, "no abbreviation"},
      {{""}, CommandLineRequest::None, "an empty argument"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Rebuilds the array as main receives it: the program's name first, a null pointer last.
    std::vector<const char*> argv = {"Program"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    // The closing null is in the vector but not in the count: a lone "--help" makes three pointers
    // and a count of 2, and the row without arguments makes a count of 1.
    EXPECT_EQ(row.expected, RequestOf(static_cast<int>(argv.size()) - 1, argv.data()));
  }
}

}  // namespace
