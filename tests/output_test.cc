// What the outputs of both programs leave when things go wrong: an output
// is whole or the earlier file of its name is untouched, whatever ends the
// run; two runs in one folder never mix; and an output keeps what the
// user protects (a read-only file, a link). The Wine workflow runs these
// on the Windows programs too.
#include <sched.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"
#include "tests/program_run.h"
#include "tests/syscall_trace.h"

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

// Whether another process holds a lock on the file `path`.
bool IsLocked(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!locked) flock(descriptor, LOCK_UN);
  close(descriptor);
  return locked;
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
    // The first run holds its scratch file, named after its process, and
    // locked (natively): between its creation and its lock another run
    // could take it for a killed run's.
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".part") && before.count(name) == 0 &&
            (RunsUnderWine() || IsLocked(entry.path().string()))) {
          pausedScratch = name;
        }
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

// Of the files under its output's scratch names, a run removes only the
// user's own regular files that no run holds: another user's leftovers,
// and a FIFO or a folder under such a name, stay.
// Over many maps into one folder, the folder is read once in the run, and
// the leftovers of killed runs of each map's result are removed.
TEST(ScratchFilesOfKilledRuns, AFolderOfManyResultsIsReadOnce) {
  if (RunsUnderWine()) GTEST_SKIP() << "Windows lists only the names of one output";
  REQUIRE_TRACER();
  LogDirectory logs;
  const Files maps = {{"table.txt", tarsel::kTable}, {"a.txt", tarsel::kCc3Map}, {"b.txt", tarsel::kCc3Map}};
  std::vector<std::string> left;
  ProgramRun run{TARSEL_PATH, maps, "",
                 [](const std::string& directory) {
                   std::filesystem::create_directory(directory + "/out");
                   for (const char* name : {"a.txt.4000000-0.part", "b.txt.4000001-2.part", "c.txt.4000002-0.part"}) {
                     WriteWhole(directory + "/out/" + name, "what a killed run wrote");
                   }
                 },
                 ""};
  run.arguments = {"--table", "table.txt", "--into", "out", "a.txt", "b.txt"};
  run.prefix = {"strace", "-f", "-qq", "-o", logs.Path("trace"), "-e", "trace=getdents64"};
  run.examine = [&](const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
      left.push_back(entry.path().filename().string());
    }
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "c.txt.4000002-0.part"}), left)
      << "each result's own leftovers go, another output's stay";
  const std::string trace = ReadWhole(logs.Path("trace"));
  size_t reads = 0;
  for (size_t at = 0; (at = trace.find("getdents64(", at)) != std::string::npos; ++at) ++reads;
  // One listing: the entries, then the end.
  EXPECT_EQ(2u, reads) << trace;
}

TEST(ScratchFilesOfKilledRuns, OnlyTheUsersOwnFilesAreRemoved) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  const Files kept = {{"MAP-CC2.4000002-0.part", "another user's"}};
  ProgramRun run{TARSEL_PATH,
                 tarsel::With(tarsel::With(tarsel::kTableAndMap, "MAP-CC2.4000002-0.part", "another user's"),
                              "MAP-CC2.4000004-0.part", "the user's own"),
                 "table.txt\nmap.txt\nno\n",
                 [](const std::string& directory) {
                   ASSERT_EQ(0, chown((directory + "/MAP-CC2.4000002-0.part").c_str(), 65534, 65534));
                   ASSERT_EQ(0, mkfifo((directory + "/MAP-CC2.4000003-0.part").c_str(), 0666));
                   ASSERT_EQ(0, mkdir((directory + "/MAP-CC2.4000005-0.part").c_str(), 0777));
                 },
                 ""};
  const RunResult result = ::Run(run);
  EXPECT_EQ(0, result.exitStatus);
  Files after = tarsel::With(tarsel::kTableAndMap, "MAP-CC2", tarsel::kCc3Result);
  after.insert(kept.begin(), kept.end());
  after["MAP-CC2.4000003-0.part"] = "<fifo>";
  after["MAP-CC2.4000005-0.part"] = "<directory>";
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

