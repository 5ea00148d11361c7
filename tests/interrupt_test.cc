// Ctrl-C where users press it, the home of the interrupt tests of both
// programs: at each prompt, the output named as usual or in place of the
// input, in the middle of every pass over a map of several megabytes,
// during an opening and while the console holds up a write. SIGTERM and
// SIGHUP end a run the same way. Each interrupt ends the run with no
// failure line (Ctrl-C with exit status 255, a signal by that signal),
// shows what the program had shown by then, and leaves every input as it
// was. The Wine workflow runs these tests on the Windows programs too; the
// traced ones need strace, and Wine turns only SIGINT into a console
// event, so those and the signals other than Ctrl-C are left out there.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tarsel_fixtures.h"
#include "tests/vennick_fixtures.h"
#include "tests/program_run.h"
#include "tests/syscall_trace.h"

namespace {

const std::string kTable =
    "interrupt table\r\n&\r\nopen\t0\t0\tground\r\ngrass\t1\t2\tfield\r\nroad\t2\t2\troad\r\n#\r\n";
const std::string kCc3Map =
    "10\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\n&\n"
    "e\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\n#\n";
const std::string kCc2Map = "41\re\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t4\r"
                            "f\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t9\r";

// A signal that ends a run as Ctrl-C does, and the exit status it gives:
// Ctrl-C 255, the others the death by that signal (1000 + signal).
struct EndingSignal {
  int signal;
  int exitStatus;
  const char* name;
};

// Ctrl-C, and natively the two requests to end that users meet most.
std::vector<EndingSignal> EndingSignals() {
  std::vector<EndingSignal> signals = {{SIGINT, 255, "SIGINT"}};
  if (!RunsUnderWine()) {
    signals.push_back({SIGTERM, 1000 + SIGTERM, "SIGTERM"});
    signals.push_back({SIGHUP, 1000 + SIGHUP, "SIGHUP"});
  }
  return signals;
}

// Every other signal that would end the process and can be caught: each
// takes the same way out.
std::vector<EndingSignal> OtherEndingSignals() {
  if (RunsUnderWine()) return {};
  return {{SIGQUIT, 1000 + SIGQUIT, "SIGQUIT"},       {SIGUSR1, 1000 + SIGUSR1, "SIGUSR1"},
          {SIGUSR2, 1000 + SIGUSR2, "SIGUSR2"},       {SIGALRM, 1000 + SIGALRM, "SIGALRM"},
          {SIGVTALRM, 1000 + SIGVTALRM, "SIGVTALRM"}, {SIGPROF, 1000 + SIGPROF, "SIGPROF"},
          {SIGXCPU, 1000 + SIGXCPU, "SIGXCPU"}};
}

// The console of a complete run up to the end of the `count`-th `prompt`.
std::string UpToPrompt(const std::string& console, const std::string& prompt, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = console.find(prompt, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "<no such prompt>";
  }
  return console.substr(0, at + prompt.size());
}

TEST(InterruptAtPrompt, EndsWith255AndKeepsEveryInput) {
  struct Row {
    const char* program;
    Files files;
    std::string answers;      // given before the prompt; the console input stays open
    std::string fullAnswers;  // for the complete run the console is compared with
    std::string prompt;
    int count;                // the prompt's occurrence
    std::string waitFor;      // the console text after which Ctrl-C comes
    bool outputComplete;      // the output is in place by then
    std::string output;
    const char* why;
  };
  const Files tarselFiles = {{"table.txt", kTable}, {"map.txt", kCc3Map}};
  const Files tarselAsOutput = {{"table.txt", kTable}, {"MAP-CC2", kCc3Map}};
  const Files tableAsOutput = {{"MAP-CC2", kTable}, {"map.txt", kCc3Map}};
  const Files vennickFiles = {{"map.txt", kCc2Map}};
  const Files vennickAsOutput = {{"MAPE-CC2", kCc2Map}};
  const std::string table = "enter filename of translation table: ";
  const std::string map = "enter file name: ";
  const std::string statistics = "statistics (yes/no) ? ";
  const std::string minimum = "enter new elevation minimum: ";
  const std::string maximum = "enter new elevation maximum: ";
  const Row rows[] = {
      {TARSEL_PATH, tarselFiles, "", "table.txt\nmap.txt\nyes\n", table, 1, table, false, "MAP-CC2",
       "Tarsel at the table prompt"},
      {TARSEL_PATH, tarselFiles, "table.txt\n", "table.txt\nmap.txt\nyes\n", map, 1, map, false,
       "MAP-CC2", "Tarsel at the map prompt"},
      {TARSEL_PATH, tarselFiles, "table.txt\nmap.txt\n", "table.txt\nmap.txt\nyes\n", statistics, 1,
       statistics, true, "MAP-CC2", "Tarsel at the statistics prompt"},
      {TARSEL_PATH, tarselAsOutput, "table.txt\n", "table.txt\nMAP-CC2\nyes\n", map, 1, map, false,
       "MAP-CC2", "Tarsel at the map prompt, the map named MAP-CC2"},
      {TARSEL_PATH, tarselAsOutput, "table.txt\nMAP-CC2\n", "table.txt\nMAP-CC2\nyes\n", statistics,
       1, statistics, true, "MAP-CC2", "Tarsel at the statistics prompt, the map named MAP-CC2"},
      {TARSEL_PATH, tableAsOutput, "MAP-CC2\n", "MAP-CC2\nmap.txt\nyes\n", map, 1, map, false,
       "MAP-CC2", "Tarsel at the map prompt, the table named MAP-CC2"},
      {TARSEL_PATH, tableAsOutput, "MAP-CC2\nmap.txt\n", "MAP-CC2\nmap.txt\nyes\n", statistics, 1,
       statistics, true, "MAP-CC2", "Tarsel at the statistics prompt, the table named MAP-CC2"},
      {VENNICK_PATH, vennickFiles, "", "map.txt\n0\n10\n", map, 1, map, false, "MAPE-CC2",
       "Vennick at the file prompt"},
      {VENNICK_PATH, vennickFiles, "map.txt\n", "map.txt\n0\n10\n", minimum, 1, minimum, false,
       "MAPE-CC2", "Vennick at the minimum prompt"},
      {VENNICK_PATH, vennickFiles, "map.txt\n0\n", "map.txt\n0\n10\n", maximum, 1, maximum, false,
       "MAPE-CC2", "Vennick at the maximum prompt"},
      {VENNICK_PATH, vennickFiles, "map.txt\n10\n5\n", "map.txt\n10\n5\n0\n10\n", minimum, 2,
       maximum + minimum, false, "MAPE-CC2", "Vennick at the minimum prompt asked again"},
      {VENNICK_PATH, vennickFiles, "map.txt\n10\n5\n0\n", "map.txt\n10\n5\n0\n10\n", maximum, 2,
       maximum + minimum + maximum, false, "MAPE-CC2", "Vennick at the maximum prompt asked again"},
      {VENNICK_PATH, vennickAsOutput, "MAPE-CC2\n", "MAPE-CC2\n0\n10\n", minimum, 1, minimum, false,
       "MAPE-CC2", "Vennick at the minimum prompt, the map named MAPE-CC2"},
      {VENNICK_PATH, vennickAsOutput, "MAPE-CC2\n0\n", "MAPE-CC2\n0\n10\n", maximum, 1, maximum,
       false, "MAPE-CC2", "Vennick at the maximum prompt, the map named MAPE-CC2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult complete = ::Run(ProgramRun{row.program, row.files, row.fullAnswers, {}, ""});
    ASSERT_EQ(0, complete.exitStatus);
    for (const EndingSignal& ending : EndingSignals()) {
      SCOPED_TRACE(ending.name);
      ProgramRun run{row.program, row.files, row.answers, {}, row.waitFor};
      run.interruptSignal = ending.signal;
      const RunResult result = ::Run(run);
      EXPECT_EQ(ending.exitStatus, result.exitStatus);
      // Nothing but the warnings said before the prompt (a range asked again).
      EXPECT_EQ(complete.errors, result.errors);
      // Everything up to the prompt is shown, and nothing after it.
      EXPECT_BYTES(UpToPrompt(complete.console, row.prompt, row.count), result.console);
      Files expected = row.files;
      if (row.outputComplete) expected[row.output] = complete.files.at(row.output);
      EXPECT_FILES(expected, result.files);
    }
  }
}

// ---------------------------------------------------------------------------
// In the middle of a pass over a map of several megabytes: Ctrl-C comes
// with a read of the map file, at the first, the middle and the last read
// of every pass (at every read when MAPTEXT_EVERY_READ is set), through
// strace, so that it lands inside the pass however fast the pass runs.

std::string LargeCc2Map(size_t size = 4'500'000) {
  std::string map = "41\r";
  for (int i = 0; map.size() < size; ++i) {
    map += "element";
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i + k) % 3);
    map += "\t" + std::to_string(i % 97) + "\r";
  }
  return map;
}

