// Faults at the operating-system boundary. Each scenario runs once under
// strace to record its system calls. Then, for every call that the
// program's own code makes to open, read, write, close, sync, rename or
// look up a file, and for each of ENOSPC, EIO, EACCES and EMFILE, it runs
// again with that one call failing. Each such run must end with the
// failure line of the operation and the error, with the failure code as
// exit status, and must lose nothing: the inputs keep their content, also
// when an input is the output, and no scratch file is left. A tiny file
// system of its own shows the same for a disk that is really full.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/syscall_trace.h"

namespace {

struct Fault {
  const char* name;
  int error;  // its number on this system
  int code;   // the failure code it becomes
};

const Fault kFaults[] = {
    {"ENOSPC", ENOSPC, 101},
    {"EIO", EIO, 162},
    {"EACCES", EACCES, 5},
    {"EMFILE", EMFILE, 4},
};

// The opening that gave the descriptor `descriptor` before the call at
// `index`, or the index itself when there is none.
size_t OpeningOf(const Trace& trace, size_t index, int descriptor) {
  for (size_t i = index; i-- > trace.programStart;) {
    const TracedCall& opening = trace.calls[i];
    if (opening.name == "openat" && opening.ResultNumber() == descriptor) return i;
  }
  return index;
}

bool Has(const TracedCall& call, const char* flag) {
  return call.arguments.find(flag) != std::string::npos;
}

// Whether `call` creates the scratch file: unnamed in its folder, or, where
// the file system has no unnamed files, as a new file of its own name.
bool IsScratchCreation(const TracedCall& call) {
  return call.name == "openat" && (Has(call, "O_TMPFILE") || Has(call, "O_EXCL"));
}

// Whether the run moved its output into place before the call at `index`.
bool MovedBefore(const Trace& trace, size_t index) {
  for (size_t i = trace.programStart; i < index; ++i) {
    if (trace.calls[i].IsRename()) return true;
  }
  return false;
}

// The failure site of the failure line when the call at `index` fails, or 0
// when the failure is none of the program's concern (the identity of the
// console input, which only serves to protect it) or the call is not one
// that the tests make fail.
int SiteOf(const Trace& trace, size_t index) {
  const TracedCall& call = trace.calls[index];
  if (call.name == "openat" && Has(call, "O_PATH")) {
    // A folder on the way to the output, held while it is made.
    return 2;
  }
  if (call.name == "openat" && Has(call, "O_DIRECTORY")) {
    // A folder opened to sync it after the move; before, to look for
    // scratch files that killed runs left, which is best effort.
    return MovedBefore(trace, index) ? 6 : 0;
  }
  if (call.name == "openat") return Has(call, "O_CREAT") || Has(call, "O_TMPFILE") ? 2 : 1;
  if (call.name == "read" || call.name == "lseek") return 3;
  if (call.name == "write") return 4;
  if (call.name == "close") {
    // A folder: the one held is let go at the end, the one synced is
    // closed after the result is safe, the one listed was best effort; an
    // entry of the way to the output, held while it was looked at.
    const size_t opening = OpeningOf(trace, index, call.Descriptor());
    if (opening != index &&
        (Has(trace.calls[opening], "O_DIRECTORY") || Has(trace.calls[opening], "O_PATH"))) {
      return 0;
    }
    return 5;
  }
  if (call.name == "fsync" || call.IsRename()) return 6;
  if (call.name == "newfstatat") {
    // A name looked up on the way to the output, in a folder held.
    const size_t opening = OpeningOf(trace, index, call.Descriptor());
    if (opening != index && Has(trace.calls[opening], "O_PATH")) return 2;
    // A file just opened is looked at, as part of its opening: one for
    // reading before it is read, a scratch file for whether it is still
    // there after its lock, a folder before its entries are listed.
    const TracedCall& before = trace.calls[index - 1];
    if (before.name == "openat" && before.ResultNumber() == call.Descriptor()) {
      return SiteOf(trace, index - 1);
    }
    return 0;
  }
  return -1;
}

// Whether the call at `index` failing with `error` leaves the run complete,
// with one warning: the folder of the output, in place by then, may not be
// read, so that it cannot be synced.
bool OnlyWarns(const Trace& trace, size_t index, int error) {
  const TracedCall& call = trace.calls[index];
  return error == EACCES && call.name == "openat" && Has(call, "O_DIRECTORY") &&
         MovedBefore(trace, index);
}

std::string FailureLine(int code, int site, int error) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code, site, error);
  return line;
}

