// What the outputs of both programs leave when things go wrong: an output
// is whole or the earlier file of its name is untouched, whatever ends the
// run; two runs in one folder never mix; and an output keeps what the
// user protects (a read-only file, a link). The Wine workflow runs these
// on the Windows programs too.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

// A run removes the scratch files that killed runs left for its output,
// and nothing else: not the scratch file of a run that is paused, which
// then completes, nor any name of another pattern.
TEST(ScratchFilesOfKilledRuns, AreRemovedByTheNextRunAndNothingElse) {
  const Files files = {{"table.txt", tarsel::kTable}, {"map.txt", tarsel::kCc3Map}};
  const Files kept = {{"MAP-CC2.part", "x"},         {"MAP-CC2.12-x.part", "x"},
                      {"MAP-CC2.12-0.partial", "x"}, {"MAP-CC2.12-0.part.bak", "x"},
                      {"other.12-0.part", "x"},      {"MAP-CC2.-0.part", "x"},
                      {"MAP-CC3.12-0.part", "x"}};
  Files before = files;
  before.insert(kept.begin(), kept.end());
  before["MAP-CC2.4000000-0.part"] = "what a killed run wrote";
  before["MAP-CC2.4000001-3.part"] = "what another killed run wrote";
  ProgramRun first = FirstRun(before);
  RunResult second;
  std::string pausedScratch;
  first.alongside = [&](const std::string& directory, const std::function<void()>&) {
    // The first run holds its scratch file, named after its process.
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-0.part") && before.count(name) == 0) pausedScratch = name;
      }
      return !pausedScratch.empty();
    }));
    // Paused as well, natively; the Windows programs wait at their prompt.
    const pid_t paused = std::stoi(pausedScratch.substr(std::string("MAP-CC2.").size()));
    if (!RunsUnderWine()) {
      ASSERT_EQ(0, kill(paused, SIGSTOP));
    }
    ProgramRun run{TARSEL_PATH, {}, "table.txt\nmap.txt\nno\n", {}, ""};
    run.directory = directory;
    second = ::Run(run);
    EXPECT_TRUE(std::filesystem::exists(directory + "/" + pausedScratch))
        << "the paused run's scratch file was removed";
    if (!RunsUnderWine()) {
      ASSERT_EQ(0, kill(paused, SIGCONT));
    }
  };
  const RunResult result = ::Run(first);
  EXPECT_EQ(0, second.exitStatus);
  EXPECT_EQ(0, result.exitStatus);
  Files after = tarsel::With(files, "MAP-CC2", kConsoleResult);
  after.insert(kept.begin(), kept.end());
  EXPECT_FILES(after, result.files);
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
    // A file the user may read but not write: no advice to ask for reading.
    ExpectExplained(result, {row.readOnly + ": the file or its disk is read-only (failure 005)"});
    EXPECT_EQ(std::string::npos, result.errors.find("read access")) << result.errors;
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

// In a folder that everyone may write and that keeps entries to their
// owners (mode 1777, like /tmp), the superuser's run follows no link that
// another user planted under the output's name, and replaces no file of
// another user's there: it refuses before any work, and the file the link
// leads to, in a folder only the superuser may enter, stays as it was.
// Links of the user's own, and of the folder's owner, are followed.
TEST(ProtectedOutput, InAStickyFolderOnlyTrustedLinksAreFollowed) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  const std::string refused = tarsel::kBeforeHeader + "Runtime error 005 at 0002:000D.\r\n";
  struct Row {
    const char* entry;    // what lies under MAP-CC2: "link", "dangling link" or "file"
    uid_t owner;          // of that entry
    uid_t folderOwner;    // of the sticky folder
    bool followed;        // the conversion is made and put where the link leads
    std::vector<std::string> facts;  // that the explanation names
    const char* why;
  };
  const Row rows[] = {
      {"link", 65534, 0, false, {"MAP-CC2: the link MAP-CC2", "nobody", "not followed", "(failure 005)"},
       "another user's link to an existing file"},
      {"dangling link", 65534, 0, false, {"the link MAP-CC2", "nobody", "not followed"},
       "another user's link to a file not there yet"},
      {"file", 65534, 0, false, {"MAP-CC2: belongs to the user nobody", "only its owner may replace it"},
       "another user's earlier output"},
      {"link", 0, 0, true, {}, "the user's own link"},
      {"link", 65534, 65534, true, {}, "a link of the folder's owner"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const std::string entry = row.entry;
    std::string important;  // the file in the folder only the superuser may enter
    std::string importantAfter = "<absent>";
    ProgramRun run{TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n",
                   [&](const std::string& directory) {
                     const std::string private_ = directory + "/../private";
                     ASSERT_EQ(0, mkdir(private_.c_str(), 0700));
                     important = private_ + "/important.txt";
                     const std::string name = directory + "/MAP-CC2";
                     if (entry == "file") {
                       WriteWhole(name, kEarlier);
                       ASSERT_EQ(0, chown(name.c_str(), row.owner, row.owner));
                     } else {
                       if (entry == "link") {
                         WriteWhole(important, kEarlier);
                         ASSERT_EQ(0, chmod(important.c_str(), 0600));
                       }
                       ASSERT_EQ(0, symlink(important.c_str(), name.c_str()));
                       ASSERT_EQ(0, lchown(name.c_str(), row.owner, row.owner));
                     }
                     ASSERT_EQ(0, chown(directory.c_str(), row.folderOwner, row.folderOwner));
                     ASSERT_EQ(0, chmod(directory.c_str(), 01777));
                   },
                   ""};
    run.examine = [&](const std::string&) {
      if (std::filesystem::exists(important)) importantAfter = ReadWhole(important);
    };
    const RunResult result = ::Run(run);
    if (row.followed) {
      EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
      EXPECT_BYTES(tarsel::kCc3Result, importantAfter);
      EXPECT_EQ(std::string::npos, result.console.find("Runtime error"));
      continue;
    }
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(refused, CollapseProgress(result.console));
    ExpectExplained(result, row.facts);
    EXPECT_BYTES(entry == "link" ? kEarlier : "<absent>", importantAfter);
    // Nothing else is left in the folder: the entry as it was, no scratch file.
    Files expected = tarsel::kTableAndMap;
    expected["MAP-CC2"] = entry == "file" ? kEarlier : "-> " + important;
    EXPECT_FILES(expected, result.files);
  }
}