std::string LargeCc3Map(size_t size = 4'500'000) {
  std::string map = "10\n2\n3\n4\n5\n6\n7\n&\n";
  for (int i = 0; map.size() < size; ++i) {
    map += "element";
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i + k) % 3);
    for (int k = 0; k < 16; ++k) map += "\t" + std::to_string((i * k) % 97);
    map += "\n";
  }
  return map + "#\n";
}

// The reads of the map in each pass: the calls from an opening of `name`
// for reading, or from a return to its first byte, to the next return or
// the closing of its descriptor.
std::vector<std::vector<size_t>> ReadsByPass(const Trace& trace, const std::string& name) {
  std::vector<std::vector<size_t>> passes;
  int descriptor = -1;
  for (size_t i = trace.programStart; i < trace.calls.size(); ++i) {
    const TracedCall& call = trace.calls[i];
    if (call.name == "openat" && call.Path() == name &&
        call.arguments.find("O_RDONLY") != std::string::npos &&
        call.arguments.find("O_PATH") == std::string::npos) {
      descriptor = call.ResultNumber();
      passes.emplace_back();
    } else if (descriptor >= 0 && call.Descriptor() == descriptor) {
      // The map is read again from its first byte through the same file.
      if (call.name == "lseek") passes.emplace_back();
      if (call.name == "read") passes.back().push_back(i);
      if (call.name == "close") descriptor = -1;
    }
  }
  return passes;
}