struct Scenario {
  const char* why;
  const char* program;
  Files files;
  std::string input;
  std::string output;
};

// A translation table of 400 codes and a CC3 map of 2000 element lines, so
// that the map is read and the result written in several blocks.
const std::string kTable = [] {
  std::string table = "fault table\r\n&\r\n";
  for (int i = 0; i < 400; ++i) {
    table += "name" + std::to_string(i) + "\t" + std::to_string(i) + "\t" +
             std::to_string(i % 7 == 0 ? i + 1 : i) + "\tdescription\r\n";
  }
  return table + "#\r\n";
}();

const std::string kCc3Map = [] {
  std::string map = "10\n2\n3\n4\n5\n6\n7\nfree\n&\n";
  for (int i = 0; i < 2000; ++i) {
    map += "e" + std::to_string(i);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i + k) % 400);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i * k) % 90);
    map += "\n";
  }
  return map + "#\nend\n";
}();

const std::string kCc2Map = [] {
  std::string map = "41\r";
  for (int i = 0; i < 3000; ++i) {
    map += "element" + std::to_string(i);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string(k);
    map += "\t" + std::to_string(i % 50) + "\r";
  }
  return map;
}();

const Scenario kScenarios[] = {
    {"Tarsel, map.txt into MAP-CC2", TARSEL_PATH,
     {{"table.txt", kTable}, {"map.txt", kCc3Map}}, "table.txt\nmap.txt\nyes\n", "MAP-CC2"},
    {"Tarsel, the map named MAP-CC2", TARSEL_PATH,
     {{"table.txt", kTable}, {"MAP-CC2", kCc3Map}}, "table.txt\nMAP-CC2\nyes\n", "MAP-CC2"},
    {"Tarsel, the table named MAP-CC2", TARSEL_PATH,
     {{"MAP-CC2", kTable}, {"map.txt", kCc3Map}}, "MAP-CC2\nmap.txt\nno\n", "MAP-CC2"},
    {"Vennick, map.txt into MAPE-CC2", VENNICK_PATH, {{"map.txt", kCc2Map}},
     "map.txt\n0\n100\n", "MAPE-CC2"},
    {"Vennick, the map named NEWE-CC3.txt", VENNICK_PATH, {{"NEWE-CC3.txt", kCc3Map}},
     "NEWE-CC3.txt\n-5\n5\n", "NEWE-CC3.txt"},
};

// The traced run of `scenario` as it goes without a fault.
Baseline BaselineOf(const Scenario& scenario, const LogDirectory& logs) {
  return RecordBaseline({scenario.program, scenario.files, scenario.input, {}, ""}, scenario.output, logs);
}

class EveryCallFails : public testing::TestWithParam<size_t> {};