// A link on the way to an output is followed only when it belongs to the
// user who runs the program or to the superuser, whatever the folder it
// stands in: any other user's link is refused before any work, also one
// among the folders of the path, and the file it leads to (a file of the
// user's in a folder of their own) stays as it was. The rows run as the
// superuser or as nobody; the other user is nobody or daemon.
TEST(ProtectedOutput, OnlyTheUsersOwnLinksAndTheSuperusersAreFollowed) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  constexpr uid_t kRoot = 0;
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kDaemon = 1;
  constexpr gid_t kNogroup = 65534;
  const std::string refused = tarsel::kBeforeHeader + "Runtime error 005 at 0002:000D.\r\n";
  struct Row {
    const char* why;
    bool asNobody;         // the program runs as nobody; otherwise as the superuser
    mode_t folderMode;     // of the folder the run works in
    uid_t folderOwner;
    gid_t folderGroup;
    uid_t linkOwner;       // of the link met
    bool amongFolders;     // the link stands among the folders of the path, not under the name
    bool followed;
    const char* owner;     // named in the refusal
  };
  const Row rows[] = {
      {"another user's link in a 0777 folder", false, 0777, kRoot, kRoot, kNobody, false, false, "nobody"},
      {"a group member's link in a 2775 team folder", true, 02775, kDaemon, kNogroup, kDaemon, false,
       false, "daemon"},
      {"the link of a 1777 folder's owner", false, 01777, kNobody, kNobody, kNobody, false, false,
       "nobody"},
      {"another user's link in that user's own folder", false, 0755, kNobody, kNobody, kNobody, false,
       false, "nobody"},
      {"another user's link among the folders of the path", false, 0777, kRoot, kRoot, kNobody, true,
       false, "nobody"},
      {"the user's own link in another user's folder", false, 0777, kNobody, kNobody, kRoot, false,
       true, ""},
      {"the superuser's link, for another user", true, 0777, kRoot, kRoot, kRoot, false, true, ""},
      {"the user's own link, for a user who is not the superuser", true, 0777, kRoot, kRoot, kNobody,
       false, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const uid_t user = row.asNobody ? kNobody : kRoot;
    std::string victim;  // the user's own file, in a folder only the user may enter
    std::string victimAfter = "<absent>";
    std::string linkTarget;
    ProgramRun run{TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n",
                   [&](const std::string& directory) {
                     const std::string private_ = directory + "/../private";
                     ASSERT_EQ(0, mkdir(private_.c_str(), 0700));
                     ASSERT_EQ(0, chown(private_.c_str(), user, user));
                     victim = private_ + "/victim";
                     WriteWhole(victim, kEarlier);
                     ASSERT_EQ(0, chmod(victim.c_str(), 0600));
                     ASSERT_EQ(0, chown(victim.c_str(), user, user));
                     const std::string name = directory + "/MAP-CC2";
                     if (row.amongFolders) {
                       // The user's own link leads through a sticky folder
                       // in which the other user's link "x" stands.
                       const std::string sticky = directory + "/st";
                       ASSERT_EQ(0, mkdir(sticky.c_str(), 0777));
                       ASSERT_EQ(0, chmod(sticky.c_str(), 01777));
                       ASSERT_EQ(0, symlink(private_.c_str(), (sticky + "/x").c_str()));
                       ASSERT_EQ(0, lchown((sticky + "/x").c_str(), row.linkOwner, row.linkOwner));
                       linkTarget = "st/x/victim";
                       ASSERT_EQ(0, symlink(linkTarget.c_str(), name.c_str()));
                       ASSERT_EQ(0, lchown(name.c_str(), user, user));
                     } else {
                       linkTarget = victim;
                       ASSERT_EQ(0, symlink(victim.c_str(), name.c_str()));
                       ASSERT_EQ(0, lchown(name.c_str(), row.linkOwner, row.linkOwner));
                     }
                     ASSERT_EQ(0, chown(directory.c_str(), row.folderOwner, row.folderGroup));
                     ASSERT_EQ(0, chmod(directory.c_str(), row.folderMode));
                   },
                   ""};
    run.asNobody = row.asNobody;
    run.examine = [&](const std::string&) {
      if (std::filesystem::exists(victim)) victimAfter = ReadWhole(victim);
    };
    const RunResult result = ::Run(run);
    Files expected = tarsel::kTableAndMap;
    expected["MAP-CC2"] = "-> " + linkTarget;
    if (row.amongFolders) expected["st"] = "<directory>";
    EXPECT_FILES(expected, result.files);
    if (row.followed) {
      EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
      EXPECT_BYTES(tarsel::kCc3Result, victimAfter);
      EXPECT_EQ("", result.errors);
      continue;
    }
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(refused, CollapseProgress(result.console));
    EXPECT_BYTES(kEarlier, victimAfter);
    const std::string link = row.amongFolders ? "st/x" : "MAP-CC2";
    ExpectExplained(result, {"MAP-CC2: the link " + link + " on the way to it belongs to the user " +
                                 row.owner + "; it is not followed (failure 005)",
                             "the file it leads to is untouched"});
  }
}