// What a traced run that `ending` interrupted must show: its exit status,
// no failure line, the console of the complete run as far as it came, and
// nothing lost.
void ExpectInterruptedRun(const Baseline& baseline, const TamperedRun& run,
                          const EndingSignal& ending) {
  const RunResult& result = run.result;
  EXPECT_EQ(ending.exitStatus, result.exitStatus);
  EXPECT_EQ("", result.errors);
  EXPECT_EQ(std::string::npos, result.console.find("Runtime error"));
  EXPECT_BYTES(baseline.result.console.substr(0, result.console.size()), result.console);
  ExpectNothingLost(baseline, ReplacedBefore(run.trace, run.hit, true), result);
}

TEST(InterruptDuringAPass, EndsWith255AndKeepsEveryInput) {
  REQUIRE_TRACER();
  struct Row {
    const char* program;
    Files files;
    std::string answers;
    std::string map;     // the name the map is read under
    std::string output;
    size_t passes;       // how often the map is opened
    const char* why;
  };
  const std::string cc2 = LargeCc2Map();
  const std::string cc3 = LargeCc3Map();
  const std::string earlier = "an earlier result\r";
  const Row rows[] = {
      {VENNICK_PATH, {{"map.txt", cc2}}, "map.txt\n0\n1000\n", "map.txt", "MAPE-CC2", 3,
       "Vennick, a CC2 map"},
      {VENNICK_PATH, {{"map.txt", cc2}, {"MAPE-CC2", earlier}}, "map.txt\n0\n1000\n", "map.txt",
       "MAPE-CC2", 3, "Vennick, a CC2 map and an earlier MAPE-CC2"},
      {VENNICK_PATH, {{"NEWE-CC3.txt", cc3}}, "NEWE-CC3.txt\n0\n1000\n", "NEWE-CC3.txt",
       "NEWE-CC3.txt", 3, "Vennick, a CC3 map named NEWE-CC3.txt"},
      {TARSEL_PATH, {{"table.txt", kTable}, {"map.txt", cc3}}, "table.txt\nmap.txt\nno\n",
       "map.txt", "MAP-CC2", 2, "Tarsel, a CC3 map"},
      {TARSEL_PATH, {{"table.txt", kTable}, {"map.txt", cc3}, {"MAP-CC2", earlier}},
       "table.txt\nmap.txt\nno\n", "map.txt", "MAP-CC2", 2,
       "Tarsel, a CC3 map and an earlier MAP-CC2"},
      {TARSEL_PATH, {{"table.txt", kTable}, {"MAP-CC2", cc3}}, "table.txt\nMAP-CC2\nno\n",
       "MAP-CC2", "MAP-CC2", 2, "Tarsel, a CC3 map named MAP-CC2"},
  };
  int interrupts = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    LogDirectory logs;
    const ProgramRun plain{row.program, row.files, row.answers, {}, ""};
    const Baseline baseline = RecordBaseline(plain, row.output, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    const std::vector<std::vector<size_t>> passes = ReadsByPass(baseline.trace, row.map);
    ASSERT_EQ(row.passes, passes.size());
    for (const std::vector<size_t>& reads : passes) {
      ASSERT_FALSE(reads.empty());
      const std::vector<size_t> chosen =
          std::getenv("MAPTEXT_EVERY_READ") != nullptr
              ? reads
              : std::vector<size_t>{reads.front(), reads[reads.size() / 2], reads.back()};
      const bool writingPass = &reads == &passes.back();
      std::vector<EndingSignal> signals = EndingSignals();
      if (writingPass) {
        for (const EndingSignal& other : OtherEndingSignals()) signals.push_back(other);
      }
      for (const size_t index : chosen) {
        // The signals other than Ctrl-C come with the middle read alone,
        // and those but SIGTERM and SIGHUP only while the output is written.
        for (const EndingSignal& ending : signals) {
          if (ending.signal != SIGINT && index != reads[reads.size() / 2]) continue;
          const TracedCall& call = baseline.trace.calls[index];
          SCOPED_TRACE(std::string(ending.name) + " at the " + std::to_string(call.ordinal) +
                       ". read, call " + std::to_string(index));
          const TamperedRun run = RunTampered(baseline, index, std::string("signal=") + ending.name,
                                              logs.Path("interrupted"));
          // The reads of files do not depend on the clock: each run makes them all.
          ASSERT_NE(std::string::npos, run.hit);
          EXPECT_EQ(call.Key(), run.trace.calls[run.hit].Key());
          ++interrupts;
          ExpectInterruptedRun(baseline, run, ending);
        }
      }
    }
  }
  std::cout << interrupts << " interrupts during passes\n";
}

