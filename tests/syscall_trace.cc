// Reading strace's record of a run.
#include "tests/syscall_trace.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// The position of the parenthesis that closes the one at `open`, skipping
// quoted strings with their escapes; npos when there is none.
size_t ClosingParenthesis(const std::string& line, size_t open) {
  // Depth goes up at each opening bracket of three kinds and down at each closing one, without
  // checking that the kinds match. In `(3, {st_size=5}, 0) = 0` it runs 1, 2, 1, 0, and the last
  // parenthesis is the answer.
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\') {
        // Steps over the escaped character, so that `\"` inside a string does not end it.
        ++i;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) return i;
    }
  }
  return std::string::npos;
}

}  // namespace

// atoi stops at the first character that is no digit, so `1, "abc", 3` gives 1, while `AT_FDCWD,
// "map.txt"` starts with a letter and gives -1.
int TracedCall::Descriptor() const {
  if (arguments.empty() || !std::isdigit(static_cast<unsigned char>(arguments[0]))) return -1;
  return std::atoi(arguments.c_str());
}

std::string TracedCall::Path() const {
  const size_t open = arguments.find('"');
  if (open == std::string::npos) return "";
  const size_t close = arguments.find('"', open + 1);
  return arguments.substr(open + 1, close - open - 1);
}

bool TracedCall::IsRename() const {
  return name == "rename" || name == "renameat" || name == "renameat2";
}

// A failed call such as `-1 ENOSPC (...)` starts with a minus sign, not a digit, so it gives -1
// like an empty result does.
int TracedCall::ResultNumber() const {
  if (result.empty() || !std::isdigit(static_cast<unsigned char>(result[0]))) return -1;
  return std::atoi(result.c_str());
}

// RunTampered compares keys across two runs, so the result stays out of the key: tampering changes
// it.
std::string TracedCall::Key() const {
  std::string key = name + " ";
  if (name == "openat" || IsRename()) {
    // Cuts the creation mode off and drops every digit, so `"out.123"` and `"out.456"` give the
    // same key. Without `, 0666` find returns npos and the whole argument text is used.
    for (const char c : arguments.substr(0, arguments.find(", 0666"))) {
      if (!std::isdigit(static_cast<unsigned char>(c))) key += c;
    }
  } else if (name == "newfstatat") {
    key += std::to_string(Descriptor()) + " " + Path();
  } else if (name == "write") {
    // The descriptor and the number of bytes.
    key += std::to_string(Descriptor()) + " " + arguments.substr(arguments.rfind(", ") + 2);
  } else {
    key += std::to_string(Descriptor());
  }
  return key;
}

bool CanTrace() {
  if (RunsUnderWine()) return false;
  // The probe starts processes, so it runs once and its answer is kept. The Wine test stands
  // before it, so under Wine nothing is forked.
  static const bool works = TracerWorks();
  return works;
}