// The user's own link under the output's name, in a folder that another
// user may write, swapped for that user's link to the user's private file
// while the run reads where it leads: the tracer holds the run at the read
// of the link's target, and the other user exchanges the two links once.
// The run follows the link it checked; the private file is untouched.
TEST(ProtectedOutput, ALinkSwappedBetweenItsCheckAndItsUseChangesNothing) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  REQUIRE_TRACER();
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kDaemon = 1;
  struct Row {
    const char* why;
    const char* program;
    std::string answers;
    std::vector<std::string> arguments;
    const char* link;  // the name of the output, the user's own link
    size_t read;       // the read of its target that the swap comes with
  };
  const Row rows[] = {
      {"Tarsel, the dialogue", TARSEL_PATH, "table.txt\nmap.txt\nno\n", {}, "MAP-CC2", 1},
      // The first read tells whether the result is one of the inputs.
      {"Tarsel --output", TARSEL_PATH, "", {"--table", "table.txt", "--output", "out.cc2", "map.txt"},
       "out.cc2", 2},
      {"Vennick, the dialogue", VENNICK_PATH, "map.txt\n0\n100\n", {}, "NEWE-CC3.txt", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // What the run writes when nobody moves anything.
    ProgramRun plain{row.program, tarsel::kTableAndMap, row.answers, {}, ""};
    plain.arguments = row.arguments;
    const RunResult alone = ::Run(plain);
    ASSERT_EQ(0, alone.exitStatus) << Visible(alone.errors);
    ASSERT_EQ(1u, alone.files.count(row.link));
    const std::string result = alone.files.at(row.link);

    char pattern[] = "/tmp/maptext-race-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string logs = pattern;
    ASSERT_EQ(0, chmod(logs.c_str(), 0777));
    const std::string log = logs + "/trace";
    std::string victim;
    std::string victimAfter = "<absent>";
    std::string mine;
    pid_t swapper = -1;
    ProgramRun run{row.program, tarsel::kTableAndMap, row.answers,
                   [&](const std::string& directory) {
                     const std::string private_ = directory + "/../private";
                     ASSERT_EQ(0, mkdir(private_.c_str(), 0700));
                     ASSERT_EQ(0, chown(private_.c_str(), kNobody, kNobody));
                     victim = private_ + "/victim";
                     WriteWhole(victim, kEarlier);
                     ASSERT_EQ(0, chmod(victim.c_str(), 0600));
                     ASSERT_EQ(0, chown(victim.c_str(), kNobody, kNobody));
                     const std::string name = directory + "/" + row.link;
                     ASSERT_EQ(0, symlink("mine", name.c_str()));
                     ASSERT_EQ(0, lchown(name.c_str(), kNobody, kNobody));
                     const std::string bait = directory + "/bait";
                     ASSERT_EQ(0, symlink(victim.c_str(), bait.c_str()));
                     ASSERT_EQ(0, lchown(bait.c_str(), kDaemon, kDaemon));
                     mine = directory + "/mine";
                     ASSERT_EQ(0, chmod(directory.c_str(), 0777));
                     // The other user waits for the run to read the link's
                     // target, then swaps the links once.
                     swapper = fork();
                     if (swapper == 0) {
                       if (setgid(kDaemon) != 0 || setuid(kDaemon) != 0) _exit(2);
                       for (int wait = 0; wait < 20000; ++wait) {
                         const std::string calls = ReadWhole(log);
                         size_t reads = 0;
                         for (size_t at = 0; (at = calls.find("readlinkat(", at)) != std::string::npos; ++at) {
                           ++reads;
                         }
                         if (reads >= row.read) {
                           const int exchanged = renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, bait.c_str(),
                                                           RENAME_EXCHANGE);
                           _exit(exchanged == 0 ? 0 : 3);
                         }
                         usleep(1000);
                       }
                       _exit(4);
                     }
                   },
                   ""};
    run.arguments = row.arguments;
    run.asNobody = true;
    run.prefix = {"strace", "-f", "-qq", "-o", log, "-e", "trace=readlinkat", "-e",
                  "inject=readlinkat:delay_enter=500000"};
    run.examine = [&](const std::string&) {
      if (std::filesystem::exists(victim)) victimAfter = ReadWhole(victim);
    };
    const RunResult after = ::Run(run);
    int swapped = -1;
    ASSERT_EQ(swapper, waitpid(swapper, &swapped, 0));
    std::filesystem::remove_all(logs);
    ASSERT_TRUE(WIFEXITED(swapped) && WEXITSTATUS(swapped) == 0) << "the links were not swapped";
    EXPECT_BYTES(kEarlier, victimAfter);
    EXPECT_EQ(0, after.exitStatus) << Visible(after.errors);
    Files expected = tarsel::kTableAndMap;
    expected[row.link] = "-> " + victim;
    expected["bait"] = "-> mine";
    expected["mine"] = result;
    EXPECT_FILES(expected, after.files);
  }
}