// A hangup or termination that the caller ignores, as `nohup` does, stays
// ignored: the signal comes with the middle read of the scan and the run
// goes on to the end as without it.
TEST(InterruptIgnoredByTheCaller, RunGoesOnAsAfterNohup) {
  REQUIRE_TRACER();
  LogDirectory logs;
  ProgramRun plain{VENNICK_PATH, {{"map.txt", LargeCc2Map()}}, "map.txt\n0\n1000\n", {}, ""};
  plain.ignoredSignals = {SIGHUP, SIGTERM};
  const Baseline baseline = RecordBaseline(plain, "MAPE-CC2", logs);
  ASSERT_EQ(0, baseline.result.exitStatus);
  const std::vector<std::vector<size_t>> passes = ReadsByPass(baseline.trace, "map.txt");
  ASSERT_EQ(3u, passes.size());
  const std::vector<size_t>& scan = passes[1];
  for (const char* signal : {"SIGHUP", "SIGTERM"}) {
    SCOPED_TRACE(signal);
    const TamperedRun run = RunTampered(baseline, scan[scan.size() / 2],
                                        std::string("signal=") + signal, logs.Path("ignored"));
    ASSERT_NE(std::string::npos, run.hit);
    EXPECT_EQ(0, run.result.exitStatus);
    EXPECT_BYTES(baseline.result.console, run.result.console);
    EXPECT_FILES(baseline.result.files, run.result.files);
  }
}