bool TracerWorks() {
  const pid_t child = fork();
  if (child == 0) {
    execlp("strace", "strace", "-qq", "-o", "/dev/null", "true", static_cast<char*>(nullptr));
    // Reached only when strace could not be started. _exit ends the child without running the exit
    // handlers or flushing the stdio buffers it shares by copy with the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // strace ends with the status of the program it traced, so 0 means that both strace and `true`
  // ran.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// With -f strace also follows child processes, and it starts each log line with a process number,
// which ReadTrace skips.
ProgramRun Traced(ProgramRun run, const std::string& log, const std::string& tamper) {
  std::vector<std::string> prefix = {"strace", "-f", "-qq", "-o", log,
                                     "-e", std::string("trace=") + kTracedCalls};
  if (!tamper.empty()) {
    prefix.push_back("-e");
    prefix.push_back("inject=" + tamper);
  }
  // A prefix the run already had goes after strace's options, so strace starts that command and
  // traces it too.
  prefix.insert(prefix.end(), run.prefix.begin(), run.prefix.end());
  run.prefix = prefix;
  return run;
}

Trace ReadTrace(const std::string& log) {
  Trace trace;
  std::istringstream lines(ReadWhole(log));
  std::map<std::string, int> ordinals;
  bool started = false;
  bool handler = false;
  for (std::string line; std::getline(lines, line);) {
    // "PID  name(arguments) = result", or a note on a signal or an exit.
    size_t at = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    while (at < line.size() && line[at] == ' ') ++at;
    // A signal that the tracer brings marks the call it came with.
    if (line.compare(at, 7, "--- SIG") == 0 && line.find("SI_KERNEL") != std::string::npos &&
        !trace.calls.empty()) {
      // The signal line follows its call in the log, so the call is already the last one stored.
      trace.calls.back().injected = true;
      continue;
    }
    const size_t open = line.find('(', at);
    if (open == std::string::npos || line.compare(at, 3, "---") == 0 ||
        line.compare(at, 3, "+++") == 0) {
      continue;
    }
    const size_t close = ClosingParenthesis(line, open);
    // A skipped line would shift the ordinals of all later calls of that name, so an unreadable
    // one ends the reading.
    if (close == std::string::npos) throw std::runtime_error("unreadable trace line: " + line);
    TracedCall call;
    call.name = line.substr(at, open - at);
    call.arguments = line.substr(open + 1, close - open - 1);
    // Searching from the closing parenthesis keeps a `= ` inside the arguments from being taken
    // for the result.
    const size_t equals = line.find("= ", close);
    call.result = equals == std::string::npos ? "" : line.substr(equals + 2);
    call.injected = call.result.find("(INJECTED)") != std::string::npos;
    // A coverage build writes the program's profile as it ends: none of
    // the program's own calls come after it.
    if (call.name == "openat" && call.Path().ends_with(".profraw")) break;
    // Calls before the program's start count too, because strace's `when=` counts from the
    // beginning of the process.
    call.ordinal = ++ordinals[call.name];
    // The program's own code begins by making the pipe that its interrupt
    // handler writes to; all before it is the loader's and the runtime's.
    if (!started && call.name == "pipe2") {
      started = true;
      // The call is stored further down, so the present size is the index it will get.
      trace.programStart = trace.calls.size();
    }
    // Only the first SIGINT action after the pipe counts; any set earlier belongs to the startup.
    if (started && !handler && call.name == "rt_sigaction" &&
        call.arguments.rfind("SIGINT", 0) == 0) {
      handler = true;
      trace.handlerInstalled = trace.calls.size();
    }
    trace.calls.push_back(call);
  }
  if (!started || !handler) throw std::runtime_error("the trace in " + log + " shows no program start");
  return trace;
}

LogDirectory::LogDirectory() {
  char pattern[] = "/tmp/maptext-trace-XXXXXX";
  // mkdtemp writes the final name over the X's, which is why the pattern is a writable array.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

LogDirectory::~LogDirectory() {
  // It holds plain files only.
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
    }
    closedir(dir);
  }
  // rmdir removes only an empty directory, so the entries have to go first.
  rmdir(path_.c_str());
}

Baseline RecordBaseline(const ProgramRun& run, const std::string& output,
                        const LogDirectory& logs) {
  Baseline baseline;
  // The run is kept without the tracer's prefix, since RunTampered passes it through Traced again.
  baseline.run = run;
  baseline.output = output;
  const std::string log = logs.Path("baseline");
  baseline.result = Run(Traced(run, log));
  baseline.trace = ReadTrace(log);
  return baseline;
}

size_t ConsoleBytesBefore(const Trace& trace, size_t index) {
  size_t bytes = 0;
  for (size_t i = trace.programStart; i < index && i < trace.calls.size(); ++i) {
    const TracedCall& call = trace.calls[i];
    // Counts what was really written, not what was asked for: results of 20, -1 and 5 add up to
    // 25.
    if (call.name == "write" && call.Descriptor() == 1 && call.ResultNumber() > 0) {
      bytes += static_cast<size_t>(call.ResultNumber());
    }
  }
  return bytes;
}

TamperedRun RunTampered(const Baseline& baseline, size_t index, const std::string& how,
                        const std::string& log) {
  const TracedCall& planned = baseline.trace.calls[index];
  // For the seventh write and `error=ENOSPC` this gives `write:error=ENOSPC:when=7`. The index
  // must lie within the baseline's calls.
  const std::string tamper = planned.name + ":" + how + ":when=" + std::to_string(planned.ordinal);
  TamperedRun run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run.result = Run(Traced(baseline.run, log, tamper));
    run.trace = ReadTrace(log);
    run.hit = std::string::npos;
    for (size_t i = 0; i < run.trace.calls.size(); ++i) {
      // With several marked calls the last one wins; with none, hit stays npos and the run is
      // tried again.
      if (run.trace.calls[i].injected) run.hit = i;
    }
    if (run.hit != std::string::npos && run.trace.calls[run.hit].Key() == planned.Key()) break;
  }
  return run;
}

bool ReplacedBefore(const Trace& trace, size_t hit, bool callDone) {
  // The call at `hit` itself is looked at only when `callDone`. A hit of npos covers the whole
  // trace.
  for (size_t i = trace.programStart; i < trace.calls.size() && (i < hit || (callDone && i == hit));
       ++i) {
    // A rename that worked returns 0; a failed one shows -1 and replaced nothing.
    if (trace.calls[i].IsRename() && trace.calls[i].result.rfind("0", 0) == 0) return true;
  }
  return false;
}

void ExpectNothingLost(const Baseline& baseline, bool replacedBefore, const RunResult& result) {
  const auto complete = baseline.result.files.find(baseline.output);
  for (const auto& [name, content] : result.files) {
    // A file is allowed if the scenario began with it or it is the output; any other name is a
    // leftover.
    if (baseline.run.files.count(name) == 0 && name != baseline.output) {
      ADD_FAILURE() << "left behind: " << Visible(name);
    }
  }
  for (const auto& [name, before] : baseline.run.files) {
    const auto after = result.files.find(name);
    if (after == result.files.end()) {
      ADD_FAILURE() << name << " is gone";
    } else if (name == baseline.output && replacedBefore) {
      // Once replaced, the output must equal the baseline's finished result; until then the branch
      // below demands its old content.
      EXPECT_BYTES(complete->second, after->second);
    } else {
      EXPECT_BYTES(before, after->second);
    }
  }
  if (baseline.run.files.count(baseline.output) == 0) {
    const auto after = result.files.find(baseline.output);
    if (after != result.files.end()) {
      // Stops here if the baseline made no output, as `complete` would then be the end iterator
      // and must not be dereferenced.
      ASSERT_NE(baseline.result.files.end(), complete);
      EXPECT_TRUE(replacedBefore) << baseline.output << " is there before it was put in place";
      EXPECT_BYTES(complete->second, after->second);
    }
  }
}