// Nobody else can open the scratch file at any moment: another user who
// watches the folder and opens every file that appears in it opens none
// (the tracer holds the run at each change of a mode, where a file created
// under its name with a wider mode would be open to that user). A result
// keeps the mode it has always had, also where the folder's default ACL
// gives its group write.
TEST(ProtectedOutput, NobodyElseCanOpenTheScratchFile) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  REQUIRE_TRACER();
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kDaemon = 1;
  // A private earlier result in a folder that everybody may write.
  {
    char pattern[] = "/tmp/maptext-watch-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string logs = pattern;
    int seen[2];
    ASSERT_EQ(0, pipe(seen));
    pid_t watcher = -1;
    mode_t modeAfter = 0;
    ProgramRun run{TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier),
                   "table.txt\nmap.txt\nno\n",
                   [&](const std::string& directory) {
                     const std::string earlier = directory + "/MAP-CC2";
                     ASSERT_EQ(0, chmod(earlier.c_str(), 0600));
                     ASSERT_EQ(0, chown(earlier.c_str(), kNobody, kNobody));
                     ASSERT_EQ(0, chmod(directory.c_str(), 0777));
                     int ready[2];
                     ASSERT_EQ(0, pipe(ready));
                     watcher = fork();
                     if (watcher == 0) {
                       close(ready[0]);
                       close(seen[0]);
                       if (setgid(kDaemon) != 0 || setuid(kDaemon) != 0) _exit(2);
                       const int watch = inotify_init1(IN_CLOEXEC);
                       if (watch < 0 || inotify_add_watch(watch, directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
                         _exit(3);
                       }
                       if (write(ready[1], "r", 1) != 1) _exit(4);
                       alignas(inotify_event) char events[4096];
                       for (;;) {
                         const ssize_t got = read(watch, events, sizeof events);
                         if (got <= 0) _exit(5);
                         for (ssize_t at = 0; at < got;) {
                           const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                           const std::string name = directory + "/" + event->name;
                           const int opened = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
                           if (opened >= 0) {
                             const std::string line = std::string(event->name) + "\n";
                             if (write(seen[1], line.data(), line.size()) < 0) _exit(6);
                             close(opened);
                           }
                           at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                         }
                       }
                     }
                     close(ready[1]);
                     char byte = 0;
                     ASSERT_EQ(1, read(ready[0], &byte, 1));
                     close(ready[0]);
                   },
                   ""};
    run.asNobody = true;
    run.prefix = {"strace", "-f", "-qq", "-o", logs + "/trace", "-e", "trace=fchmod,fchown,linkat",
                  "-e", "inject=fchmod,fchown:delay_enter=300000"};
    ASSERT_EQ(0, chmod(logs.c_str(), 0777));
    run.examine = [&](const std::string& directory) {
      struct stat status {};
      if (stat((directory + "/MAP-CC2").c_str(), &status) == 0) modeAfter = status.st_mode & 07777;
    };
    const RunResult result = ::Run(run);
    kill(watcher, SIGKILL);
    waitpid(watcher, nullptr, 0);
    close(seen[1]);
    std::string opened;
    char part[256];
    for (ssize_t got; (got = read(seen[0], part, sizeof part)) > 0;) opened.append(part, static_cast<size_t>(got));
    close(seen[0]);
    std::filesystem::remove_all(logs);
    EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
    EXPECT_EQ("", opened) << "another user opened these files of the run";
    EXPECT_EQ(0600, modeAfter);
  }
  // A new result in a team folder whose default ACL gives the group write.
  if (std::system("command -v setfacl >/dev/null") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "setfacl is not installed";
    GTEST_SKIP() << "setfacl is not installed";
  }
  mode_t modeAfter = 0;
  ProgramRun run{TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n",
                 [&](const std::string& directory) {
                   ASSERT_EQ(0, chmod(directory.c_str(), 02775));
                   ASSERT_EQ(0, std::system(("setfacl -d -m g::rw '" + directory + "'").c_str()));
                 },
                 ""};
  run.examine = [&](const std::string& directory) {
    struct stat status {};
    if (stat((directory + "/MAP-CC2").c_str(), &status) == 0) modeAfter = status.st_mode & 07777;
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
  EXPECT_EQ(0664, modeAfter) << std::oct << modeAfter;
}

