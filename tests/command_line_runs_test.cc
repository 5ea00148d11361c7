// The command line beside the dialogue, where users meet it: a map named
// on the command line gives the dialogue's result byte for byte, many maps
// go into a folder, a command line that cannot run is refused before any
// work, and a draft of the translation table covers the codes of the maps.
// The Wine workflow runs these on the Windows programs too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"

namespace {

// The end of the lines on standard output and standard error outside the
// dialogue.
std::string LineEnd() { return RunsUnderWine() ? "\r\n" : "\n"; }

RunResult RunArguments(const char* program, const Files& files, const std::vector<std::string>& arguments,
                       const Prepare& prepare = {}) {
  ProgramRun run{program, files, "", prepare, ""};
  run.arguments = arguments;
  return Run(run);
}

// A CC3 map of `lines` element lines whose codes run through `codes`.
std::string Cc3Map(const std::vector<int>& codes, int lines) {
  std::string map = tarsel::kCc3Prologue + "&elements\r\n";
  for (int i = 0; i < lines; ++i) {
    map += "e" + std::to_string(i);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string(codes[static_cast<size_t>(i * 16 + k) % codes.size()]);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i + k) % 30);
    map += "\r\n";
  }
  return map + "#\r\n";
}

// A map named on the command line gives the result of the dialogue run
// with the same answers, byte for byte, and leaves the same files; one
// line on standard output says where it went.
TEST(CommandLine, GivesTheResultOfTheDialogue) {
  const std::string cc2 = vennick::Cc2Map({"0", "10", "20"});
  const std::string oldEditor = "41\ne\t" + vennick::kCodes + "\t" + vennick::SixteenTimes("4") + "\n";
  const std::string cc3 = "10\ne\t" + vennick::kCodes + "\t" + vennick::SixteenTimes("7") + "\ne\t" +
                          vennick::kCodes + "\t" + vennick::SixteenTimes("9") + "\n";
  struct Row {
    const char* program;
    Files files;
    std::string answers;                 // of the dialogue
    std::vector<std::string> arguments;  // of the command line
    std::string output;
    std::string report;                  // before the line end
    std::vector<std::string> after;      // lines after the report
    const char* why;
    std::string warning = "";            // the first line on the error stream, if any
  };
  const Row rows[] = {
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n", {"--table", "table.txt", "map.txt"},
       "MAP-CC2", "map.txt -> MAP-CC2: 2 element lines, every code in the table", {}, "Tarsel"},
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n",
       {"--statistics", "--table", "table.txt", "map.txt"}, "MAP-CC2",
       "map.txt -> MAP-CC2: 2 element lines, every code in the table",
       {"none (0) - 5 empty", "grass (1) - 12 field", "wood (3) - -7 forest"}, "Tarsel, --statistics"},
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", Cc3Map({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 9}, 1)}},
       "table.txt\nmap.txt\nno\n", {"--table", "table.txt", "map.txt"}, "MAP-CC2",
       "map.txt -> MAP-CC2: 1 element line, 1 code not in the table, written as 84 = wreck", {}, "Tarsel, one line, one wreck",
       "Tarsel: MAP-CC2: 1 code lies outside the table's codes 0 to 3 and was written as 84 = wreck: code 9 (once)"},
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", Cc3Map({0, 9}, 2)}}, "table.txt\nmap.txt\nno\n",
       {"--table", "table.txt", "map.txt"}, "MAP-CC2",
       "map.txt -> MAP-CC2: 2 element lines, 16 codes not in the table, written as 84 = wreck", {}, "Tarsel, wrecks",
       "Tarsel: MAP-CC2: 16 codes lie outside the table's codes 0 to 3 and were written as 84 = wreck: code 9 "
       "(16 times)"},
      {VENNICK_PATH, {{"map.txt", cc2}}, "map.txt\n0\n100\n", {"--min", "0", "--max", "100", "map.txt"},
       "MAPE-CC2", "map.txt -> MAPE-CC2: 4 lines, elevations 0 - 20 onto 0 - 100", {}, "Vennick, CC2"},
      {VENNICK_PATH, {{"map.txt", cc3}}, "map.txt\n-5\n5\n", {"--min=-5", "--max=5", "map.txt"},
       "NEWE-CC3.txt", "map.txt -> NEWE-CC3.txt: 3 lines, elevations 7 - 9 onto -5 - 5", {},
       "Vennick, CC3, values after ="},
      {VENNICK_PATH, {{"map.txt", oldEditor}}, "map.txt\n10\n20\n", {"--min", "10", "--max", "20", "map.txt"},
       "MAPE-CC2", "map.txt -> MAPE-CC2: 2 lines, elevations 4 - 4 onto 10 - 20", {},
       "Vennick, old-editor CC2, all of one elevation",
       "Vennick: MAPE-CC2: the existing range had zero width: every elevation became the new minimum"},
      {VENNICK_PATH, {{"map.txt", "10\n"}}, "map.txt\n0\n5\n", {"--min", "0", "--max", "5", "map.txt"},
       "NEWE-CC3.txt", "map.txt -> NEWE-CC3.txt: 1 line, no elevation to rescale", {},
       "Vennick, a map of its header alone"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult dialogue = ::Run(ProgramRun{row.program, row.files, row.answers, {}, ""});
    ASSERT_EQ(0, dialogue.exitStatus);
    const RunResult result = RunArguments(row.program, row.files, row.arguments);
    EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
    EXPECT_FILES(dialogue.files, result.files);
    std::string expected = row.report + LineEnd();
    for (const std::string& line : row.after) expected += line + LineEnd();
    EXPECT_BYTES(expected, result.console);
    if (row.warning.empty()) {
      EXPECT_EQ("", result.errors);
    } else {
      EXPECT_EQ(0u, result.errors.find(row.warning + LineEnd())) << Visible(result.errors);
    }
    // --output names the result; the map's own result is the same.
    std::vector<std::string> named = row.arguments;
    named.insert(named.end() - 1, {"--output", "result.txt"});
    const RunResult intoFile = RunArguments(row.program, row.files, named);
    EXPECT_EQ(0, intoFile.exitStatus) << Visible(intoFile.errors);
    EXPECT_BYTES(dialogue.files.at(row.output), intoFile.files.at("result.txt"));
    EXPECT_EQ(0u, intoFile.files.count(row.output));
  }
}

