// Unit tests of the reading of a command line: what its arguments ask for,
// and where each option's value and each name go.
#include "maptext/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The position of an option here is its index in `CommandLine::values` and in each row's `values`:
// 0 for --table, 1 for --statistics, 2 for --into. Reordering or adding an option means changing
// the rows too.
constexpr OptionSpec kOptions[] = {{"--table", true}, {"--statistics", false}, {"--into", true}};

// ReadArguments hands back refusals and answers as data instead of ending the program, so one
// process can go through every row, the refused ones included.
TEST(ReadArguments, Cases) {
  using Ask = ArgumentsRead::Ask;
  struct Row {
    std::vector<std::string> arguments;  // after the program's name
    bool slashAsksForHelp;
    Ask ask;
    // Left as `{}` in the other rows, where it is not compared.
    Cause refusal;                        // for Ask::Refusal
    std::vector<std::string> maps;
    // "-" keeps an absent option apart from a flag that was given, whose value is the empty
    // string.
    std::vector<std::string> values;      // of the three options, "-" for none
    const char* why;
  };
  const std::vector<std::string> none = {"-", "-", "-"};
  // Two rows traced: for "--table", "--into", "x" the loop takes the argument after --table as its
  // value, so "--into" lands in values[0] and only "x" is a map. For "--table=run=1.txt" the first
  // "=" is at index 7, and the value is everything from index 8, "run=1.txt".
  const Row rows[] = {
      {{}, false, Ask::Dialogue, {}, {}, none, "no argument: the dialogue"},
      {{"--help"}, false, Ask::Help, {}, {}, none, "a lone --help"},
      {{"--version"}, false, Ask::Version, {}, {}, none, "a lone --version"},
      {{"/?"}, true, Ask::Help, {}, {}, none, "/? asks a Windows program for help"},
      {{"/?"}, false, Ask::Dialogue, {}, {"/?"}, none, "elsewhere /? is a name"},
      {{"map.txt"}, false, Ask::Dialogue, {}, {"map.txt"}, none, "a name alone: the dialogue"},
      {{"--", "--table"}, false, Ask::Dialogue, {}, {"--table"}, none, "a name after -- is no option"},
      {{"--table", "t.txt", "a.txt", "b.txt"}, false, Ask::Run, {}, {"a.txt", "b.txt"},
       {"t.txt", "-", "-"}, "an option's value, then names"},
      {{"a.txt", "--table=t.txt", "--statistics", "b.txt"}, false, Ask::Run, {}, {"a.txt", "b.txt"},
       {"t.txt", "", "-"}, "options among the names, a value after ="},
      {{"--table", "--into", "x"}, false, Ask::Run, {}, {"x"}, {"--into", "-", "-"},
       "a value is the next argument, whatever it looks like"},
      {{"--table", "t", "--", "--into"}, false, Ask::Run, {}, {"--into"}, {"t", "-", "-"},
       "-- ends the options"},
      {{"--table", "t", "--", "--"}, false, Ask::Run, {}, {"--"}, {"t", "-", "-"},
       "a second -- is a name"},
      {{"--table", "t", "map.txt"}, true, Ask::Run, {}, {"map.txt"}, {"t", "-", "-"},
       "where /? asks for help, other names stay names"},
      {{"--table", "t", "-"}, false, Ask::Run, {}, {"-"}, {"t", "-", "-"}, "a lone - is a name"},
      {{"--table="}, false, Ask::Refusal, Cause::EmptyValue, {}, none, "an empty value after ="},
      {{"--table=run=1.txt", "a.txt"}, false, Ask::Run, {}, {"a.txt"}, {"run=1.txt", "-", "-"},
       "the value runs from the first = to the end, = and all"},
      {{"--table", "", "a.txt"}, false, Ask::Refusal, Cause::EmptyValue, {}, none, "an empty value"},
      {{"-h"}, false, Ask::Help, {}, {}, none, "-h asks for help"},
      {{"-h", "x"}, false, Ask::Refusal, Cause::OptionsTogether, {}, none, "-h among other arguments"},
      {{"--table", "t", "-x", "a.txt"}, false, Ask::Refusal, Cause::UnknownOption, {}, none,
       "an argument that begins with - is no name"},
      {{"--table", "t", "--", "-x"}, false, Ask::Run, {}, {"-x"}, {"t", "-", "-"},
       "after --, a name that begins with -"},
      {{"--tab", "t"}, false, Ask::Refusal, Cause::UnknownOption, {}, none, "no abbreviation"},
      {{"-t", "t"}, false, Ask::Refusal, Cause::UnknownOption, {}, none, "no short options"},
      {{"--TABLE", "t"}, false, Ask::Refusal, Cause::UnknownOption, {}, none, "names are exact"},
      {{"--table"}, false, Ask::Refusal, Cause::OptionWithoutValue, {}, none, "a value missing"},
      {{"--statistics=yes"}, false, Ask::Refusal, Cause::FlagWithValue, {}, none, "a flag with a value"},
      {{"--table", "a", "--table", "b"}, false, Ask::Refusal, Cause::OptionTwice, {}, none, "twice"},
      {{"--help", "--version"}, false, Ask::Refusal, Cause::OptionsTogether, {}, none,
       "--help among other arguments"},
      {{"--version", "map.txt"}, false, Ask::Refusal, Cause::OptionsTogether, {}, none,
       "--version among other arguments"},
      {{"--help=1"}, false, Ask::Refusal, Cause::FlagWithValue, {}, none, "--help with a value"},
      {{"/?", "x"}, true, Ask::Refusal, Cause::OptionsTogether, {}, none, "/? among other arguments"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The facts in `read.why` point into the row's strings, so `rows` has to outlive `read`.
    const ArgumentsRead read = ReadArguments(row.arguments, kOptions, row.slashAsksForHelp);
    // An ASSERT, because a Help or Version answer comes back with no `values` at all, and Has()
    // below would index an empty vector.
    ASSERT_EQ(row.ask, read.ask);
    if (row.ask == Ask::Refusal) {
      EXPECT_EQ(row.refusal, read.why.cause);
      // A refusal can come after some options were already stored, as "t" is before "-x" is
      // refused, so the half-read line is not compared.
      continue;
    }
    if (row.ask != Ask::Run && row.ask != Ask::Dialogue) continue;
    EXPECT_EQ(row.maps, read.line.maps);
    // A dialogue has no option set, since reading any option first turns the ask into Run; only
    // its names matter.
    if (row.ask != Ask::Run) continue;
    for (size_t option = 0; option < std::size(kOptions); ++option) {
      // Has() comes first because Value() dereferences the optional.
      EXPECT_EQ(row.values[option], read.line.Has(option) ? std::string(read.line.Value(option)) : "-")
          << kOptions[option].name;
    }
  }
}

TEST(NameOfArgument, IsTakenAsItStands) {
  const FileName quoted = NameOfArgument("'map.txt'");
  EXPECT_EQ("'map.txt'", View(quoted.text));
  EXPECT_FALSE(quoted.typed) << "not tried without its quotes";
  // The limit itself still fits: 255 bytes pass and 256 are the first length marked too long.
  EXPECT_FALSE(NameOfArgument(std::string(255, 'm')).tooLong);
  EXPECT_TRUE(NameOfArgument(std::string(256, 'm')).tooLong);
}

}  // namespace