// Another user's link to a FIFO under an output name of the command line
// is refused where it would be followed, and the FIFO is never opened:
// neither to tell whether the result is one of the inputs nor to put the
// result there. A writer waiting at the FIFO would go on the moment
// anybody opened it for reading.
TEST(ProtectedOutput, AnotherUsersLinkToAFifoIsNeverOpened) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  constexpr uid_t kDaemon = 1;
  struct Row {
    const char* why;
    const char* program;
    std::vector<std::string> arguments;
    const char* link;   // the output name under which the link stands
    int exitStatus;
    const char* result; // the file that receives the result, if any
  };
  const Row rows[] = {
      {"Tarsel --output", TARSEL_PATH, {"--table", "table.txt", "--output", "out.cc2", "map.txt"},
       "out.cc2", 5, nullptr},
      {"Vennick, the name of a CC3 map's result", VENNICK_PATH, {"--min", "0", "--max", "100", "map.txt"},
       "NEWE-CC3.txt", 5, nullptr},
      {"Vennick, the name of a CC2 map's result, beside a CC3 map", VENNICK_PATH,
       {"--min", "0", "--max", "100", "map.txt"}, "MAPE-CC2", 0, "NEWE-CC3.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    pid_t writer = -1;
    std::string fifo;
    ProgramRun run{row.program, tarsel::kTableAndMap, "",
                   [&](const std::string& directory) {
                     fifo = directory + "/../fifo";
                     ASSERT_EQ(0, mkfifo(fifo.c_str(), 0666));
                     const std::string name = directory + "/" + row.link;
                     ASSERT_EQ(0, symlink(fifo.c_str(), name.c_str()));
                     ASSERT_EQ(0, lchown(name.c_str(), kDaemon, kDaemon));
                     ASSERT_EQ(0, chmod(directory.c_str(), 0777));
                     writer = fork();
                     if (writer == 0) {
                       const int opened = open(fifo.c_str(), O_WRONLY);
                       _exit(opened >= 0 ? 0 : 1);
                     }
                   },
                   ""};
    run.arguments = row.arguments;
    bool opened = false;
    run.examine = [&](const std::string&) {
      // Give a writer that a reader let through the time to end.
      for (int wait = 0; wait < 50 && !opened; ++wait) {
        opened = waitpid(writer, nullptr, WNOHANG) == writer;
        if (!opened) usleep(2000);
      }
    };
    const RunResult result = ::Run(run);
    if (!opened) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
    }
    EXPECT_FALSE(opened) << "the FIFO behind the link was opened";
    EXPECT_EQ(row.exitStatus, result.exitStatus) << Visible(result.errors);
    EXPECT_EQ(row.result != nullptr, row.result != nullptr && result.files.count(row.result) == 1);
    if (row.exitStatus != 0) {
      ExpectExplained(result, {std::string(row.link) + ": the link " + row.link +
                                   " on the way to it belongs to the user daemon"});
    }
  }
}