// Ctrl-C is the user's own: a run started with SIGINT ignored (as a shell
// starts a job in the background) still ends on it, with 255.
TEST(InterruptIgnoredByTheCaller, CtrlCStillEndsTheRun) {
  if (RunsUnderWine()) GTEST_SKIP() << "Wine turns Ctrl-C into a console event of its own";
  ProgramRun run{VENNICK_PATH, {{"map.txt", kCc2Map}}, "map.txt\n", {}, vennick::kAskMinimum};
  run.ignoredSignals = {SIGINT};
  const RunResult result = ::Run(run);
  EXPECT_EQ(255, result.exitStatus);
  EXPECT_EQ("", result.errors);
  EXPECT_FILES((Files{{"map.txt", kCc2Map}}), result.files);
}

// The process of the program under test that works in `directory`, or 0.
pid_t ProgramIn(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "cwd", error) == directory) {
      return static_cast<pid_t>(std::stoi(name));
    }
  }
  return 0;
}

// Whether the process `pid` is stopped, as /proc tells: the state after
// the name in its stat line is T.
bool IsStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

// Waits, ten seconds at most, until the process `pid` is stopped.
bool WaitUntilStopped(pid_t pid) {
  for (int tries = 0; tries < 10000; ++tries) {
    if (IsStopped(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Two ending signals that arrive together: the first one handled decides
// the end. The program is stopped, gets SIGTERM and SIGHUP, and goes on;
// the system hands it the lower-numbered SIGHUP first, so the run ends by
// SIGHUP.
TEST(TwoEndingSignals, TheFirstHandledDecidesTheEnd) {
  if (RunsUnderWine()) GTEST_SKIP() << "Wine turns only SIGINT into a console event";
  ProgramRun run{VENNICK_PATH, {{"map.txt", kCc2Map}}, "map.txt\n", {}, ""};
  run.alongsideAfter = vennick::kAskMinimum;
  run.alongside = [](const std::string& directory, const std::function<void()>&) {
    const pid_t program = ProgramIn(std::filesystem::canonical(directory).string());
    ASSERT_NE(0, program);
    ASSERT_EQ(0, kill(program, SIGSTOP));
    // SIGSTOP takes effect on its own time: the two signals must find the
    // program stopped, or the first could be handled before the second comes.
    ASSERT_TRUE(WaitUntilStopped(program));
    ASSERT_EQ(0, kill(program, SIGTERM));
    ASSERT_EQ(0, kill(program, SIGHUP));
    ASSERT_EQ(0, kill(program, SIGCONT));
  };
  run.laterInput = "0\n";
  const RunResult result = ::Run(run);
  EXPECT_EQ(1000 + SIGHUP, result.exitStatus);
  EXPECT_EQ("", result.errors);
  EXPECT_FILES((Files{{"map.txt", kCc2Map}}), result.files);
}

// As the first process of a PID namespace (a container's entry point) the
// program cannot end by the signal it re-raises, which the system ignores
// there: it ends with 128 + the signal, as a shell reports an end by it,
// never with the 255 of Ctrl-C. unshare(1) hands on the program's status.
TEST(EndingSignal, AsTheFirstProcessOfAPidNamespaceGives128AndTheSignal) {
  if (RunsUnderWine()) GTEST_SKIP() << "Wine turns only SIGINT into a console event";
  if (std::system("unshare --pid --fork true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no PID namespace can be made here";
  }
  const std::string program = std::filesystem::canonical(VENNICK_PATH).string();
  ProgramRun run{VENNICK_PATH, {{"map.txt", kCc2Map}}, "map.txt\n", {}, ""};
  run.prefix = {"unshare", "--pid", "--fork"};
  run.alongsideAfter = vennick::kAskMinimum;
  run.alongside = [&program](const std::string& directory, const std::function<void()>&) {
    // The program itself, not unshare beside it in the same folder.
    const std::string folder = std::filesystem::canonical(directory).string();
    pid_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path() / "cwd", error) == folder &&
          std::filesystem::read_symlink(entry.path() / "exe", error) == program) {
        found = static_cast<pid_t>(std::stoi(name));
      }
    }
    ASSERT_NE(0, found);
    ASSERT_EQ(0, kill(found, SIGTERM));
  };
  const RunResult result = ::Run(run);
  EXPECT_EQ(128 + SIGTERM, result.exitStatus);
  EXPECT_EQ("", result.errors);
  EXPECT_FILES((Files{{"map.txt", kCc2Map}}), result.files);
}

// A run of one program: its files, its answers and its fixed output name.
struct Scenario {
  const char* program;
  Files files;
  std::string answers;
  std::string output;
  const char* why;
};

// An interrupt that breaks off an opening (as one that waits for a FIFO or
// a slow device would be): the opening comes back with EINTR and the
// signal is there. Every opening of a file by name is tried: the table,
// each opening of the map, the output. EINTR alone, from a signal that
// asks for no end, makes the program open the file again.
TEST(InterruptDuringAnOpening, EndsTheRunLikeAnyInterrupt) {
  REQUIRE_TRACER();
  const Scenario rows[] = {
      {TARSEL_PATH, {{"table.txt", kTable}, {"map.txt", kCc3Map}}, "table.txt\nmap.txt\nno\n",
       "MAP-CC2", "Tarsel"},
      {TARSEL_PATH, {{"table.txt", kTable}, {"MAP-CC2", kCc3Map}}, "table.txt\nMAP-CC2\nno\n",
       "MAP-CC2", "Tarsel, the map named MAP-CC2"},
      {VENNICK_PATH, {{"MAPE-CC2", kCc2Map}}, "MAPE-CC2\n0\n10\n", "MAPE-CC2",
       "Vennick, the map named MAPE-CC2"},
  };
  int openings = 0;
  for (const Scenario& row : rows) {
    SCOPED_TRACE(row.why);
    LogDirectory logs;
    const Baseline baseline =
        RecordBaseline(ProgramRun{row.program, row.files, row.answers, {}, ""}, row.output, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    for (size_t index = baseline.trace.programStart; index < baseline.trace.calls.size(); ++index) {
      const TracedCall& call = baseline.trace.calls[index];
      if (call.name != "openat" || call.ResultNumber() < 0) continue;
      ++openings;
      // What the program said before an opening is out before it: Tarsel
      // names its output before it opens the map.
      const std::string named = "resulting output will be written into file MAP-CC2\r\n";
      const size_t namedAt = baseline.result.console.find(named);
      if (call.Path() == "map.txt" && namedAt != std::string::npos) {
        EXPECT_LE(namedAt + named.size(), ConsoleBytesBefore(baseline.trace, index));
      }
      SCOPED_TRACE("the opening of " + call.Path() + ", call " + std::to_string(index));
      {
        SCOPED_TRACE("EINTR alone");
        const TamperedRun run = RunTampered(baseline, index, "error=EINTR", logs.Path("again"));
        ASSERT_NE(std::string::npos, run.hit);
        EXPECT_EQ(0, run.result.exitStatus);
        EXPECT_BYTES(baseline.result.console, run.result.console);
        EXPECT_FILES(baseline.result.files, run.result.files);
      }
      for (const EndingSignal& ending : EndingSignals()) {
        SCOPED_TRACE(ending.name);
        const TamperedRun run = RunTampered(
            baseline, index, std::string("error=EINTR:signal=") + ending.name, logs.Path("ended"));
        ASSERT_NE(std::string::npos, run.hit);
        EXPECT_EQ(call.Key(), run.trace.calls[run.hit].Key());
        ExpectInterruptedRun(baseline, run, ending);
      }
    }
  }
  EXPECT_GE(openings, 9);
}

// On a map that reads slowly (a network folder, a slow disk) the line
// counter moves during each pass, not only at its end: with every read of
// the map delayed, a counter step reaches the console between each two
// reads of a pass that counts lines.
TEST(SlowMap, TheCounterMovesBetweenTwoReads) {
  REQUIRE_TRACER();
  const Scenario rows[] = {
      {VENNICK_PATH, {{"map.txt", LargeCc2Map(300'000)}}, "map.txt\n0\n1000\n", "MAPE-CC2",
       "Vennick: the scan and the rescaling"},
      {TARSEL_PATH, {{"table.txt", kTable}, {"map.txt", LargeCc3Map(300'000)}},
       "table.txt\nmap.txt\nno\n", "MAP-CC2", "Tarsel: the conversion"},
  };
  for (const Scenario& row : rows) {
    SCOPED_TRACE(row.why);
    LogDirectory logs;
    const ProgramRun plain{row.program, row.files, row.answers, {}, ""};
    const Baseline baseline = RecordBaseline(plain, row.output, logs);
    ASSERT_EQ(0, baseline.result.exitStatus);
    const size_t firstRead = ReadsByPass(baseline.trace, "map.txt").front().front();
    const std::string slowReads =
        "read:delay_exit=150000:when=" + std::to_string(baseline.trace.calls[firstRead].ordinal) + "+";
    const RunResult result = ::Run(Traced(plain, logs.Path("slow"), slowReads));
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(CollapseProgress(baseline.result.console), CollapseProgress(result.console));
    const Trace trace = ReadTrace(logs.Path("slow"));
    const std::vector<std::vector<size_t>> passes = ReadsByPass(trace, "map.txt");
    // The first opening reads only the header line.
    ASSERT_LE(2u, passes.size());
    for (size_t pass = 1; pass < passes.size(); ++pass) {
      const std::vector<size_t>& reads = passes[pass];
      ASSERT_LE(4u, reads.size()) << "a map of several blocks";
      for (size_t k = 0; k + 1 < reads.size(); ++k) {
        bool shown = false;
        for (size_t call = reads[k] + 1; call < reads[k + 1]; ++call) {
          shown = shown || (trace.calls[call].name == "write" && trace.calls[call].Descriptor() == 1);
        }
        EXPECT_TRUE(shown) << "no console write between reads " << k + 1 << " and " << k + 2
                           << " of pass " << pass + 1;
      }
    }
  }
}

// A console that takes no more output (a pipe nobody reads, a terminal
// held with Ctrl-S) holds up the program's console writes; an interrupt
// then ends the run at once, and the way out drops the console text that
// cannot go out instead of waiting.
TEST(InterruptWhileTheConsoleHoldsUpAWrite, EndsAtOnce) {
  if (RunsUnderWine()) {
    GTEST_SKIP() << "a Windows program waits inside a console write that is held up";
  }
  const std::string map = LargeCc2Map();
  const ProgramRun plain{VENNICK_PATH, {{"MAPE-CC2", map}}, "MAPE-CC2\n0\n1000\n", {}, ""};
  const RunResult complete = ::Run(plain);
  ASSERT_EQ(0, complete.exitStatus);
  for (const EndingSignal& ending : EndingSignals()) {
    SCOPED_TRACE(ending.name);
    ProgramRun run = plain;
    run.consoleHeldUp = true;
    run.interruptSignal = ending.signal;
    run.timeLimit = std::chrono::seconds(10);
    const RunResult result = ::Run(run);
    EXPECT_EQ(ending.exitStatus, result.exitStatus);
    EXPECT_EQ("", result.errors);
    EXPECT_BYTES(complete.console.substr(0, result.console.size()), result.console);
    EXPECT_FILES(plain.files, result.files);
  }
}

// The same when the pipe is full already before a write begins, so that
// the write waits without having sent a byte: a write that the signal
// broke off is not begun again.
TEST(InterruptWhileTheConsoleHoldsUpAWrite, ThatHasSentNothingEndsAtOnce) {
  if (RunsUnderWine()) {
    GTEST_SKIP() << "a Windows program waits inside a console write that is held up";
  }
  const std::string map = LargeCc2Map();
  const ProgramRun plain{VENNICK_PATH, {{"MAPE-CC2", map}}, "MAPE-CC2\n0\n1000\n", {}, ""};
  for (const EndingSignal& ending : EndingSignals()) {
    SCOPED_TRACE(ending.name);
    ProgramRun run = plain;
    run.consoleHeldUp = true;
    run.consoleFullFromStart = true;
    run.interruptSignal = ending.signal;
    run.timeLimit = std::chrono::seconds(10);
    const RunResult result = ::Run(run);
    EXPECT_EQ(ending.exitStatus, result.exitStatus);
    EXPECT_EQ("", result.errors);
    EXPECT_BYTES("", result.console);
    EXPECT_FILES(plain.files, result.files);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Tarsel's prompts and its conversion, compared with the exact console
// texts of its end-to-end tests.

namespace tarsel {
namespace {

TEST(TarselInterrupt, AtAPrompt) {
  // Ctrl-C ends the program with 255 and no failure line; what it wrote
  // to the console is shown.
  const Files earlier = With(kTableAndMap, "MAP-CC2", "an earlier result\r");
  struct Row {
    Files files;
    std::string input;
    std::string prompt;
    std::string console;
    Files left;
    const char* why;
  };
  const Row rows[] = {
      {kTableAndMap, "", "enter filename of translation table: ", kIntroduction,
       kTableAndMap, "at the table prompt"},
      {earlier, "table.txt\n", "enter file name: ",
       kIntroduction + kTableLoaded + kMapQuestion, earlier,
       "at the map prompt; MAP-CC2 is not touched"},
      {kTableAndMap, "table.txt\nmap.txt\n", "statistics (yes/no) ? ",
       kBeforeHeader + kCc3Conversion + kClosing,
       With(kTableAndMap, "MAP-CC2", kCc3Result),
       "at the statistics prompt; MAP-CC2 is complete"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunTarsel(row.files, row.input, {}, row.prompt);
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_BYTES(row.console, result.console);
    EXPECT_FILES(row.left, result.files);
  }
}

TEST(TarselMapAsOutput, InterruptDuringTheConversionKeepsTheMap) {
  // Three million empty element lines keep the program busy long after the
  // counter has started, when the output is written aside.
  const std::string map = kCc3Prologue + "&s\r\n" + std::string(3'000'000, '\n') + "#\r\n";
  const std::string started = kBeforeHeader + kCc3Found + "&processing line ";
  for (const MapAsOutput& names : kMapAsOutput) {
    SCOPED_TRACE(names.why);
    const RunResult result = RunOnMapAsOutput(names, map, "", "processing line ");
    EXPECT_EQ(255, result.exitStatus);
    const std::string shown = CollapseProgress(result.console);
    ASSERT_EQ(started, shown.substr(0, started.size()));
    // Only the counter follows: no line end, no failure line.
    EXPECT_EQ(std::string::npos, shown.find_first_not_of(" -0123456789", started.size()))
        << Visible(shown.substr(started.size()));
    EXPECT_FILES(Before(names, map), result.files);
  }
}

TEST(TarselMapAsOutput, InterruptAtTheStatisticsPrompt) {
  // The result is in place once MAP-CC2 is closed, before the prompt.
  for (const MapAsOutput& names : kMapAsOutput) {
    SCOPED_TRACE(names.why);
    const RunResult result = RunOnMapAsOutput(names, kCc3Map, "", "statistics (yes/no) ? ");
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_BYTES(kBeforeHeader + kCc3Conversion + kClosing, result.console);
    EXPECT_FILES(AfterCompletedRun(names, kCc3Map, kCc3Result), result.files);
  }
}

}  // namespace
}  // namespace tarsel

// ---------------------------------------------------------------------------
// Vennick's prompts, compared with the exact console texts of its
// end-to-end tests.

namespace vennick {
namespace {

TEST(VennickInterrupt, AtPromptEndsWith255) {
  struct Row {
    std::string input;
    std::string interruptAfter;
    std::string console;
    const char* why;
  };
  const Row rows[] = {
      {"", "enter file name: ", kIntroduction, "at the file prompt"},
      {"map.txt\n", kAskMinimum, UpToRange(kCc2Found, 3, "0 - 10") + kAskMinimum,
       "at the minimum prompt"},
      {"map.txt\n0\n", kAskMaximum, UpToRange(kCc2Found, 3, "0 - 10") + kAskRange,
       "at the maximum prompt"},
  };
  const std::string map = Cc2Map({"0", "10"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", map}}, row.input, {}, row.interruptAfter);
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_BYTES(row.console, CollapseProgress(result.console));
    EXPECT_FILES((Files{{"map.txt", map}}), result.files);
  }
}

// Ctrl-C at the maximum prompt, the map named as the output file: the map
// stays as it was.
TEST(VennickInterrupt, InputNamedAsOutputAtTheMaximumPrompt) {
  for (const InputAsOutput& row : InputNamedAsOutputRows()) {
    SCOPED_TRACE(row.why);
    const std::string upToRange = UpToRange(row.header, 11, "0 - 10");
    const RunResult result = RunVennick(row.files, row.typed + "\n0\n", row.prepare, kAskMaximum);
    EXPECT_EQ(255, result.exitStatus);
    EXPECT_BYTES(upToRange + kAskRange, CollapseProgress(result.console));
    EXPECT_FILES(row.before, result.files);
  }
}

}  // namespace
}  // namespace vennick