// A command line that cannot run is refused with the usage on the error
// stream and status 64: nothing is read or written. A table that cannot be
// read ends the run before any map with its own failure code.
TEST(CommandLine, WhatCannotRunIsRefusedBeforeAnyWork) {
  const Files files = tarsel::With(tarsel::With(tarsel::kTableAndMap, "other.txt", tarsel::kCc3Map),
                                   "MAP-CC2", "an earlier result\r");
  struct Row {
    const char* program;
    std::vector<std::string> arguments;
    std::string said;  // the first line on the error stream, after the program's name
    bool usage;        // the usage follows
    const char* why;
    int status = 64;
  };
  const Row rows[] = {
      {TARSEL_PATH, {"--tabel", "table.txt", "map.txt"}, "--tabel: no such option", true, "an unknown option"},
      {TARSEL_PATH, {"map.txt", "--table"}, "--table needs a value", true, "a value missing"},
      {TARSEL_PATH, {"--table", "table.txt", "--statistics=yes", "map.txt"}, "--statistics takes no value",
       true, "a value given to a flag"},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "a", "--into", ".", "map.txt"},
       "--output and --into cannot be given together", true, "both --output and --into"},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "a", "map.txt", "other.txt"},
       "--output names one result, but 2 maps are named", true, "--output with two maps"},
      {TARSEL_PATH, {"--table", "table.txt", "map.txt", "other.txt"}, "2 maps are named: --into FOLDER", true,
       "two maps without --into"},
      {TARSEL_PATH, {"--statistics", "map.txt"}, "--table TABLE is missing", true, "no table"},
      {TARSEL_PATH, {"--table", "table.txt"}, "no map is named", true, "no map"},
      {TARSEL_PATH, {"--table", "table.txt", ""}, "an empty name names no map", true, "an empty name"},
      {TARSEL_PATH, {"--draft-table"}, "no map is named", true, "a draft of no map"},
      {TARSEL_PATH, {"--draft-table", "map.txt", ""}, "an empty name names no map", true,
       "a draft with an empty name"},
      {TARSEL_PATH, {"--draft-table", "--table", "table.txt", "map.txt"},
       "--draft-table and --table cannot be given together", true, "a draft with a table"},
      {TARSEL_PATH, {"--version", "map.txt"}, "--version and other arguments cannot be given together", true,
       "--version among other arguments"},
      {TARSEL_PATH, {"--table", "table.txt", "--into", "nowhere", "map.txt"},
       "nowhere: no such folder; nothing was read or written", false, "a folder that does not exist"},
      {TARSEL_PATH, {"--table", "missing.txt", "map.txt"}, "missing.txt: no such file (failure 002)", false,
       "a table that does not exist", 2},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "map.txt", "map.txt"},
       "map.txt: the result would replace the input map.txt", false, "the result over its map"},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "table.txt", "map.txt"},
       "table.txt: the result would replace the input table.txt", false, "the result over the table"},
      {VENNICK_PATH, {"--min", "0", "--max", "40000", "map.txt"}, "--max 40000 is outside -32768 to 32767",
       true, "a range beyond 16 bits: nothing is wrapped"},
      {VENNICK_PATH, {"--min", "-32769", "--max", "0", "map.txt"}, "--min -32769 is outside -32768 to 32767",
       true, "below 16 bits"},
      {VENNICK_PATH, {"--min", "$FF", "--max", "300", "map.txt"}, "--min $FF: not a whole number", true,
       "only decimal numbers"},
      {VENNICK_PATH, {"--min", "12x", "--max", "300", "map.txt"}, "--min 12x: not a whole number", true,
       "a number with more after it"},
      {VENNICK_PATH, {"--min", "0", "--max=", "map.txt"}, "--max is given an empty value, which names nothing",
       true, "an empty value"},
      {TARSEL_PATH, {"--table", "", "map.txt"}, "--table is given an empty value, which names nothing", true,
       "an empty table, as from an unset variable: no wait for standard input"},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "", "map.txt"},
       "--output is given an empty value, which names nothing", true, "an empty result name"},
      {TARSEL_PATH, {"--table", "table.txt", "--into=", "map.txt"},
       "--into is given an empty value, which names nothing", true, "an empty folder"},
      {TARSEL_PATH, {"--table", "table.txt", "--output", "nodir/x.txt", "map.txt"},
       "nodir/x.txt: a folder in the name does not exist; nothing was read or written", false,
       "--output into a folder that does not exist"},
      {TARSEL_PATH, {"-t", "table.txt", "map.txt"}, "-t: no such option", true,
       "an argument that begins with - is no map"},
      {VENNICK_PATH, {"--min", "+-3", "--max", "300", "map.txt"}, "--min +-3: not a whole number", true,
       "one sign"},
      {VENNICK_PATH, {"--min", "10", "--max", "5", "map.txt"}, "the minimum 10 is above the maximum 5", true,
       "the minimum above the maximum"},
      {VENNICK_PATH, {"--max", "5", "map.txt"}, "--min is missing", true, "no minimum"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunArguments(row.program, files, row.arguments);
    EXPECT_EQ(row.status, result.exitStatus);
    EXPECT_EQ("", result.console);
    EXPECT_FILES(files, result.files);
    const std::string name = row.program == std::string(TARSEL_PATH) ? "Tarsel" : "Vennick";
    EXPECT_EQ(0u, result.errors.find(name + ": " + row.said)) << Visible(result.errors);
    EXPECT_EQ(row.usage, result.errors.find(LineEnd() + "usage: " + name) != std::string::npos)
        << Visible(result.errors);
  }
}