// Links on the way to the output, walked one at a time: each link of a
// chain is judged, a relative target is taken in its link's folder, and a
// file at the end is judged in its own folder, not the link's. The words
// of a link that leads nowhere name the path it leads to.
TEST(ProtectedOutput, EveryLinkOfTheWayIsJudgedAndFollowedWhereItLeads) {
  if (RunsUnderWine()) GTEST_SKIP() << "Windows follows a link only to a file that exists";
  const bool superuser = geteuid() == 0;
  struct Row {
    const char* why;
    bool needsSuperuser;
    Prepare prepare;
    int exitStatus;
    std::string said;        // the first line of the explanation, after "Tarsel: MAP-CC2: "
    std::string resultPath;  // where the result lands, when it does
  };
  const Row rows[] = {
      {"another user's link behind the user's own", true,
       [](const std::string& directory) {
         ASSERT_EQ(0, symlink("step", (directory + "/MAP-CC2").c_str()));
         ASSERT_EQ(0, symlink("victim", (directory + "/step").c_str()));
         ASSERT_EQ(0, lchown((directory + "/step").c_str(), 65534, 65534));
         WriteWhole(directory + "/victim", kEarlier);
       },
       5, "the link step on the way to it belongs to the user nobody; it is not followed", ""},
      {"a relative target, taken in the folder of its link", false,
       [](const std::string& directory) {
         ASSERT_EQ(0, mkdir((directory + "/sub").c_str(), 0755));
         ASSERT_EQ(0, symlink("sub/alias", (directory + "/MAP-CC2").c_str()));
         ASSERT_EQ(0, symlink("b", (directory + "/sub/alias").c_str()));
       },
       0, "", "sub/b"},
      {"another user's file in a sticky folder, behind the user's link from a plain folder", true,
       [](const std::string& directory) {
         ASSERT_EQ(0, mkdir((directory + "/st").c_str(), 0777));
         ASSERT_EQ(0, chmod((directory + "/st").c_str(), 01777));
         WriteWhole(directory + "/st/file", kEarlier);
         ASSERT_EQ(0, chown((directory + "/st/file").c_str(), 65534, 65534));
         ASSERT_EQ(0, symlink("st/file", (directory + "/MAP-CC2").c_str()));
       },
       5, "belongs to the user nobody, in a folder that others may write; only its owner may replace it", ""},
      {"a link of an owner without a name, by number", true,
       [](const std::string& directory) {
         ASSERT_EQ(0, symlink("victim", (directory + "/MAP-CC2").c_str()));
         ASSERT_EQ(0, lchown((directory + "/MAP-CC2").c_str(), 4242, 4242));
         WriteWhole(directory + "/victim", kEarlier);
       },
       5, "the link MAP-CC2 on the way to it belongs to the user 4242; it is not followed", ""},
      {"links whose targets make the path longer than a path may be", false,
       [](const std::string& directory) {
         ASSERT_EQ(0, symlink(("step/" + std::string(3000, 'a')).c_str(), (directory + "/MAP-CC2").c_str()));
         ASSERT_EQ(0, symlink(std::string(2000, 'b').c_str(), (directory + "/step").c_str()));
       },
       36, "the name is too long (failure 036)", ""},
      {"a link into a folder that does not exist", false, MakeSymbolicLink("nowhere/x", "MAP-CC2"), 2,
       "is a link to nowhere/x, and that file's folder does not exist (failure 002)", ""},
      {"a link through a file", false,
       [](const std::string& directory) {
         WriteWhole(directory + "/plain.txt", "x");
         ASSERT_EQ(0, symlink("plain.txt/x", (directory + "/MAP-CC2").c_str()));
       },
       3, "is a link to plain.txt/x, and that file's folder does not exist (failure 003)", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.needsSuperuser && !superuser) continue;
    std::string landed = "<absent>";
    ProgramRun run{TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n", row.prepare, ""};
    run.examine = [&](const std::string& directory) {
      if (!row.resultPath.empty() && std::filesystem::exists(directory + "/" + row.resultPath)) {
        landed = ReadWhole(directory + "/" + row.resultPath);
      }
    };
    const RunResult result = ::Run(run);
    EXPECT_EQ(row.exitStatus, result.exitStatus) << Visible(result.errors);
    if (row.exitStatus == 0) {
      EXPECT_BYTES(tarsel::kCc3Result, landed);
      continue;
    }
    EXPECT_EQ(0u, result.errors.find("Tarsel: MAP-CC2: " + row.said)) << Visible(result.errors);
    if (result.files.count("victim") > 0) {
      EXPECT_BYTES(kEarlier, result.files.at("victim"));
    }
  }
}

// In a folder that keeps its entries to their owners (the sticky bit),
// another user's file under an output's name that the move into place
// could not replace is refused before any work: for a user who owns
// neither the file nor the folder, and for the superuser in a folder that
// everybody may write (a file of the folder's owner is the folder's).
TEST(ProtectedOutput, AnotherUsersFileThatTheMoveCouldNotReplaceIsRefusedBeforeAnyWork) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  struct Row {
    const char* why;
    bool asNobody;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t fileOwner;
    bool refused;
  };
  const Row rows[] = {
      {"nobody, a file of the 1777 folder's owner daemon", true, 01777, 1, 1, true},
      {"nobody, daemon's file in a 1777 folder of the superuser's", true, 01777, 0, 1, true},
      {"nobody, a file of daemon's in a 1777 folder of nobody's", true, 01777, 65534, 1, false},
      {"the superuser, nobody's file in a 1777 folder", false, 01777, 0, 65534, true},
      {"the superuser, the file of the 1777 folder's owner", false, 01777, 65534, 65534, false},
      {"the superuser, nobody's file in a 1775 folder", false, 01775, 0, 65534, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run{TARSEL_PATH, tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier),
                   "table.txt\nmap.txt\nno\n",
                   [&](const std::string& directory) {
                     const std::string name = directory + "/MAP-CC2";
                     ASSERT_EQ(0, chmod(name.c_str(), 0666));
                     ASSERT_EQ(0, chown(name.c_str(), row.fileOwner, row.fileOwner));
                     ASSERT_EQ(0, chown(directory.c_str(), row.folderOwner, row.folderOwner));
                     ASSERT_EQ(0, chmod(directory.c_str(), row.folderMode));
                   },
                   ""};
    run.asNobody = row.asNobody;
    const RunResult result = ::Run(run);
    if (!row.refused) {
      EXPECT_EQ(0, result.exitStatus) << Visible(result.errors);
      EXPECT_BYTES(tarsel::kCc3Result, result.files.at("MAP-CC2"));
      continue;
    }
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(tarsel::kBeforeHeader + "Runtime error 005 at 0002:000D.\r\n",
                 CollapseProgress(result.console));
    ExpectExplained(result, {"MAP-CC2: belongs to the user ", "only its owner may replace it"});
    EXPECT_FILES(tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier), result.files);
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
    ExpectExplained(result, {"MAP-CC2: the system marks the file append-only or immutable", "move the file away"});
    EXPECT_EQ(std::string::npos, result.errors.find("folder")) << "the file is marked, not its folder";
    EXPECT_FILES(tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier), result.files);
  }
}

