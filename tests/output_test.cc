// What the outputs of both programs leave when things go wrong: an output
// is whole or the earlier file of its name is untouched, whatever ends the
// run; two runs in one folder never mix; and an output keeps what the
// user protects (a read-only file, a link). The Wine workflow runs these
// on the Windows programs too.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"
#include "tests/program_run.h"

namespace {

const std::string kEarlier = "an earlier result\r";

// A map of `lines` element lines of the CC3 layout, with codes 0 to 3 so
// that the table of the Tarsel fixtures knows them.
std::string LargeCc3Map(int lines) {
  std::string map = tarsel::kCc3Prologue + "&elements\r\n";
  for (int i = 0; i < lines; ++i) {
    map += "e" + std::to_string(i);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i + k) % 4);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string(i % 50);
    map += "\r\n";
  }
  return map + "#\r\n";
}

// The failure line's end: code, site and error, then "." and CR LF.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ---------------------------------------------------------------------------
// A write that fails half-way: past a file size limit, which a full disk
// or a small medium gives alike.

TEST(OutputPastAFileSizeLimit, FailsAndLeavesTheEarlierFileWhole) {
  const std::string map = LargeCc3Map(2000);
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    const char* why;
  };
  const Row rows[] = {
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", map}, {"MAP-CC2", kEarlier}},
       "table.txt\nmap.txt\nno\n", "Tarsel over an earlier MAP-CC2"},
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"map.txt", map}}, "table.txt\nmap.txt\nno\n",
       "Tarsel, no MAP-CC2 before"},
      {VENNICK_PATH, {{"map.txt", map}, {"NEWE-CC3.txt", kEarlier}}, "map.txt\n0\n10\n",
       "Vennick over an earlier NEWE-CC3.txt"},
      {VENNICK_PATH, {{"map.txt", map}}, "map.txt\n0\n10\n", "Vennick, no NEWE-CC3.txt before"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Room for the console, which is a file here too, not for the output.
    FileSizeCap cap(60000);
    ProgramRun run{row.program, row.files, row.answers, [&cap](const std::string&) { cap.Apply(); },
                   ""};
    const RunResult result = ::Run(run);
    // Wine passes the limit on to the Windows programs as a general
    // failure (31), code 162.
    EXPECT_EQ(RunsUnderWine() ? 162 : 101, result.exitStatus);
    EXPECT_TRUE(EndsWith(result.console, "Runtime error " + PlatformError("101", "162") +
                                             " at 0004:" + PlatformError("001B", "001F") + ".\r\n"))
        << Visible(result.console.substr(result.console.size() > 200 ? result.console.size() - 200 : 0));
    EXPECT_FILES(row.files, result.files);
  }
}

// ---------------------------------------------------------------------------
// Two runs in one folder at once. The first reads its map from the console
// input, so that it holds its output open, written aside, while the test
// runs the second one beside it.

const std::string kConvertedBefore = "resulting output will be written into file MAP-CC2\r\n";

// A map for the console input, ended by its end line, and what Tarsel
// writes of it: the console goes on from the header test, so the line after
// the header is taken for the header again.
const std::string kConsoleMap = "10 console map\nheader again\nc1\np2\np3\nc2\nc3\np4\n&s\n" +
                                tarsel::kElementA + "\n#\n";
const std::string kConsoleResult =
    "41ader again\rp2\rp3\rp4\r&s\r" + tarsel::kConvertedA + "\r#\r";

// The first run: the table from the file, the map from the console input.
ProgramRun FirstRun(const Files& files) {
  ProgramRun run{TARSEL_PATH, files, "table.txt\n\n", {}, ""};
  run.alongsideAfter = kConvertedBefore;
  run.laterInput = kConsoleMap;
  return run;
}

// Waits up to ten seconds for `done`.
template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// True once the directory holds a scratch file of an output.
bool HoldsScratchFile(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() == ".part") return true;
  }
  return false;
}

TEST(TwoRunsAtOnce, TheOneThatFinishesLastWinsAndNeitherIsMixed) {
  using tarsel::kCc3Result;
  const Files files = {{"table.txt", tarsel::kTable},
                       {"map.txt", tarsel::kCc3Map},
                       {"MAP-CC2", kEarlier}};
  {
    SCOPED_TRACE("the run that started first finishes last");
    ProgramRun first = FirstRun(files);
    RunResult second;
    first.alongside = [&](const std::string& directory, const std::function<void()>&) {
      EXPECT_TRUE(WaitFor([&] { return HoldsScratchFile(directory); }));
      ProgramRun run{TARSEL_PATH, {}, "table.txt\nmap.txt\nno\n", {}, ""};
      run.directory = directory;
      second = ::Run(run);
      EXPECT_BYTES(kCc3Result, ReadWhole(directory + "/MAP-CC2")) << "the second run's result";
    };
    const RunResult result = ::Run(first);
    EXPECT_EQ(0, second.exitStatus);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_FILES(tarsel::With(files, "MAP-CC2", kConsoleResult), result.files);
  }
  {
    SCOPED_TRACE("the run that started first finishes first");
    ProgramRun first = FirstRun(files);
    RunResult second;
    first.alongside = [&](const std::string& directory, const std::function<void()>& finishFirst) {
      ProgramRun run = FirstRun({});
      run.directory = directory;
      run.laterInput = tarsel::WithLineEnds(tarsel::kCc3Map, "\n");
      run.alongside = [&](const std::string&, const std::function<void()>&) {
        finishFirst();
        EXPECT_TRUE(WaitFor([&] { return ReadWhole(directory + "/MAP-CC2") == kConsoleResult; }))
            << "the first run's result";
      };
      second = ::Run(run);
    };
    const RunResult result = ::Run(first);
    EXPECT_EQ(0, second.exitStatus);
    EXPECT_EQ(0, result.exitStatus);
    // The second run read the CC3 map of the fixtures from its console input.
    ProgramRun alone = FirstRun({{"table.txt", tarsel::kTable}});
    alone.laterInput = tarsel::WithLineEnds(tarsel::kCc3Map, "\n");
    const RunResult expected = ::Run(alone);
    EXPECT_FILES(tarsel::With(files, "MAP-CC2", expected.files.at("MAP-CC2")), result.files);
  }
}