// Many maps into a folder: each result under its map's name. A map that
// fails is explained and its result stays as it was; the others are done,
// and the status is that of the failing map.
TEST(CommandLine, ManyMapsIntoAFolderAndOneFails) {
  const std::string second = Cc3Map({0, 1, 2, 3}, 5);
  const Files files = {{"table.txt", tarsel::kTable},
                       {"first.txt", tarsel::kCc3Map},
                       {"second.txt", second},
                       {"broken.txt", "10 no prologue\r\n"}};
  const Prepare folder = [](const std::string& directory) {
    std::filesystem::create_directory(directory + "/out maps");
    WriteWhole(directory + "/out maps/broken.txt", "an earlier result\r");
  };
  const RunResult result =
      RunArguments(TARSEL_PATH, files,
                   {"--table", "table.txt", "--into", "out maps", "first.txt", "broken.txt", "second.txt"}, folder);
  EXPECT_EQ(1, result.exitStatus);
  const std::string separator = RunsUnderWine() ? "\\" : "/";
  EXPECT_BYTES("first.txt -> out maps" + separator + "first.txt: 2 element lines, every code in the table" +
                   LineEnd() + "second.txt -> out maps" + separator +
                   "second.txt: 5 element lines, every code in the table" + LineEnd(),
               result.console);
  ExpectExplained(result, {"broken.txt: the map ended before a line beginning with \"&\"",
                           "out maps" + separator + "broken.txt is as it was before this run"});
  // Each result is the one the dialogue gives of its map.
  const RunResult firstAlone = tarsel::RunTarsel({{"table.txt", tarsel::kTable}, {"map.txt", tarsel::kCc3Map}},
                                                 "table.txt\nmap.txt\nno\n");
  const RunResult secondAlone =
      tarsel::RunTarsel({{"table.txt", tarsel::kTable}, {"map.txt", second}}, "table.txt\nmap.txt\nno\n");
  std::string firstResult, secondResult, brokenResult;
  ProgramRun run{TARSEL_PATH, files, "", folder, ""};
  run.arguments = {"--table", "table.txt", "--into", "out maps", "first.txt", "broken.txt", "second.txt"};
  run.examine = [&](const std::string& directory) {
    firstResult = ReadWhole(directory + "/out maps/first.txt");
    secondResult = ReadWhole(directory + "/out maps/second.txt");
    brokenResult = ReadWhole(directory + "/out maps/broken.txt");
  };
  const RunResult again = ::Run(run);
  EXPECT_EQ(1, again.exitStatus);
  EXPECT_BYTES(firstAlone.files.at("MAP-CC2"), firstResult);
  EXPECT_BYTES(secondAlone.files.at("MAP-CC2"), secondResult);
  EXPECT_BYTES("an earlier result\r", brokenResult);
  EXPECT_FILES(tarsel::With(files, "out maps", "<directory>"), again.files);
  // Two maps of one file name would meet in one result: refused at once.
  const RunResult twice =
      RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "--into", "out maps", "first.txt", "./first.txt"},
                   folder);
  EXPECT_EQ(64, twice.exitStatus);
  ExpectExplained(twice, {"first.txt: two maps of this name would have one result"});
}

// A run ends with its console output: when nobody reads standard output
// any more, the map whose report line cannot be written is the last one.
// Its result is in place, no later map is begun, and one explanation says
// so, with how many maps before it are done.
TEST(CommandLine, TheRunEndsWithItsConsoleOutput) {
  const Files files = {{"table.txt", tarsel::kTable},
                       {"first.txt", tarsel::kCc3Map},
                       {"second.txt", tarsel::kCc3Map},
                       {"third.txt", tarsel::kCc3Map}};
  ProgramRun run{TARSEL_PATH, files, "",
                 [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); },
                 ""};
  run.arguments = {"--table", "table.txt", "--into", "out", "first.txt", "second.txt", "third.txt"};
  run.readerLeavesAfter = "";
  std::vector<std::string> results;
  std::string first;
  run.examine = [&](const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
      results.push_back(entry.path().filename().string());
    }
    first = ReadWhole(directory + "/out/first.txt");
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(RunsUnderWine() ? 233 : 32, result.exitStatus);
  const RunResult alone = tarsel::RunTarsel({{"table.txt", tarsel::kTable}, {"map.txt", tarsel::kCc3Map}},
                                            "table.txt\nmap.txt\nno\n");
  EXPECT_EQ(std::vector<std::string>{"first.txt"}, results);
  EXPECT_BYTES(alone.files.at("MAP-CC2"), first);
  const std::string separator = RunsUnderWine() ? "\\" : "/";
  ExpectExplained(result, {"the console output", "out" + separator + "first.txt is complete and in place",
                           "the run ends here: maps done before it, their results in place: 0; maps not begun: 2"});
  EXPECT_EQ(std::string::npos, result.errors.find("second.txt")) << Visible(result.errors);
  // The cause, its advice, the map's result, the maps not begun.
  EXPECT_EQ(4, std::count(result.errors.begin(), result.errors.end(), '\n')) << Visible(result.errors);
  // A run of one map: no word of maps not begun.
  ProgramRun one{TARSEL_PATH, files, "", {}, ""};
  one.arguments = {"--table", "table.txt", "--output", "first.cc2", "first.txt"};
  one.readerLeavesAfter = "";
  const RunResult single = ::Run(one);
  EXPECT_EQ(RunsUnderWine() ? 233 : 32, single.exitStatus);
  ExpectExplained(single, {"first.cc2 is complete and in place"});
  EXPECT_EQ(std::string::npos, single.errors.find("the run ends here")) << Visible(single.errors);
}

// A map name that holds a line end, a CR or an escape sequence is shown
// quoted as the shell quotes it, in its report line and in the words of
// a map that fails: one line each, and nothing reaches the terminal raw.
TEST(CommandLine, NamesWithControlCharactersAreShownQuoted) {
  if (RunsUnderWine()) GTEST_SKIP() << "Windows names hold no control characters";
  const std::string odd = "north\nridge\r\x1b[31m.txt";
  const Files files = {{"table.txt", tarsel::kTable}, {odd, tarsel::kCc3Map}};
  const RunResult result =
      RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "--into", "out", odd, "gone\x1b.txt"},
                   [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); });
  EXPECT_EQ(2, result.exitStatus);
  EXPECT_BYTES("$'north\\nridge\\r\\E[31m.txt' -> $'out/north\\nridge\\r\\E[31m.txt': 2 element lines, "
               "every code in the table\n",
               result.console);
  EXPECT_EQ(0u, result.errors.find("Tarsel: $'gone\\E.txt': no such file (failure 002)\n"))
      << Visible(result.errors);
  EXPECT_EQ(std::string::npos, result.errors.find('\x1b')) << Visible(result.errors);
}