TEST_P(EveryCallFails, EndsWithItsFailureLineAndLosesNothing) {
  REQUIRE_TRACER();
  const Scenario& scenario = kScenarios[GetParam()];
  SCOPED_TRACE(scenario.why);
  LogDirectory logs;
  const Baseline baseline = BaselineOf(scenario, logs);
  ASSERT_EQ(0, baseline.result.exitStatus) << Visible(baseline.result.console);
  ASSERT_EQ(std::string::npos, baseline.result.console.find("Runtime error"));

  int faults = 0;
  for (size_t index = baseline.trace.programStart; index < baseline.trace.calls.size(); ++index) {
    if (SiteOf(baseline.trace, index) < 0) continue;
    for (const Fault& fault : kFaults) {
      const TamperedRun run = RunTampered(baseline, index, std::string("error=") + fault.name,
                                          logs.Path("faulted"));
      const RunResult& result = run.result;
      if (run.hit != std::string::npos && OnlyWarns(run.trace, run.hit, fault.error)) {
        ++faults;
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_BYTES(baseline.result.console, result.console);
        EXPECT_FILES(baseline.result.files, result.files);
        EXPECT_NE(std::string::npos, result.errors.find("its folder could not be synced"))
            << Visible(result.errors);
        EXPECT_EQ(1, std::count(result.errors.begin(), result.errors.end(), '\n'))
            << Visible(result.errors);
        continue;
      }
      // A failure explains itself on the error stream; nothing else does.
      EXPECT_EQ(result.exitStatus == 0, result.errors.empty()) << Visible(result.errors);
      if (run.hit == std::string::npos) {
        // The run made fewer calls of that name than the baseline and none
        // failed: it went on as without the fault.
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_BYTES(baseline.result.console, result.console);
        EXPECT_FILES(baseline.result.files, result.files);
        continue;
      }
      const TracedCall& call = run.trace.calls[run.hit];
      SCOPED_TRACE(std::string(fault.name) + " at " + call.name + "(" + call.arguments + "), call " +
                   std::to_string(run.hit) + ", the " + std::to_string(call.ordinal) + ". of its name");
      const int site = SiteOf(run.trace, run.hit);
      ++faults;
      if (site == 0) {
        // Not the program's concern: the run goes on as without the fault.
        EXPECT_EQ(baseline.result.exitStatus, result.exitStatus);
        EXPECT_BYTES(baseline.result.console, result.console);
        EXPECT_FILES(baseline.result.files, result.files);
        continue;
      }
      EXPECT_EQ(fault.code, result.exitStatus);
      const std::string line = FailureLine(fault.code, site, fault.error);
      ASSERT_GE(result.console.size(), line.size()) << Visible(result.console);
      EXPECT_BYTES(line, result.console.substr(result.console.size() - line.size()));
      const std::string before = result.console.substr(0, result.console.size() - line.size());
      EXPECT_EQ(std::string::npos, before.find("Runtime error"));
      // What was shown before the failure line is what the run without the
      // fault had shown by then; a failed console write loses its piece.
      EXPECT_BYTES(baseline.result.console.substr(0, before.size()), before);
      const size_t shown = ConsoleBytesBefore(run.trace, run.hit);
      if (call.name == "write" && call.Descriptor() == 1) {
        EXPECT_EQ(shown, before.size());
      } else {
        EXPECT_LE(shown, before.size());
      }
      // The explanation shows the run's own code.
      char code[16];
      std::snprintf(code, sizeof code, "(failure %03d)", fault.code);
      EXPECT_NE(std::string::npos, result.errors.find(code)) << Visible(result.errors);
      const bool placed = ReplacedBefore(run.trace, run.hit, false);
      ExpectNothingLost(baseline, placed, result);
      // The explanation says whether the result is in place.
      EXPECT_EQ(placed, result.errors.find(scenario.output + " is complete and in place") !=
                            std::string::npos)
          << Visible(result.errors);
      if (HasFatalFailure()) return;
    }
  }
  std::cout << scenario.why << ": " << faults << " faults injected\n";
  EXPECT_GT(faults, 40);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EveryCallFails,
                         testing::Range<size_t>(0, std::size(kScenarios)));

// Ctrl-C at every call after the interrupt handler is in place: at each
// prompt's wait and read, during the passes, while the output is closed,
// synced and put in place, and during the closing messages.
class EveryCallInterrupted : public testing::TestWithParam<size_t> {};

TEST_P(EveryCallInterrupted, EndsWith255AndLosesNothing) {
  REQUIRE_TRACER();
  const Scenario& scenario = kScenarios[GetParam()];
  SCOPED_TRACE(scenario.why);
  LogDirectory logs;
  const Baseline baseline = BaselineOf(scenario, logs);
  ASSERT_EQ(0, baseline.result.exitStatus);

  int interrupts = 0;
  for (size_t index = baseline.trace.handlerInstalled + 1; index < baseline.trace.calls.size();
       ++index) {
    const TamperedRun run = RunTampered(baseline, index, "signal=SIGINT", logs.Path("interrupted"));
    const RunResult& result = run.result;
    EXPECT_EQ("", result.errors);
    if (run.hit == std::string::npos) {
      // No such call in this run: it ended as without Ctrl-C.
      EXPECT_EQ(0, result.exitStatus);
      EXPECT_FILES(baseline.result.files, result.files);
      continue;
    }
    const TracedCall& call = run.trace.calls[run.hit];
    SCOPED_TRACE("Ctrl-C at " + call.name + "(" + call.arguments + "), call " +
                 std::to_string(run.hit) + ", the " + std::to_string(call.ordinal) + ". of its name");
    ++interrupts;
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_EQ(std::string::npos, result.console.find("Runtime error"));
    EXPECT_BYTES(baseline.result.console.substr(0, result.console.size()), result.console);
    EXPECT_LE(ConsoleBytesBefore(run.trace, run.hit), result.console.size());
    // The call itself is made: a signal does not stop a rename.
    ExpectNothingLost(baseline, ReplacedBefore(run.trace, run.hit, true), result);
    if (HasFatalFailure()) return;
  }
  std::cout << scenario.why << ": " << interrupts << " interrupts\n";
  EXPECT_GT(interrupts, 20);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EveryCallInterrupted,
                         testing::Range<size_t>(0, std::size(kScenarios)));