// A folder that the user may write but not read (a drop box): the result
// is put in place, and since the folder cannot be opened to sync it, the
// run completes all the same, with one warning that says so.
TEST(ProtectedOutput, DropBoxFolderCompletesWithOneWarning) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    std::string output;
    const char* why;
  };
  const Row rows[] = {
      {TARSEL_PATH, tarsel::kTableAndMap, "table.txt\nmap.txt\nyes\n", "MAP-CC2", "Tarsel"},
      {VENNICK_PATH, {{"map.txt", vennick::Cc2Map({"0", "10"})}}, "map.txt\n0\n50\n", "MAPE-CC2",
       "Vennick"},
  };
  for (const Row& row : rows) {
    // Nobody's own folder, and a sticky one of the superuser's.
    const std::pair<mode_t, uid_t> folders[] = {{0333, 65534}, {01733, 0}};
    for (const auto& folder : folders) {
      const mode_t mode = folder.first;
      const uid_t owner = folder.second;
      SCOPED_TRACE(std::string(row.why) + ", mode " + std::to_string(mode));
      ProgramRun run{row.program, row.files, row.answers,
                     [mode, owner](const std::string& directory) {
                       ASSERT_EQ(0, chown(directory.c_str(), owner, owner));
                       ASSERT_EQ(0, chmod(directory.c_str(), mode));
                     },
                     ""};
      run.asNobody = true;
      const RunResult result = ::Run(run);
      const RunResult alone = ::Run(ProgramRun{row.program, row.files, row.answers, {}, ""});
      EXPECT_EQ(0, result.exitStatus);
      EXPECT_BYTES(alone.console, result.console);
      EXPECT_FILES(alone.files, result.files);
      EXPECT_BYTES(std::string(row.why) + ": " + row.output +
                       " is complete and in place, but its folder could not be synced: a power cut "
                       "now may bring back the earlier file\n",
                   result.errors);
    }
  }
}