// Two maps whose results would be one file are refused before any work,
// as two maps of one file name are: where the file system takes their
// names for one (on Windows in any letter case), or where the results
// are there already as one file under two names.
TEST(CommandLine, ResultsThatWouldBeOneFileAreRefused) {
  struct Row {
    const char* why;
    std::vector<std::string> maps;
    bool windowsOnly;
    bool nativeOnly;
  };
  const Row rows[] = {
      {"one file name twice", {"first.txt", "./first.txt"}, false, false},
      {"names that differ in letter case alone", {"first.txt", "sub/FIRST.txt"}, true, false},
      {"a result that is the user's link to another", {"first.txt", "second.txt"}, false, true},
  };
  const Files files = {{"table.txt", tarsel::kTable},
                       {"first.txt", tarsel::kCc3Map},
                       {"second.txt", tarsel::kCc3Map}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if ((row.windowsOnly && !RunsUnderWine()) || (row.nativeOnly && RunsUnderWine())) continue;
    std::vector<std::string> arguments = {"--table", "table.txt", "--into", "out"};
    arguments.insert(arguments.end(), row.maps.begin(), row.maps.end());
    const RunResult result = RunArguments(TARSEL_PATH, files, arguments, [](const std::string& directory) {
      std::filesystem::create_directories(directory + "/out");
      std::filesystem::create_directories(directory + "/sub");
      WriteWhole(directory + "/sub/FIRST.txt", tarsel::kCc3Map);
      WriteWhole(directory + "/out/first.txt", "an earlier result\r");
      if (!RunsUnderWine()) std::filesystem::create_symlink("first.txt", directory + "/out/second.txt");
    });
    EXPECT_EQ(64, result.exitStatus) << Visible(result.errors);
    EXPECT_EQ("", result.console);
    ExpectExplained(result, {"two maps of this name would have one result"});
  }
}

// Many maps in one run, each as it would be alone: each sound map's
// report line, statistics and warnings, and the failing map's words, are
// those of the same map run alone, in turn, with nothing of the maps
// before it; the run then names the map that was not done.
TEST(CommandLine, ManyMapsEachAsItWouldBeAlone) {
  struct Row {
    const char* program;
    std::vector<std::string> options;  // before --into
    Files maps;                        // in the order named
    std::vector<std::string> order;
    Files others;                      // the table
    const char* why;
  };
  const std::string noSection = tarsel::kCc3Prologue + "e\t1\r\n";
  const Row rows[] = {
      {TARSEL_PATH, {"--table", "table.txt", "--statistics"},
       {{"a.txt", Cc3Map({0, 1, 2, 3, 9}, 4)}, {"b.txt", Cc3Map({1, 3}, 3)}, {"c.txt", noSection},
        {"d.txt", Cc3Map({2, 7, 7}, 2)}},
       {"a.txt", "b.txt", "c.txt", "d.txt"}, {{"table.txt", tarsel::kTable}}, "Tarsel, wrecks and statistics"},
      {VENNICK_PATH, {"--min", "-50", "--max", "50"},
       {{"a.txt", vennick::Cc2Map({"0", "10", "20"})}, {"b.txt", vennick::Cc2Map({"0", "300", "10"})},
        {"c.txt", "no header\r"}, {"d.txt", vennick::Cc2Map({"13", "13"})}},
       {"a.txt", "b.txt", "c.txt", "d.txt"}, {}, "Vennick, ranges of their own"},
  };
  const Prepare out = [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string console, errors;
    std::map<std::string, std::string> results;
    int firstFailure = 0;
    for (const std::string& name : row.order) {
      std::vector<std::string> arguments = row.options;
      arguments.insert(arguments.end(), {"--into", "out", name});
      ProgramRun alone{row.program, tarsel::With(row.others, name, row.maps.at(name)), "", out, ""};
      alone.arguments = arguments;
      alone.examine = [&](const std::string& directory) {
        if (std::filesystem::exists(directory + "/out/" + name)) results[name] = ReadWhole(directory + "/out/" + name);
      };
      const RunResult result = ::Run(alone);
      if (firstFailure == 0) firstFailure = result.exitStatus;
      console += result.console;
      errors += result.errors;
    }
    ASSERT_EQ(1, firstFailure);
    Files files = row.others;
    for (const auto& [name, map] : row.maps) files[name] = map;
    std::vector<std::string> arguments = row.options;
    arguments.insert(arguments.end(), {"--into", "out"});
    arguments.insert(arguments.end(), row.order.begin(), row.order.end());
    ProgramRun together{row.program, files, "", out, ""};
    together.arguments = arguments;
    std::map<std::string, std::string> resultsTogether;
    together.examine = [&](const std::string& directory) {
      for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
        resultsTogether[entry.path().filename().string()] = ReadWhole(entry.path().string());
      }
    };
    const RunResult result = ::Run(together);
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_BYTES(console, result.console);
    EXPECT_BYTES(errors + std::string(row.program == std::string(TARSEL_PATH) ? "Tarsel" : "Vennick") +
                     ": 3 of 4 maps done; not done: c.txt" + LineEnd(),
                 result.errors);
    EXPECT_EQ(results, resultsTogether);
    EXPECT_EQ(3u, resultsTogether.size());
  }
}

// Forty maps in one run, a third of them failing in different ways, with
// twenty descriptors allowed: no map keeps a descriptor, so every sound
// map is done.
TEST(CommandLine, ManyMapsKeepNoDescriptor) {
  if (RunsUnderWine()) GTEST_SKIP() << "descriptor limits are those of the system";
  Files files = {{"table.txt", tarsel::kTable}};
  std::vector<std::string> arguments = {"--table", "table.txt", "--into", "out"};
  int sound = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "m" + std::to_string(i) + ".txt";
    arguments.push_back(name);
    switch (i % 6) {
      case 1: files[name] = "no header\r\n"; break;                        // refused at its header
      case 3: files[name] = tarsel::kCc3Prologue + "e\t1\r\n"; break;       // no section start
      case 5: break;                                                        // missing
      default: files[name] = tarsel::kCc3Map; ++sound;
    }
  }
  ProgramRun run{TARSEL_PATH, files, "",
                 [](const std::string& directory) {
                   std::filesystem::create_directory(directory + "/out");
                   // One result that cannot be created: a folder under its name.
                   std::filesystem::create_directory(directory + "/out/m2.txt");
                 },
                 ""};
  run.arguments = arguments;
  run.prefix = {"sh", "-c", "ulimit -n 20 && exec \"$0\" \"$@\""};
  int done = 0;
  run.examine = [&](const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
      if (entry.is_regular_file() && ReadWhole(entry.path().string()) == tarsel::kCc3Result) ++done;
    }
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(1, result.exitStatus);
  EXPECT_EQ(sound - 1, done) << Visible(result.errors);
  EXPECT_EQ(std::string::npos, result.errors.find("too many files")) << Visible(result.errors);
}