// A file that the system marks append-only or immutable cannot be
// replaced, not even by the superuser: it is refused before any work.
TEST(ProtectedOutput, AppendOnlyOrImmutableFileIsRefusedBeforeAnyWork) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  for (const char* mark : {"+a", "+i"}) {
    SCOPED_TRACE(mark);
    bool marked = false;
    ProgramRun run{TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier),
                   "table.txt\nmap.txt\nno\n",
                   [&](const std::string& directory) {
                     const std::string command = std::string("chattr ") + mark + " " + directory +
                                                 "/MAP-CC2 2>/dev/null";
                     marked = std::system(command.c_str()) == 0;
                   },
                   ""};
    run.examine = [&marked](const std::string& directory) {
      if (marked) {
        ASSERT_EQ(0, std::system(("chattr -ai " + directory + "/MAP-CC2").c_str()));
      }
    };
    const RunResult result = ::Run(run);
    if (!marked) GTEST_SKIP() << "the file system here takes no such mark";
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(tarsel::kBeforeHeader + "Runtime error 005 at 0002:000D.\r\n",
                 CollapseProgress(result.console));
    ExpectExplained(result, {"MAP-CC2: ", "append-only or immutable"});
    EXPECT_FILES(tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier), result.files);
  }
}

// ---------------------------------------------------------------------------
// What a run reads and what it says of its result.

// Vennick reads one map: a map put under its name while the user types the
// range changes nothing, and the result is made from the file scanned, as
// the range line described it.
TEST(OneFileARun, MapReplacedAtTheRangePromptChangesNothing) {
  const std::string scanned = vennick::Cc2Map({"0", "10", "20"});
  const std::string other = vennick::Cc2Map({"500", "900"});
  ProgramRun run{VENNICK_PATH, {{"map.txt", scanned}}, "map.txt\n", {}, ""};
  run.alongsideAfter = vennick::kAskMinimum;
  run.alongside = [&](const std::string& directory, const std::function<void()>&) {
    WriteWhole(directory + "/other.txt", other);
    ASSERT_EQ(0, std::rename((directory + "/other.txt").c_str(), (directory + "/map.txt").c_str()));
  };
  run.laterInput = "0\n100\n";
  const RunResult result = ::Run(run);
  const RunResult alone = vennick::RunVennick({{"map.txt", scanned}}, "map.txt\n0\n100\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(CollapseProgress(alone.console), CollapseProgress(result.console));
  EXPECT_FILES(tarsel::With({{"map.txt", other}}, "MAPE-CC2", alone.files.at("MAPE-CC2")),
               result.files);
}

// When the console goes away after the result is in place, the run fails
// with its failure line and code, and its explanation says that the result
// is complete and in place.
TEST(ConsoleGone, AfterTheResultIsInPlaceTheExplanationSaysSo) {
  ProgramRun run{VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n0\n", {},
                 ""};
  // The maximum is given once the console has no reader.
  run.readerLeavesAfter = vennick::kAskMaximum;
  run.alongsideAfter = vennick::kAskMaximum;
  run.alongside = [](const std::string&, const std::function<void()>&) {};
  run.laterInput = "50\n";
  const RunResult result = ::Run(run);
  EXPECT_EQ(RunsUnderWine() ? 233 : 32, result.exitStatus);
  const RunResult alone = vennick::RunVennick(run.files, run.input + run.laterInput);
  EXPECT_BYTES(alone.files.at("MAPE-CC2"), result.files.at("MAPE-CC2"));
  ExpectExplained(result, {"the console output: nobody reads it", "MAPE-CC2 is complete and in place"});
  EXPECT_EQ(std::string::npos, result.errors.find("no result was put in place"));
}

}  // namespace