// An output written aside is on the disk before it takes the place of its
// input: its scratch file is synced after the last write to it and before
// the rename, so that a power loss right after the rename cannot leave an
// empty or partial file where the input was; and the folder is synced
// after the rename, so that a power loss cannot bring the input back
// after the run said "job done".
TEST(OutputWrittenAside, IsSyncedBeforeItReplacesTheInputAndTheFolderAfter) {
  REQUIRE_TRACER();
  int checked = 0;
  for (const Scenario& scenario : kScenarios) {
    if (scenario.files.count(scenario.output) == 0) continue;
    SCOPED_TRACE(scenario.why);
    ++checked;
    LogDirectory logs;
    const Baseline baseline = BaselineOf(scenario, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    const std::vector<TracedCall>& calls = baseline.trace.calls;
    size_t index = baseline.trace.programStart;
    while (index < calls.size() && !IsScratchCreation(calls[index])) ++index;
    ASSERT_LT(index, calls.size()) << "no scratch file was created";
    const int descriptor = calls[index].ResultNumber();
    size_t lastWrite = 0;
    size_t synced = 0;
    for (++index; index < calls.size() && !calls[index].IsRename(); ++index) {
      if (calls[index].Descriptor() != descriptor) continue;
      if (calls[index].name == "write") lastWrite = index;
      if (calls[index].name == "fsync" && calls[index].result == "0") synced = index;
      ASSERT_NE("close", calls[index].name) << "the scratch file was closed before its rename";
    }
    ASSERT_LT(index, calls.size()) << "the scratch file was not renamed";
    // From its scratch name beside the output to the output's name.
    const std::string folder = std::to_string(calls[index].Descriptor());
    const std::string scratch = calls[index].Path();
    EXPECT_TRUE(scratch.starts_with(scenario.output + ".") && scratch.ends_with(".part")) << scratch;
    EXPECT_EQ(folder + ", \"" + scratch + "\", " + folder + ", \"" + scenario.output + "\"",
              calls[index].arguments);
    EXPECT_NE(0u, lastWrite) << "nothing was written to the scratch file";
    EXPECT_GT(synced, lastWrite) << "the scratch file was not synced after its last write";
    // Then the folder: opened, synced, and only then the scratch file closed.
    size_t opened = index;
    while (opened < calls.size() && !(calls[opened].name == "openat" && calls[opened].Path() == "." &&
                                      calls[opened].Descriptor() == calls[index].Descriptor() &&
                                      Has(calls[opened], "O_DIRECTORY"))) {
      ++opened;
    }
    ASSERT_LT(opened, calls.size()) << "the folder was not opened after the rename";
    size_t folderSynced = opened;
    while (folderSynced < calls.size() &&
           !(calls[folderSynced].name == "fsync" &&
             calls[folderSynced].Descriptor() == calls[opened].ResultNumber())) {
      ++folderSynced;
    }
    ASSERT_LT(folderSynced, calls.size()) << "the folder was not synced after the rename";
    EXPECT_EQ("0", calls[folderSynced].result);
    size_t closed = folderSynced;
    while (closed < calls.size() &&
           !(calls[closed].name == "close" && calls[closed].Descriptor() == descriptor)) {
      ++closed;
    }
    EXPECT_LT(closed, calls.size()) << "the scratch file was not closed after the folder's sync";
  }
  EXPECT_EQ(3, checked);
}

// The sync of the output's folder after the move: a file system that
// cannot sync a folder (EINVAL) leaves the run complete, with one warning;
// a failed sync (EIO) ends it with its failure line, and the explanation
// says that the result is in place but not yet safe on the disk.
TEST(FolderSync, CannotSyncWarnsAndAFailedSyncSaysTheResultIsNotYetSafe) {
  REQUIRE_TRACER();
  const Scenario& scenario = kScenarios[0];
  LogDirectory logs;
  const Baseline baseline = BaselineOf(scenario, logs);
  ASSERT_EQ(0, baseline.result.exitStatus);
  const std::vector<TracedCall>& calls = baseline.trace.calls;
  // The folder opened after the move, and its sync.
  size_t sync = 0;
  int folder = -1;
  for (size_t i = baseline.trace.programStart; i < calls.size() && sync == 0; ++i) {
    if (calls[i].name == "openat" && Has(calls[i], "O_DIRECTORY") && MovedBefore(baseline.trace, i)) {
      folder = calls[i].ResultNumber();
    }
    if (calls[i].name == "fsync" && folder >= 0 && calls[i].Descriptor() == folder) sync = i;
  }
  ASSERT_NE(0u, sync) << "the folder was not synced after the move";
  {
    SCOPED_TRACE("EINVAL");
    const TamperedRun run = RunTampered(baseline, sync, "error=EINVAL", logs.Path("einval"));
    ASSERT_NE(std::string::npos, run.hit);
    EXPECT_EQ(0, run.result.exitStatus);
    EXPECT_BYTES(baseline.result.console, run.result.console);
    EXPECT_FILES(baseline.result.files, run.result.files);
    EXPECT_BYTES("Tarsel: MAP-CC2 is complete and in place, but its folder could not be synced: a power "
                 "cut now may bring back the earlier file\n",
                 run.result.errors);
  }
  {
    SCOPED_TRACE("EIO");
    const TamperedRun run = RunTampered(baseline, sync, "error=EIO", logs.Path("eio"));
    ASSERT_NE(std::string::npos, run.hit);
    EXPECT_EQ(162, run.result.exitStatus);
    EXPECT_FILES(baseline.result.files, run.result.files);
    ExpectExplained(run.result, {"MAP-CC2 is complete and in place, but not yet safe on the disk"});
  }
  {
    // Ctrl-C while the folder is synced: the console shows every line
    // collected by then, all of the dialogue up to its closing lines at
    // least, and nothing that the run without Ctrl-C does not show.
    SCOPED_TRACE("Ctrl-C");
    const TamperedRun run = RunTampered(baseline, sync, "signal=SIGINT", logs.Path("interrupt"));
    ASSERT_NE(std::string::npos, run.hit);
    EXPECT_EQ(255, run.result.exitStatus);
    const std::string& console = baseline.result.console;
    EXPECT_BYTES(console.substr(0, run.result.console.size()), run.result.console);
    EXPECT_GE(run.result.console.size(), console.find("job done")) << "console lines lost";
  }
}

// Where the file system has no unnamed files (O_TMPFILE refused), or
// cannot give one a name (linkat refused), the scratch file is made under
// its name with mode 0600 and given the result's mode at once: the run
// completes as without, its result has the mode it always has, and the
// scratch file is never open to others.
TEST(ScratchFile, WithoutUnnamedFilesItIsMadePrivateUnderItsName) {
  REQUIRE_TRACER();
  for (const size_t which : {size_t{0}, size_t{1}}) {
    const Scenario& scenario = kScenarios[which];
    SCOPED_TRACE(scenario.why);
    LogDirectory logs;
    const Baseline baseline = BaselineOf(scenario, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    const std::vector<TracedCall>& calls = baseline.trace.calls;
    size_t unnamed = calls.size();
    size_t naming = calls.size();
    for (size_t i = baseline.trace.programStart; i < calls.size(); ++i) {
      if (unnamed == calls.size() && calls[i].name == "openat" && Has(calls[i], "O_TMPFILE")) unnamed = i;
      if (naming == calls.size() && calls[i].name == "linkat") naming = i;
    }
    ASSERT_LT(unnamed, calls.size()) << "the scratch file was not made unnamed";
    ASSERT_LT(naming, calls.size()) << "the scratch file was not named";
    // The result's mode, as a new file gets it here.
    const mode_t mask = umask(0);
    umask(mask);
    Baseline watched = baseline;
    mode_t mode = 0;
    watched.run.examine = [&](const std::string& directory) {
      struct stat status {};
      if (stat((directory + "/" + scenario.output).c_str(), &status) == 0) mode = status.st_mode & 07777;
    };
    for (const auto& [index, how] : {std::pair{unnamed, "error=EOPNOTSUPP"}, std::pair{naming, "error=EPERM"}}) {
      SCOPED_TRACE(how);
      const TamperedRun run = RunTampered(watched, index, how, logs.Path("fallback"));
      EXPECT_EQ(0666 & ~mask, mode);
      ASSERT_NE(std::string::npos, run.hit);
      EXPECT_EQ(0, run.result.exitStatus) << Visible(run.result.errors);
      EXPECT_BYTES(baseline.result.console, run.result.console);
      EXPECT_FILES(baseline.result.files, run.result.files);
      bool private_ = false;
      for (const TracedCall& call : run.trace.calls) {
        private_ = private_ || (call.name == "openat" && Has(call, "O_EXCL") && Has(call, "0600"));
      }
      EXPECT_TRUE(private_) << "the scratch file was not made with mode 0600";
    }
  }
}

// A write of the output that makes no progress (the system reports 0
// bytes written) is not made again for ever: the run ends with 101 at the
// write, with no error number, and loses nothing.
TEST(WriteWithoutProgress, FailsWith101) {
  REQUIRE_TRACER();
  const Scenario& scenario = kScenarios[0];
  LogDirectory logs;
  const Baseline baseline = BaselineOf(scenario, logs);
  ASSERT_EQ(0, baseline.result.exitStatus);
  const std::vector<TracedCall>& calls = baseline.trace.calls;
  int scratch = -1;
  size_t write = 0;
  for (size_t i = baseline.trace.programStart; i < calls.size() && write == 0; ++i) {
    if (IsScratchCreation(calls[i])) scratch = calls[i].ResultNumber();
    if (calls[i].name == "write" && scratch >= 0 && calls[i].Descriptor() == scratch) write = i;
  }
  ASSERT_NE(0u, write) << "the output was not written";
  const TamperedRun run = RunTampered(baseline, write, "retval=0", logs.Path("nothing"));
  ASSERT_NE(std::string::npos, run.hit);
  EXPECT_EQ(101, run.result.exitStatus);
  const std::string line = "Runtime error 101 at 0004:0000.\r\n";
  ASSERT_GE(run.result.console.size(), line.size());
  EXPECT_BYTES(line, run.result.console.substr(run.result.console.size() - line.size()));
  ExpectNothingLost(baseline, false, run.result);
}

// Each input is opened once and read again from its first byte through the
// same open file, so that a name renamed or replaced during the run
// changes nothing that the run reads.
TEST(EachInput, IsOpenedOnce) {
  REQUIRE_TRACER();
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.why);
    LogDirectory logs;
    const Baseline baseline = BaselineOf(scenario, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    std::map<std::string, int> openings;
    int rewinds = 0;
    for (size_t i = baseline.trace.programStart; i < baseline.trace.calls.size(); ++i) {
      const TracedCall& call = baseline.trace.calls[i];
      // The walk to an output holds each entry of its way as itself, which
      // opens no file.
      if (call.name == "openat" && scenario.files.count(call.Path()) > 0 &&
          !Has(call, "O_CREAT") && !Has(call, "O_PATH")) {
        ++openings[call.Path()];
      }
      if (call.name == "lseek") ++rewinds;
    }
    for (const auto& [name, content] : scenario.files) EXPECT_EQ(1, openings[name]) << name;
    // Tarsel: the table after its line-end test, the map after its header
    // test; Vennick: the map after its header test and after the scan.
    EXPECT_EQ(2, rewinds);
  }
}

// ---------------------------------------------------------------------------
// A disk that is really full: a file system of 64 KiB in a mount namespace
// of the test's own. The map fits on it, but not its converted copy.

class FullDisk : public testing::Test {
 protected:
  void SetUp() override {
    if (RunsUnderWine()) GTEST_SKIP() << "the Windows programs see no mount of their own";
    if (!namespaceReady_) {
      // Mounts made from now on stay within this test process.
      if (unshare(CLONE_NEWNS) != 0 ||
          mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "no mount namespace: " << std::strerror(errno);
        GTEST_SKIP() << "no mount namespace: " << std::strerror(errno);
      }
      namespaceReady_ = true;
    }
  }

  // A run in a directory that is a tiny file system holding `files`.
  RunResult RunOnSmallDisk(const char* program, const Files& files, const std::string& input) {
    ProgramRun run{program, {}, input, {}, ""};
    run.prepare = [&files](const std::string& directory) {
      ASSERT_EQ(0, mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64k"))
          << std::strerror(errno);
      for (const auto& [name, content] : files) WriteWhole(directory + "/" + name, content);
    };
    run.examine = [](const std::string& directory) { umount(directory.c_str()); };
    return ::Run(run);
  }

  static bool namespaceReady_;
};

bool FullDisk::namespaceReady_ = false;

// A CC2 map of 40 KiB: its copy does not fit beside it.
const std::string kLargeCc2Map = [] {
  std::string map = "41\rsecond\rthird\rfourth\r&\r";
  while (map.size() < 40 * 1024) {
    map += "element";
    for (int k = 0; k < 16; ++k) map += "\t0";
    map += "\t7\r";
  }
  return map + "#\r";
}();

TEST_F(FullDisk, FailsWith101AndKeepsTheInput) {
  struct Row {
    const char* program;
    Files files;
    std::string input;
    const char* why;
  };
  const std::string table = "t\r\n&\r\nn\t0\t0\td\r\n#\r\n";
  const std::string earlier = "an earlier result\r";
  const Row rows[] = {
      {VENNICK_PATH, {{"map.txt", kLargeCc2Map}}, "map.txt\n0\n10\n",
       "Vennick writing MAPE-CC2 beside the map"},
      {VENNICK_PATH, {{"map.txt", kLargeCc2Map}, {"MAPE-CC2", earlier}}, "map.txt\n0\n10\n",
       "Vennick over an earlier MAPE-CC2"},
      {VENNICK_PATH, {{"MAPE-CC2", kLargeCc2Map}}, "MAPE-CC2\n0\n10\n",
       "Vennick with the map named MAPE-CC2"},
      {TARSEL_PATH, {{"table.txt", table}, {"map.txt", kLargeCc2Map}}, "table.txt\nmap.txt\nno\n",
       "Tarsel writing MAP-CC2 beside the map"},
      {TARSEL_PATH, {{"table.txt", table}, {"map.txt", kLargeCc2Map}, {"MAP-CC2", earlier}},
       "table.txt\nmap.txt\nno\n", "Tarsel over an earlier MAP-CC2"},
      {TARSEL_PATH, {{"table.txt", table}, {"MAP-CC2", kLargeCc2Map}}, "table.txt\nMAP-CC2\nno\n",
       "Tarsel with the map named MAP-CC2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunOnSmallDisk(row.program, row.files, row.input);
    EXPECT_EQ(101, result.exitStatus);
    const std::string line = "Runtime error 101 at 0004:001C.\r\n";
    ASSERT_GE(result.console.size(), line.size());
    EXPECT_BYTES(line, result.console.substr(result.console.size() - line.size()));
    // Every file is as it was, an earlier output whole, no new output is
    // left half written, and the scratch copy is gone.
    EXPECT_FILES(row.files, result.files);
  }
}

// The translation table is read and closed before MAP-CC2 is created; a
// table under that name survives every ending but a completed run.
TEST(TableNamedAsOutput, KeptUnlessTheRunCompletes) {
  struct Row {
    Files files;
    Prepare prepare;
    std::string answers;
    int exitStatus;
    bool completes;
    const char* why;
  };
  const std::string table = "t\r\n&\r\nn\t0\t5\td\r\n#\r\n";
  const std::string map = "10\n2\n3\n4\n5\n6\n7\n&\ne\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t3\n#\n";
  const Row rows[] = {
      {{{"MAP-CC2", table}, {"map.txt", "11 no map\r\n"}}, {}, "MAP-CC2\nmap.txt\nno\n", 1, false,
       "a map without a header signature"},
      {{{"MAP-CC2", table}, {"map.txt", "10\n2\n3\n4\n5\n6\n7\nfree\n"}}, {},
       "MAP-CC2\nmap.txt\nno\n", 1, false, "a map without a section-start line"},
      {{{"MAP-CC2", table}}, {}, "MAP-CC2\nmap.txt\nno\n", 2, false, "a missing map"},
      {{{"MAP-CC2", table}}, MakeDirectory("maps"), "MAP-CC2\nmaps\nno\n", 5, false,
       "a directory named as the map"},
      {{{"MAP-CC2", table}, {"map.txt", map}}, {}, "MAP-CC2\nmap.txt\nno\n", 0, true,
       "a completed run"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = ::Run(ProgramRun{TARSEL_PATH, row.files, row.answers, row.prepare, ""});
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    Files expected = row.files;
    if (row.prepare) expected["maps"] = "<directory>";
    if (row.completes) {
      expected["MAP-CC2"] = "41\r3\r4\r7\r&\re";
      for (int k = 0; k < 16; ++k) expected["MAP-CC2"] += "\t5";
      expected["MAP-CC2"] += "\t3\r#\r";
    }
    EXPECT_FILES(expected, result.files);
  }
}

// A replaced output keeps the permission bits of the file it replaces,
// whatever the umask, and its owner where the run may give it away (as
// the superuser).
TEST(ReplacedOutput, KeepsTheModeAndOwnerOfTheFileItReplaces) {
  struct Row {
    mode_t umask;
    mode_t inputMode;
  };
  // 02664: a file of a team folder keeps its set-group-ID bit too.
  const Row rows[] = {{022, 0600}, {077, 0644}, {002, 0400}, {027, 0666}, {022, 0640}, {022, 02664}};
  const bool superuser = geteuid() == 0;
  // Code 0 becomes 5, so that the result differs from the map.
  const std::string table = "t\r\n&\r\nn\t0\t5\td\r\n#\r\n";
  for (const Row& row : rows) {
    // Only the superuser may replace a read-only file.
    if (row.inputMode == 0400 && !superuser) continue;
    SCOPED_TRACE("umask " + std::to_string(row.umask) + ", input mode " + std::to_string(row.inputMode));
    for (const bool tarsel : {true, false}) {
      for (const bool isInput : {true, false}) {
        SCOPED_TRACE(isInput ? "the map is the output" : "the output is an earlier result");
        const std::string output = tarsel ? "MAP-CC2" : "MAPE-CC2";
        const std::string map = isInput ? output : "map.txt";
        ProgramRun run{tarsel ? TARSEL_PATH : VENNICK_PATH,
                       {{map, kLargeCc2Map}, {output, kLargeCc2Map}, {"table.txt", table}},
                       tarsel ? "table.txt\n" + map + "\nno\n" : map + "\n0\n10\n",
                       {},
                       ""};
        mode_t saved = 0;
        run.prepare = [&](const std::string& directory) {
          const std::string path = directory + "/" + output;
          ASSERT_EQ(0, chmod(path.c_str(), row.inputMode));
          if (superuser) {
            ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
          }
          saved = umask(row.umask);
        };
        struct stat status {};
        run.examine = [&](const std::string& directory) {
          umask(saved);
          ASSERT_EQ(0, stat((directory + "/" + output).c_str(), &status));
        };
        const RunResult result = ::Run(run);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_TRUE(kLargeCc2Map != result.files.at(output)) << output << " was not replaced";
        EXPECT_EQ(row.inputMode, status.st_mode & 07777) << output;
        if (superuser) {
          EXPECT_EQ(65534u, status.st_uid) << output;
          EXPECT_EQ(65534u, status.st_gid) << output;
        }
      }
    }
  }
}

// A new output gets the mode of a new file: 0666 less the umask.
TEST(NewOutput, HasTheModeOfANewFile) {
  for (const mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    ProgramRun run{TARSEL_PATH, {{"table.txt", "t\r\n&\r\nn\t0\t5\td\r\n#\r\n"}, {"map.txt", kLargeCc2Map}},
                   "table.txt\nmap.txt\nno\n", {}, ""};
    mode_t saved = 0;
    run.prepare = [&](const std::string&) { saved = umask(mask); };
    struct stat status {};
    run.examine = [&](const std::string& directory) {
      umask(saved);
      ASSERT_EQ(0, stat((directory + "/MAP-CC2").c_str(), &status));
    };
    const RunResult result = ::Run(run);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(0666 & ~mask, status.st_mode & 07777);
  }
}

}  // namespace