// Limits of the command line, each at its limit and one past it, and
// the forms that sit at an edge: where a user meets them.
TEST(CommandLine, LimitsAtTheLimitAndOnePast) {
  const std::string name253(249, 'm');  // with ".txt", 253 characters
  const std::string name254(250, 'm');
  const Prepare folder = [](const std::string& directory) { std::filesystem::create_directory(directory + "/o"); };
  const std::string oneValue = "41 flat\re\t" + vennick::kCodes + "\t7\re\t" + vennick::kCodes + "\t7\r#\r";
  const std::string noElements = tarsel::kCc3Prologue + "&elements\r\n#\r\n";
  struct Row {
    const char* why;
    const char* program;
    Files files;
    std::vector<std::string> arguments;
    int status;
    std::string said;        // in the words on standard error, or nothing
    std::string reported;    // in standard output, or nothing
    std::string result;      // a file that the run leaves, or none
  };
  const Row rows[] = {
      {"a result name of 255 characters", TARSEL_PATH,
       {{"table.txt", tarsel::kTable}, {name253 + ".txt", tarsel::kCc3Map}},
       {"--table", "table.txt", "--into", "o", name253 + ".txt"}, 0, "", "every code in the table", ""},
      {"a result name of 256 characters", TARSEL_PATH,
       {{"table.txt", tarsel::kTable}, {name254 + ".txt", tarsel::kCc3Map}},
       {"--table", "table.txt", "--into", "o", name254 + ".txt"}, 64, "longer than 255 characters", "", ""},
      {"the whole range of 16 bits", VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}},
       {"--min", "-32768", "--max", "32767", "map.txt"}, 0, "", "onto -32768 - 32767", "MAPE-CC2"},
      {"one past the top", VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}},
       {"--min", "0", "--max", "32768", "map.txt"}, 64, "--max 32768 is outside -32768 to 32767", "", ""},
      {"a range of no width", VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}},
       {"--min", "5", "--max", "5", "map.txt"}, 0, "", "onto 5 - 5", "MAPE-CC2"},
      {"a number of 70 digits", VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}},
       {"--min", std::string(70, '7'), "--max", "5", "map.txt"}, 64, "is outside -32768 to 32767", "", ""},
      {"a map whose elevations are all one value, ending with #", VENNICK_PATH, {{"map.txt", oneValue}},
       {"--min", "0", "--max", "9", "map.txt"}, 0, "MAPE-CC2: the existing range had zero width", "", "MAPE-CC2"},
      {"a CC3 map named as its own result", VENNICK_PATH, {{"NEWE-CC3.txt", "10\ne\t" + vennick::kCodes + "\t1\n"}},
       {"--min", "0", "--max", "9", "NEWE-CC3.txt"}, 64, "the result would replace the input NEWE-CC3.txt", "", ""},
      {"a result name of one character", TARSEL_PATH, tarsel::kTableAndMap,
       {"--table", "table.txt", "--output", "x", "map.txt"}, 0, "", "map.txt -> x: ", "x"},
      {"a map without element lines", TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", noElements}},
       {"--table", "table.txt", "map.txt"}, 0, "", ": 0 element lines, every code in the table", "MAP-CC2"},
      {"a draft and --into", TARSEL_PATH, tarsel::kTableAndMap, {"--draft-table", "--into", "o", "map.txt"}, 64,
       "--draft-table and --into cannot be given together", "", ""},
      {"a folder named with its separator", TARSEL_PATH, tarsel::kTableAndMap,
       {"--table", "table.txt", "--into", "o/", "map.txt"}, 0, "", "map.txt -> o/map.txt: ", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunArguments(row.program, row.files, row.arguments, folder);
    EXPECT_EQ(row.status, result.exitStatus) << Visible(result.errors);
    if (row.said.empty()) {
      EXPECT_EQ("", result.errors);
    } else {
      EXPECT_NE(std::string::npos, result.errors.find(row.said)) << Visible(result.errors);
    }
    EXPECT_NE(std::string::npos, result.console.find(row.reported)) << Visible(result.console);
    EXPECT_TRUE(row.result.empty() || result.files.count(row.result) == 1) << row.result;
  }
  // A code of 1000, the last a table holds, is drafted, and a conversion
  // through the draft keeps it.
  const Files thousand = {{"map.txt", Cc3Map({1000, 0}, 2)}};
  const RunResult drafted = RunArguments(TARSEL_PATH, thousand, {"--draft-table", "map.txt"});
  EXPECT_NE(std::string::npos, drafted.console.find("\r\nin use\t1000\t1000\t16 times\r\n#\r\n"))
      << Visible(drafted.console);
  EXPECT_EQ(std::string::npos, drafted.console.find("no table can translate"));
  const RunResult through = RunArguments(TARSEL_PATH, tarsel::With(thousand, "draft.txt", drafted.console),
                                         {"--table", "draft.txt", "map.txt"});
  EXPECT_EQ(0, through.exitStatus) << Visible(through.errors);
  EXPECT_NE(std::string::npos, through.console.find("every code in the table"));
}

// The walk's limits: a chain of 40 links, what the system itself follows,
// is followed and 41 are refused; a link whose target makes the path 4 096
// bytes, one past what a path may hold, is "too long", and one byte less
// is walked on.
TEST(CommandLine, TheWalksLimitsAtTheLimitAndOnePast) {
  if (RunsUnderWine()) GTEST_SKIP() << "the walk through folders and links is the POSIX programs'";
  for (const int links : {40, 41}) {
    SCOPED_TRACE(std::to_string(links) + " links in a chain");
    const RunResult run = RunArguments(TARSEL_PATH, tarsel::kTableAndMap,
                                       {"--table", "table.txt", "--output", "l1", "map.txt"},
                                       [links](const std::string& directory) {
                                         for (int i = 1; i <= links; ++i) {
                                           const std::string next = i == links ? "end.txt" : "l" + std::to_string(i + 1);
                                           std::filesystem::create_symlink(next, directory + "/l" + std::to_string(i));
                                         }
                                       });
    EXPECT_EQ(links == 40 ? 0 : 40, run.exitStatus) << Visible(run.errors);
    EXPECT_EQ(links == 40, run.files.count("end.txt") == 1);
  }
  for (const size_t length : {4094u, 4093u}) {
    SCOPED_TRACE("a path of " + std::to_string(2 + length) + " bytes");
    // The link stands in "s", so that its target follows "s/".
    std::string target;
    while (target.size() + 2 < length) target += "d/";
    target.resize(length, 'x');
    const RunResult run = RunArguments(TARSEL_PATH, tarsel::kTableAndMap,
                                       {"--table", "table.txt", "--output", "s/long", "map.txt"},
                                       [&target](const std::string& directory) {
                                         std::filesystem::create_directory(directory + "/s");
                                         std::filesystem::create_symlink(target, directory + "/s/long");
                                       });
    // One byte less: walked on, to the folder that is not there.
    EXPECT_EQ(length == 4094 ? 36 : 2, run.exitStatus) << Visible(run.errors);
    EXPECT_EQ(length == 4094, run.errors.find("too long") != std::string::npos) << Visible(run.errors);
  }
}