// ---------------------------------------------------------------------------
// What the user protects.

// A read-only file under the output's name is refused before anything is
// written, also when it is the map itself; natively the run is made as the
// user nobody when the tests run as the superuser, who may write anything.
TEST(ProtectedOutput, ReadOnlyFileIsRefusedBeforeAnyWork) {
  const std::string failure =
      "Runtime error 005 at 0002:" + PlatformError("000D", "0005") + ".\r\n";
  const std::string vennickMap = vennick::Cc2Map({"0", "10"});
  const std::string vennickAsked = vennick::UpToRange(vennick::kCc2Found, 3, "0 - 10") +
                                   vennick::kAskRange;
  struct Row {
    const char* program;
    Files files;
    std::string readOnly;
    std::string answers;
    std::string console;
    const char* why;
  };
  const Row rows[] = {
      {TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier), "MAP-CC2",
       "table.txt\nmap.txt\nno\n", tarsel::kBeforeHeader + failure, "Tarsel, an earlier MAP-CC2"},
      {TARSEL_PATH, {{"table.txt", tarsel::kTable}, {"MAP-CC2", tarsel::kCc3Map}}, "MAP-CC2",
       "table.txt\nMAP-CC2\nno\n", tarsel::kBeforeHeader + failure, "Tarsel, the map MAP-CC2"},
      {VENNICK_PATH, {{"map.txt", vennickMap}, {"MAPE-CC2", kEarlier}}, "MAPE-CC2",
       "map.txt\n0\n100\n", vennickAsked + failure, "Vennick, an earlier MAPE-CC2"},
      {VENNICK_PATH, {{"MAPE-CC2", vennickMap}}, "MAPE-CC2", "MAPE-CC2\n0\n100\n",
       vennickAsked + failure, "Vennick, the map MAPE-CC2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run{row.program, row.files, row.answers,
                   [&row](const std::string& directory) {
                     ASSERT_EQ(0, chmod((directory + "/" + row.readOnly).c_str(), 0444));
                   },
                   ""};
    run.asNobody = !RunsUnderWine();
    const RunResult result = ::Run(run);
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(row.console, CollapseProgress(result.console));
    EXPECT_FILES(row.files, result.files);
  }
}

// An output name that is a symbolic link stays a link: the file it leads
// to, which need not exist yet, receives the result.
TEST(ProtectedOutput, SymbolicLinkUnderTheNameStaysALink) {
  struct Row {
    Prepare prepare;
    Files before;  // beside the table and the map
    Files after;
    const char* why;
    bool onWindows = true;
  };
  const Row rows[] = {
      {MakeSymbolicLink("latest.cc2", "MAP-CC2"), {{"latest.cc2", kEarlier}},
       {{"MAP-CC2", "-> latest.cc2"}, {"latest.cc2", tarsel::kCc3Result}},
       "a link to an earlier result"},
      {MakeSymbolicLink("new.cc2", "MAP-CC2"), {},
       {{"MAP-CC2", "-> new.cc2"}, {"new.cc2", tarsel::kCc3Result}},
       "a link to a file not there yet", false},
      {[](const std::string& directory) {
         MakeSymbolicLink("latest.cc2", "step")(directory);
         MakeSymbolicLink("step", "MAP-CC2")(directory);
       },
       {{"latest.cc2", kEarlier}},
       {{"MAP-CC2", "-> step"}, {"step", "-> latest.cc2"}, {"latest.cc2", tarsel::kCc3Result}},
       "a link to a link"},
  };
  for (const Row& row : rows) {
    // Windows finds where a link leads only from the file it opens.
    if (RunsUnderWine() && !row.onWindows) continue;
    SCOPED_TRACE(row.why);
    Files files = tarsel::kTableAndMap;
    files.insert(row.before.begin(), row.before.end());
    const RunResult result = tarsel::RunTarsel(files, "table.txt\nmap.txt\nno\n", row.prepare);
    EXPECT_EQ(0, result.exitStatus);
    Files after = tarsel::kTableAndMap;
    after.insert(row.after.begin(), row.after.end());
    EXPECT_FILES(after, result.files);
  }
}

}  // namespace