// What the move into place would refuse after all the work is refused
// before any: a folder marked append-only (which would also keep the
// scratch file for ever), and a file mounted over the output's name. A
// mount needs a mount namespace of the test's own.
TEST(ProtectedOutput, AppendOnlyFolderAndMountPointAreRefusedBeforeAnyWork) {
  if (RunsUnderWine() || geteuid() != 0) GTEST_SKIP() << "needs the superuser, natively";
  const Files before = tarsel::With(tarsel::kTableAndMap, "MAP-CC2", kEarlier);
  const std::string refused = tarsel::kBeforeHeader + "Runtime error 005 at 0002:000D.\r\n";
  {
    SCOPED_TRACE("a folder marked append-only");
    bool marked = false;
    ProgramRun run{TARSEL_PATH, before, "table.txt\nmap.txt\nno\n",
                   [&marked](const std::string& directory) {
                     marked = std::system(("chattr +a " + directory + " 2>/dev/null").c_str()) == 0;
                   },
                   ""};
    run.examine = [&marked](const std::string& directory) {
      if (marked) {
        ASSERT_EQ(0, std::system(("chattr -a " + directory).c_str()));
      }
    };
    const RunResult result = ::Run(run);
    if (marked) {
      EXPECT_EQ(5, result.exitStatus);
      EXPECT_BYTES(refused, CollapseProgress(result.console));
      ExpectExplained(result, {"MAP-CC2: its folder is marked append-only or immutable"});
      EXPECT_EQ(std::string::npos, result.errors.find("read")) << result.errors;
      EXPECT_FILES(before, result.files);
    } else {
      std::cout << "the file system here takes no append-only mark: not tried\n";
    }
  }
  {
    SCOPED_TRACE("a file mounted over the output's name");
    const pid_t child = fork();
    if (child == 0) {
      // In a child, so that the namespace and the mount end with it.
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        _exit(77);
      }
      bool mounted = false;
      ProgramRun run{TARSEL_PATH, tarsel::With(before, "other", "mounted over\r"),
                     "table.txt\nmap.txt\nno\n",
                     [&mounted](const std::string& directory) {
                       mounted = mount((directory + "/other").c_str(), (directory + "/MAP-CC2").c_str(),
                                       nullptr, MS_BIND, nullptr) == 0;
                     },
                     ""};
      // The files are read with the mount still there: both names show "other".
      run.examine = [](const std::string& directory) { umount((directory + "/MAP-CC2").c_str()); };
      const RunResult result = ::Run(run);
      if (!mounted) _exit(77);
      const bool sound = result.exitStatus == 5 && CollapseProgress(result.console) == refused &&
                         result.errors.find("MAP-CC2: something is mounted over this name") !=
                             std::string::npos &&
                         result.files == tarsel::With(tarsel::With(before, "other", "mounted over\r"),
                                                      "MAP-CC2", "mounted over\r");
      if (!sound) {
        std::cerr << "status " << result.exitStatus << "\n" << Visible(result.console) << "\n"
                  << result.errors << "\n";
        for (const auto& [name, content] : result.files) std::cerr << name << ": " << Visible(content) << "\n";
      }
      _exit(sound ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
      std::cout << "no mount namespace here: not tried\n";
    } else {
      EXPECT_EQ(0, WEXITSTATUS(status)) << "the mount point was not refused before any work";
    }
  }
}

// A long path is named whole in the explanation, its every line kept:
// here a link under the output's name into a folder, five folders of 200
// characters down, that does not exist.
TEST(ProtectedOutput, LongPathsAreExplainedWhole) {
  if (RunsUnderWine()) GTEST_SKIP() << "Windows follows a link only to a file that exists";
  std::string path;
  for (int folder = 0; folder < 5; ++folder) path += std::string(200, 'a' + folder) + "/";
  path += "result";
  const RunResult result = tarsel::RunTarsel(tarsel::kTableAndMap, "table.txt\nmap.txt\nno\n",
                                             MakeSymbolicLink(path, "MAP-CC2"));
  EXPECT_EQ(2, result.exitStatus);
  const std::string end = RunsUnderWine() ? "\r\n" : "\n";
  EXPECT_NE(std::string::npos, result.errors.find(path + ", and that file's folder does not exist (failure 002)" + end))
      << result.errors;
  EXPECT_NE(std::string::npos,
            result.errors.find("Tarsel: point the link at a file in a folder that exists, or remove the link" + end))
      << result.errors;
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