// Ctrl-C in a run over many maps ends the whole run: the results in place
// stay, the map being converted leaves nothing, and no later map begins.
TEST(CommandLine, CtrlCEndsTheWholeRun) {
  if (RunsUnderWine()) GTEST_SKIP() << "the signal is the POSIX programs'";
  const Files files = {{"table.txt", tarsel::kTable}, {"a.txt", tarsel::kCc3Map},
                       {"b.txt", Cc3Map({0, 1, 2, 3}, 400000)}, {"c.txt", tarsel::kCc3Map}};
  ProgramRun run{TARSEL_PATH, files, "",
                 [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); }, ""};
  run.arguments = {"--table", "table.txt", "--into", "out", "a.txt", "b.txt", "c.txt"};
  run.interruptAfter = "a.txt -> out/a.txt";
  std::vector<std::string> left;
  run.examine = [&](const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
      left.push_back(entry.path().filename().string());
    }
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(255, result.exitStatus);
  EXPECT_EQ(std::vector<std::string>{"a.txt"}, left);
  EXPECT_EQ("", result.errors);
}

// The walk to the place of a result that --output names: "." steps
// nowhere, a name that ends at a folder is refused as a folder, links in
// a circle are refused once they have led 40 times.
TEST(CommandLine, ResultNamesThatEndAtAFolderOrGoRound) {
  if (RunsUnderWine()) GTEST_SKIP() << "the walk through folders and links is the POSIX programs'";
  const Prepare folders = [](const std::string& directory) {
    std::filesystem::create_directory(directory + "/sub");
    std::filesystem::create_symlink("round-b", directory + "/round-a");
    std::filesystem::create_symlink("round-a", directory + "/round-b");
  };
  const std::string result = tarsel::RunTarsel(tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n").files.at("MAP-CC2");
  const Files before = tarsel::With(tarsel::With(tarsel::With(tarsel::kTableAndMap, "sub", "<directory>"), "round-a",
                                                 "-> round-b"),
                                    "round-b", "-> round-a");
  struct Row {
    std::string output;
    int status;
    std::string said;  // on the error stream, after the program's name; empty for none
    Files left;
    const char* why;
  };
  const std::string folder = "is a folder, not a file (failure 005)";
  const Row rows[] = {
      {"./result.txt", 0, "", tarsel::With(before, "result.txt", result), "\".\" steps nowhere"},
      {"..", 5, "..: " + folder, before, "\"..\" names a folder"},
      {"sub/", 5, "sub/: " + folder, before, "a name that ends in \"/\""},
      {"sub/.", 5, "sub/.: " + folder, before, "a name that ends in \".\""},
      {"round-a", 40, "round-a: too many links in a row, or links that lead in a circle (failure 040)", before,
       "links in a circle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult run =
        RunArguments(TARSEL_PATH, tarsel::kTableAndMap, {"--table", "table.txt", "--output", row.output, "map.txt"},
                     folders);
    EXPECT_EQ(row.status, run.exitStatus);
    if (row.said.empty()) {
      EXPECT_EQ("", run.errors);
    } else {
      EXPECT_EQ(0u, run.errors.find("Tarsel: " + row.said + "\n")) << Visible(run.errors);
    }
    EXPECT_FILES(row.left, run.files);
  }
}

// Vennick's maps into a folder, each of its own range: each result is the
// one the dialogue gives of its map, whatever the map before it held.
TEST(CommandLine, VennickRescalesEachMapOfManyOnItsOwn) {
  const std::string low = vennick::Cc2Map({"0", "10", "20"});
  const std::string high = vennick::Cc2Map({"0", "300", "10"});
  std::string lowAlone, highAlone;
  for (const auto& [map, result] : {std::pair{&low, &lowAlone}, std::pair{&high, &highAlone}}) {
    const RunResult alone = ::Run(ProgramRun{VENNICK_PATH, {{"map.txt", *map}}, "map.txt\n-50\n50\n", {}, ""});
    ASSERT_EQ(0, alone.exitStatus);
    *result = alone.files.at("MAPE-CC2");
  }
  std::string lowResult, highResult;
  ProgramRun run{VENNICK_PATH, {{"low.txt", low}, {"high.txt", high}}, "",
                 [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); }, ""};
  run.arguments = {"--min", "-50", "--max", "50", "--into", "out", "low.txt", "high.txt"};
  run.examine = [&](const std::string& directory) {
    lowResult = ReadWhole(directory + "/out/low.txt");
    highResult = ReadWhole(directory + "/out/high.txt");
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
  EXPECT_BYTES(lowAlone, lowResult);
  EXPECT_BYTES(highAlone, highResult);
}

// Of two maps that fail, the first gives the status, whichever fails
// first; a folder named with its separator takes the map names as they
// are; a result name that a file system cannot hold is refused at once.
TEST(CommandLine, TheFirstFailingMapGivesTheStatus) {
  const Files files = {{"table.txt", tarsel::kTable}, {"map.txt", tarsel::kCc3Map}, {"broken.txt", "10 x\r\n"}};
  const Prepare folder = [](const std::string& directory) { std::filesystem::create_directory(directory + "/out"); };
  struct Row {
    std::vector<std::string> maps;
    int status;
    const char* why;
  };
  const Row rows[] = {
      {{"missing.txt", "map.txt", "broken.txt"}, 2, "a missing map first: status 2"},
      {{"broken.txt", "map.txt", "missing.txt"}, 1, "a map that is no map first: status 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::vector<std::string> arguments = {"--table", "table.txt", "--into", "out/"};
    arguments.insert(arguments.end(), row.maps.begin(), row.maps.end());
    const RunResult result = RunArguments(TARSEL_PATH, files, arguments, folder);
    EXPECT_EQ(row.status, result.exitStatus);
    EXPECT_BYTES("map.txt -> out/map.txt: 2 element lines, every code in the table" + LineEnd(),
                 result.console);
    EXPECT_NE(std::string::npos, result.errors.find("missing.txt: no such file")) << Visible(result.errors);
    EXPECT_NE(std::string::npos, result.errors.find("no out/broken.txt was made")) << Visible(result.errors);
    EXPECT_FILES(tarsel::With(files, "out", "<directory>"), result.files);
  }
  const std::string longFolder(250, 'd');
  const RunResult tooLong =
      RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "--into", longFolder, "map.txt"},
                   [&longFolder](const std::string& directory) {
                     std::filesystem::create_directory(directory + "/" + longFolder);
                   });
  EXPECT_EQ(64, tooLong.exitStatus);
  EXPECT_EQ("", tooLong.console);
  ExpectExplained(tooLong, {"map.txt: the name of the result is longer than 255 characters; nothing was read or "
                            "written"});
  EXPECT_FILES(tarsel::With(files, longFolder, "<directory>"), tooLong.files);
}

// A draft of the table covers every code the maps use, each translated to
// itself: Tarsel loads it without a word, and a conversion through it
// writes no wreck and keeps every code. Codes that no table can hold come
// after its end line, where the loader reads nothing.
TEST(CommandLine, DraftTableLoadsAndTranslatesEveryCodeToItself) {
  const std::string first = Cc3Map({0, 7, 2, 7}, 3);
  const std::string second = Cc3Map({12, 1, 1200, -3}, 2);
  const Files maps = {{"first.txt", first}, {"second.txt", second}};
  const RunResult draft = RunArguments(TARSEL_PATH, maps, {"--draft-table", "first.txt", "second.txt"});
  ASSERT_EQ(0, draft.exitStatus) << Visible(draft.errors);
  EXPECT_EQ("", draft.errors);
  EXPECT_FILES(maps, draft.files);
  const std::string& table = draft.console;
  EXPECT_EQ(0u, table.find("draft translation table for first.txt, second.txt\r\n&\r\n")) << Visible(table);
  // first.txt holds 0, 7, 2, 7 in turn in its 48 codes, second.txt 12, 1,
  // 1200, -3 in its 32.
  EXPECT_NE(std::string::npos, table.find("&\r\nin use\t0\t0\t12 times\r\nin use\t1\t1\t8 times\r\n"
                                          "in use\t2\t2\t12 times\r\nnot used\t3\t3\tnever\r\n"))
      << Visible(table);
  EXPECT_NE(std::string::npos, table.find("\r\nin use\t12\t12\t8 times\r\n#\r\n")) << Visible(table);
  const size_t end = table.find("\r\n#\r\n");
  ASSERT_NE(std::string::npos, end);
  EXPECT_NE(std::string::npos, table.find("-3\t8 times\r\n", end)) << Visible(table);
  EXPECT_NE(std::string::npos, table.find("1200\t8 times\r\n", end)) << Visible(table);
  EXPECT_EQ(std::string::npos, table.substr(0, end).find("1200"));
  for (const auto& [name, map] : maps) {
    SCOPED_TRACE(name);
    const Files files = {{"draft.txt", table}, {"map.txt", map}};
    const RunResult converted = tarsel::RunTarsel(files, "draft.txt\nmap.txt\nyes\n");
    EXPECT_EQ(0, converted.exitStatus);
    EXPECT_EQ(std::string::npos, converted.console.find("warning")) << Visible(converted.console);
    EXPECT_NE(std::string::npos, converted.console.find("13 translation definitions found."));
    // No entry changed a code: the statistics list nothing.
    EXPECT_EQ(0u, converted.console.size() - converted.console.rfind("statistics (yes/no) ? ") -
                      std::string("statistics (yes/no) ? ").size());
    // Codes unchanged: the converted element lines hold the map's codes.
    const std::string& result = converted.files.at("MAP-CC2");
    EXPECT_NE(std::string::npos, result.find("e0\t" + std::to_string(name == "first.txt" ? 0 : 12)));
    const bool untranslatable = name == "second.txt";
    EXPECT_EQ(untranslatable, converted.console.find("translated to 84 = wreck") != std::string::npos);
  }
  // The title names as many maps as fit 200 characters; a code met once
  // is counted "once", on either side of the end line.
  Files many;
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back("a map of the long campaign, part " + std::to_string(i) + ".txt");
    many[names.back()] = i == 0 ? Cc3Map({5, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1) : Cc3Map({0}, 1);
  }
  std::vector<std::string> arguments = {"--draft-table"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const RunResult titled = RunArguments(TARSEL_PATH, many, arguments);
  ASSERT_EQ(0, titled.exitStatus) << Visible(titled.errors);
  const std::string title = titled.console.substr(0, titled.console.find("\r\n"));
  EXPECT_EQ("draft translation table for " + names[0] + ", " + names[1] + ", " + names[2] + ", " + names[3] +
                ", and 4 more",
            title);
  EXPECT_NE(std::string::npos, titled.console.find("\r\nin use\t5\t5\tonce\r\n#\r\n")) << Visible(titled.console);
  EXPECT_NE(std::string::npos, titled.console.find("\r\n-2\tonce\r\n")) << Visible(titled.console);
  // Maps that cannot be read are each explained, the draft covers the
  // others, and the status is that of the first that was not read.
  const RunResult refused = RunArguments(TARSEL_PATH, tarsel::With(maps, "bad.txt", "no header\r\n"),
                                         {"--draft-table", "first.txt", "bad.txt", "missing.txt", "second.txt"});
  EXPECT_EQ(1, refused.exitStatus);
  EXPECT_BYTES(draft.console, refused.console);
  ExpectExplained(refused, {"bad.txt: the first line must begin with 10", "missing.txt: no such file",
                            "2 of 4 maps done; not done: bad.txt, missing.txt"});
}

// The run's own files are never taken for maps: the table among the maps
// of a shell's "*.txt", the draft's own file (its --output, or the file
// that standard output goes to, which the shell has emptied) are left out
// with a line each, and the status stays 0. The draft written aside with
// --output is the one standard output gets.
TEST(CommandLine, TheRunsOwnFilesAreNoMaps) {
  const Files files = {{"table.txt", tarsel::kTable}, {"ruins.txt", tarsel::kCc3Map}};
  const RunResult converted = RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "--into", "cc2", "ruins.txt",
                                                               "table.txt"},
                                           [](const std::string& directory) {
                                             std::filesystem::create_directory(directory + "/cc2");
                                           });
  EXPECT_EQ(0, converted.exitStatus) << Visible(converted.errors);
  const std::string separator = RunsUnderWine() ? "\\" : "/";
  EXPECT_BYTES("ruins.txt -> cc2" + separator + "ruins.txt: 2 element lines, every code in the table" + LineEnd(),
               converted.console);
  EXPECT_BYTES("Tarsel: table.txt is the translation table of this run, not a map: it is left out" + LineEnd(),
               converted.errors);

  const RunResult plain = RunArguments(TARSEL_PATH, files, {"--draft-table", "ruins.txt"});
  ASSERT_EQ(0, plain.exitStatus) << Visible(plain.errors);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "a first draft" : "the draft made again over the first");
    // As "*.txt" gives them: the draft among the maps once it is there.
    Files before = files;
    std::vector<std::string> arguments = {"--draft-table", "--output", "draft.txt", "ruins.txt"};
    if (run == 1) {
      before["draft.txt"] = plain.console;
      arguments.insert(arguments.begin() + 3, "draft.txt");
    }
    const RunResult drafted = RunArguments(TARSEL_PATH, before, arguments);
    EXPECT_EQ(0, drafted.exitStatus) << Visible(drafted.errors);
    EXPECT_EQ("", drafted.console);
    EXPECT_FILES(tarsel::With(files, "draft.txt", plain.console), drafted.files);
    EXPECT_EQ(run == 1, drafted.errors.find("draft.txt is the draft of this run") != std::string::npos)
        << Visible(drafted.errors);
  }
  if (RunsUnderWine()) return;
  // Tarsel --draft-table *.txt > draft.txt
  ProgramRun redirected{TARSEL_PATH, tarsel::With(files, "draft.txt", plain.console), "", {}, ""};
  redirected.arguments = {"--draft-table", "draft.txt", "ruins.txt"};
  redirected.consoleFile = "draft.txt";
  const RunResult again = ::Run(redirected);
  EXPECT_EQ(0, again.exitStatus) << Visible(again.errors);
  EXPECT_BYTES(plain.console, again.console);
  EXPECT_BYTES("Tarsel: draft.txt is the draft of this run, not a map: it is left out\n", again.errors);
}

// The line counter of a pass shows on the error stream when that is a
// terminal, and is cleared before the report line; elsewhere nothing of
// it is written.
TEST(CommandLine, TheCounterShowsOnlyOnATerminal) {
  if (RunsUnderWine() || std::system("command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs script(1) to give the program a terminal, natively";
  }
  const Files files = {{"table.txt", tarsel::kTable}, {"map.txt", Cc3Map({0, 1, 2, 3}, 5000)}};
  // script(1) runs one command line, the program with its arguments, on a
  // terminal of its own, its standard error included.
  ProgramRun atTerminal{std::string(TARSEL_PATH) + " --table table.txt map.txt", files, "", {}, ""};
  atTerminal.prefix = {"script", "-qe", "/dev/null", "-c"};
  const RunResult shown = ::Run(atTerminal);
  EXPECT_EQ(0, shown.exitStatus);
  EXPECT_NE(std::string::npos, shown.console.find("\rprocessing line 4097")) << Visible(shown.console);
  // The step shown last, "processing line 4097", is blanked out.
  EXPECT_NE(std::string::npos,
            shown.console.find("\r" + std::string(20, ' ') + "\rmap.txt -> MAP-CC2: 5000 element lines"))
      << Visible(shown.console.substr(shown.console.size() > 300 ? shown.console.size() - 300 : 0));
  const RunResult piped = RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "map.txt"});
  EXPECT_EQ("", piped.errors);
  // A failure in the middle of a pass: the counter's line is blanked out
  // before the explanation begins.
  std::string big = "10\n";
  for (int i = 0; i < 6000; ++i) big += "e" + std::to_string(i) + "\t" + vennick::kCodes + "\t" + vennick::SixteenTimes("5") + "\n";
  ProgramRun failing{"ulimit -f 20; " + std::string(VENNICK_PATH) + " --min 0 --max 9 map.txt", {{"map.txt", big}}, "",
                     {}, ""};
  failing.prefix = {"script", "-qe", "/dev/null", "-c"};
  const RunResult failed = ::Run(failing);
  EXPECT_EQ(101, failed.exitStatus);
  const size_t words = failed.console.find("Vennick: NEWE-CC3.txt: the disk is full");
  ASSERT_NE(std::string::npos, words) << Visible(failed.console);
  EXPECT_EQ('\r', failed.console[words - 1]) << Visible(failed.console.substr(words > 80 ? words - 80 : 0, 120));
  EXPECT_EQ(' ', failed.console[words - 2]) << "the counter's line is blanked out first";
}

// Names outside ASCII and folders with a blank in their name, as a
// Windows user names them on the command line.
TEST(CommandLine, NamesOutsideAsciiAndFoldersWithABlank) {
  const Files files = {{"table.txt", tarsel::kTable}, {"m\xC3\xA4p.txt", tarsel::kCc3Map}};
  const RunResult result = RunArguments(
      TARSEL_PATH, files, {"--table", "table.txt", "--into", "my maps", "m\xC3\xA4p.txt"},
      [](const std::string& directory) { std::filesystem::create_directory(directory + "/my maps"); });
  EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
  const std::string separator = RunsUnderWine() ? "\\" : "/";
  EXPECT_BYTES("m\xC3\xA4p.txt -> my maps" + separator +
                   "m\xC3\xA4p.txt: 2 element lines, every code in the table" + LineEnd(),
               result.console);
  // No shell of Windows expands a wildcard: the programs do, as Windows
  // programs do.
  if (RunsUnderWine()) {
    const RunResult matched = RunArguments(
        TARSEL_PATH, files, {"--table", "table.txt", "--into", "my maps", "m*p.txt"},
        [](const std::string& directory) { std::filesystem::create_directory(directory + "/my maps"); });
    EXPECT_EQ(0, matched.exitStatus) << Visible(matched.errors);
    EXPECT_BYTES(result.console, matched.console);
    // Only names of maps are patterns: a table named "t*.txt" is that name.
    const RunResult option = RunArguments(TARSEL_PATH, files, {"--table", "t*.txt", "m\xC3\xA4p.txt"});
    EXPECT_EQ(2, option.exitStatus) << Visible(option.errors);
    ExpectExplained(option, {"t*.txt"});
    EXPECT_EQ(0u, option.files.count("MAP-CC2"));
    // A pattern that matches no file is refused before any work.
    const RunResult none = RunArguments(TARSEL_PATH, files, {"--table", "table.txt", "--into", "my maps", "x*.txt"},
                                        [](const std::string& directory) {
                                          std::filesystem::create_directory(directory + "/my maps");
                                        });
    EXPECT_EQ(64, none.exitStatus);
    ExpectExplained(none, {"no file matches x*.txt; nothing was read or written"});
  }
}

}  // namespace
