// Runs a built program in a temporary directory with scripted console
// input.
#include "tests/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

Files ListDirectory(const std::string& directory) {
  Files files;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) throw std::runtime_error("cannot list " + directory);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "/" + name;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) continue;
    if (S_ISLNK(status.st_mode)) {
      char target[4096];
      const ssize_t length = readlink(path.c_str(), target, sizeof target);
      files[name] = "-> " + std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
    } else if (S_ISDIR(status.st_mode)) {
      files[name] = "<directory>";
    } else if (S_ISFIFO(status.st_mode)) {
      files[name] = "<fifo>";  // reading it would wait for a writer
    } else if (S_ISSOCK(status.st_mode)) {
      files[name] = "<socket>";
    } else {
      files[name] = ReadWhole(path);
    }
  }
  closedir(dir);
  return files;
}

void RemoveTree(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") RemoveTree(path + "/" + name);
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Writes all of `data` to `fd`, ignoring a reader that has gone.
void Feed(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = write(fd, data.data() + done, data.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

size_t FileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
}

// The first `limit` bytes of the file at `path`, or all of it.
std::string ReadStart(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string content(std::min(FileSize(path), limit), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  return content;
}

// Appends what the pipe `fd` holds now to `into`, up to `limit` bytes in
// all.
void Drain(int fd, std::string& into, size_t limit) {
  char block[65536];
  while (into.size() < limit) {
    const ssize_t got = read(fd, block, std::min(sizeof block, limit - into.size()));
    if (got <= 0) return;
    into.append(block, static_cast<size_t>(got));
  }
}

// In the child: files up to kFileSizeCap, unless the limit is lower already.
void CapFileSize() {
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
  if (limit.rlim_cur > kFileSizeCap) {
    limit.rlim_cur = kFileSizeCap;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
  }
}

// Whether the pipe read through `fd` is (nearly) full, so that a writer
// waits.
bool PipeFull(int fd) {
  int held = 0;
  return ioctl(fd, FIONREAD, &held) == 0 && held >= fcntl(fd, F_GETPIPE_SZ) - 4096;
}

// Fills the pipe whose writing end is `fd` to the last byte; gives how
// many bytes that took.
size_t FillPipe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'f');
  size_t filled = 0;
  for (;;) {
    const ssize_t written = write(fd, block.data(), block.size());
    if (written <= 0) break;
    filled += static_cast<size_t>(written);
  }
  // Smaller writes, until not a single byte more goes in.
  while (write(fd, "f", 1) == 1) ++filled;
  fcntl(fd, F_SETFL, flags);
  return filled;
}

// Whether the process `pid` waits inside a write(2) call.
bool WaitsInWrite(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  return (syscall >> number) && number == std::to_string(SYS_write);
}

}  // namespace

namespace {

RunResult RunOnce(const ProgramRun& run) {
  char pattern[] = "/tmp/maptext-run-XXXXXX";
  const char* top = mkdtemp(pattern);
  if (top == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string directory = run.directory.empty() ? std::string(top) + "/work" : run.directory;
  const std::string consolePath =
      run.consoleFile.empty() ? std::string(top) + "/console" : directory + "/" + run.consoleFile;
  if (run.directory.empty()) mkdir(directory.c_str(), 0777);
  // The user nobody works in the directory and reaches it through `top`.
  if (run.asNobody) {
    chmod(top, 0755);
    chmod(directory.c_str(), 0777);
  }
  for (const auto& [name, content] : run.files) WriteWhole(directory + "/" + name, content);
  if (run.prepare) run.prepare(directory);

  const std::string errorsPath = std::string(top) + "/errors";
  std::vector<std::string> command = run.prefix;
  command.insert(command.end(), Launcher().begin(), Launcher().end());
  command.push_back(run.program);
  // The user nobody may not reach the build tree (a clone in a folder of
  // mode 0700): the program runs from a copy beside the directory.
  if (run.asNobody && geteuid() == 0) {
    const std::string copy = std::string(top) + "/" + std::filesystem::path(run.program).filename().string();
    std::filesystem::copy_file(run.program, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    command.back() = copy;
  }
  command.insert(command.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);

  // The child may stop reading early; a write to a closed pipe must not
  // end the test.
  signal(SIGPIPE, SIG_IGN);
  // The console input: a pipe fed with `input`, or a file of the directory.
  // None of the descriptors here reaches a run started alongside.
  int inputPipe[2] = {-1, -1};
  int inputFd = -1;
  bool fedEarly = true;
  if (run.inputFile.empty()) {
    if (pipe2(inputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Console input that fits into the pipe is there before the program
    // starts, so that its first read takes all of it, on every run alike.
    fedEarly = run.input.size() <= static_cast<size_t>(fcntl(inputPipe[1], F_GETPIPE_SZ));
    if (fedEarly) Feed(inputPipe[1], run.input);
    inputFd = inputPipe[0];
  } else {
    inputFd = open((directory + "/" + run.inputFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd < 0) throw std::runtime_error("cannot open " + run.inputFile);
  }
  // The console output: a file, or a pipe that is read here while the
  // program writes (until its reader leaves) or, held up, only once the
  // program has ended.
  const bool piped = run.readerLeavesAfter || run.consoleHeldUp;
  int consolePipe[2] = {-1, -1};
  int consoleFd = -1;
  if (piped) {
    if (pipe2(consolePipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    fcntl(consolePipe[0], F_SETFL, O_NONBLOCK);
    consoleFd = consolePipe[1];
    if (run.readerLeavesAfter && run.readerLeavesAfter->empty()) {
      close(consolePipe[0]);
      consolePipe[0] = -1;
    }
  } else {
    consoleFd = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  const size_t filler = run.consoleFullFromStart ? FillPipe(consolePipe[1]) : 0;
  const int errorsFd = run.errorsTo.empty()
                           ? open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                           : open(run.errorsTo.c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    // A group of its own, so that a stop ends whatever the program started.
    setpgid(0, 0);
    dup2(inputFd, STDIN_FILENO);
    dup2(consoleFd, STDOUT_FILENO);
    dup2(run.errorsOnConsole ? consoleFd : errorsFd, STDERR_FILENO);
    for (const int fd : {inputPipe[0], inputPipe[1], consolePipe[0], consolePipe[1], inputFd,
                         consoleFd, errorsFd}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    CapFileSize();
    for (const int closed : run.closedStreams) close(closed);
    for (const int reset : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(reset, SIG_DFL);
    if (run.asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(123);
    for (const int ignored : run.ignoredSignals) signal(ignored, SIG_IGN);
    if (chdir(directory.c_str()) != 0) _exit(120);
    execvp(arguments[0], arguments.data());
    _exit(121);
  }
  setpgid(child, child);
  close(inputFd);
  close(consoleFd);
  close(errorsFd);
  if (!fedEarly) Feed(inputPipe[1], run.input);
  const auto start = std::chrono::steady_clock::now();
  bool interruptSent = false;
  const auto finish = [&] {
    if (inputPipe[1] < 0) return;
    Feed(inputPipe[1], run.laterInput);
    close(inputPipe[1]);
    inputPipe[1] = -1;
  };
  if (run.interruptAfter.empty() && !run.alongside) finish();
  bool alongsideDone = false;
  std::string pipedConsole;  // what the console pipe gave
  RunResult result;
  int status = 0;
  const auto stop = [&](const std::string& why) {
    result.stopped = why;
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
  };
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (run.readerLeavesAfter && consolePipe[0] >= 0) {
      Drain(consolePipe[0], pipedConsole, kConsoleCap);
      if (pipedConsole.find(*run.readerLeavesAfter) != std::string::npos) {
        close(consolePipe[0]);
        consolePipe[0] = -1;
      }
    }
    if (!interruptSent && !run.interruptAfter.empty() &&
        ReadWhole(consolePath).find(run.interruptAfter) != std::string::npos) {
      // Let the program reach its read before the interrupt comes.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(child, run.interruptSignal);
      interruptSent = true;
    }
    if (!alongsideDone && run.alongside &&
        (piped ? pipedConsole : ReadWhole(consolePath)).find(run.alongsideAfter) !=
            std::string::npos) {
      run.alongside(directory, finish);
      finish();
      alongsideDone = true;
    }
    if (!interruptSent && run.consoleFullFromStart && WaitsInWrite(child)) {
      kill(child, run.interruptSignal);
      interruptSent = true;
    }
    if (!interruptSent && run.consoleHeldUp && !run.consoleFullFromStart &&
        PipeFull(consolePipe[0])) {
      // Let the program's next console write begin to wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(child, run.interruptSignal);
      interruptSent = true;
    }
    if ((piped ? pipedConsole.size() : FileSize(consolePath)) >= kConsoleCap) {
      stop("the console output reached " + std::to_string(kConsoleCap >> 20) + " MiB");
      break;
    }
    if (std::chrono::steady_clock::now() - start > run.timeLimit) {
      stop("the program ran for more than " + std::to_string(run.timeLimit.count()) + " s");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (inputPipe[1] >= 0) close(inputPipe[1]);
  if (consolePipe[0] >= 0) {
    Drain(consolePipe[0], pipedConsole, kConsoleCap);
    close(consolePipe[0]);
  }
  if (!result.stopped.empty()) ADD_FAILURE() << "run of " << run.program << " stopped: " << result.stopped;

  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status)
                                        : 1000 + WTERMSIG(status);
  result.console = piped ? pipedConsole.substr(std::min(filler, pipedConsole.size())) : ReadStart(consolePath, kConsoleCap);
  result.files = ListDirectory(directory);
  result.errors = ReadWhole(errorsPath);
  if (run.examine) run.examine(directory);
  RemoveTree(top);
  return result;
}

// Whether Wine, not the program, ended the run: both programs write to the
// console before any ending of theirs with status 1 (a refusal's line), or
// without the dialogue explain it on the error stream under their name,
// so status 1 with neither is Wine failing to start it, as seen once while
// the Wine prefix was being made on a loaded machine.
bool WineDidNotStart(const ProgramRun& run, const RunResult& result) {
  const bool explained = result.errors.starts_with("Tarsel: ") || result.errors.starts_with("Vennick: ");
  return !Launcher().empty() && result.exitStatus == 1 && result.console.empty() && !explained &&
         !run.readerLeavesAfter;
}

}  // namespace

RunResult Run(const ProgramRun& run) {
  RunResult result = RunOnce(run);
  if (!WineDidNotStart(run, result)) return result;
  // Once more, so that a red test always means a fault of the programs.
  result = RunOnce(run);
  if (WineDidNotStart(run, result)) {
    ADD_FAILURE() << "Wine did not start the program " << run.program
                  << ", twice; its error output:\n" << result.errors;
  }
  return result;
}

const std::vector<std::string>& Launcher() {
  static const std::vector<std::string> launcher = [] {
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string(PROGRAM_LAUNCHER) + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    return words;
  }();
  return launcher;
}

bool RunsUnderWine() { return !Launcher().empty(); }

std::string PlatformError(const std::string& posix, const std::string& windows) {
  return RunsUnderWine() ? windows : posix;
}

std::vector<SpecialFile> SpecialFiles() {
  // On POSIX systems what opens but is no regular file is refused with
  // EACCES (000D); a socket cannot be opened at all (ENXIO, 0006). Windows
  // denies access (0005). Wine cannot open a Linux socket as a file at all
  // (433, no such device), so that case is left out there.
  const std::string denied = PlatformError("000D", "0005");
  std::vector<SpecialFile> files = {
      {"fifo", MakeFifo("fifo"), {{"fifo", "<fifo>"}}, denied, "a FIFO"},
      {"zero", MakeSymbolicLink("/dev/zero", "zero"), {{"zero", "-> /dev/zero"}}, denied,
       "a character device"},
      {"link",
       [](const std::string& directory) {
         MakeFifo("fifo")(directory);
         MakeSymbolicLink("fifo", "link")(directory);
       },
       {{"fifo", "<fifo>"}, {"link", "-> fifo"}}, denied, "a symbolic link to a FIFO"},
  };
  if (!RunsUnderWine()) {
    files.push_back({"sock", MakeSocket("sock"), {{"sock", "<socket>"}}, "0006", "a socket"});
  }
  return files;
}

void ExpectExplained(const RunResult& result, const std::vector<std::string>& facts) {
  EXPECT_NE("", result.errors) << "no explanation on the error stream";
  for (const std::string& fact : facts) {
    EXPECT_NE(std::string::npos, result.errors.find(fact))
        << "the explanation lacks \"" << fact << "\":\n" << result.errors;
  }
}

std::string WithoutWarnings(const std::string& errors) {
  static const char* const kWarnings[] = {
      "is outside -32768 to 32767 and is taken as", "both are asked again",
      "and were written as 84 = wreck", "and was written as 84 = wreck",
      "add entries for these codes to the end of the table", "no code above 1000 can be translated",
      "no code below 0 or above 1000 can be translated",
      "its folder could not be synced",
      "it: a line beginning with \"#\" ends the table", "from the console; end it with"};
  std::string kept;
  for (size_t start = 0; start < errors.size();) {
    const size_t end = errors.find('\n', start);
    const size_t next = end == std::string::npos ? errors.size() : end + 1;
    const std::string line = errors.substr(start, next - start);
    bool warning = false;
    for (const char* text : kWarnings) warning = warning || line.find(text) != std::string::npos;
    if (!warning) kept += line;
    start = next;
  }
  return kept;
}

std::string CollapseProgress(const std::string& console) {
  // What a terminal shows: a backspace moves back within the line, and the
  // characters after it overwrite what stood there.
  std::string shown;
  size_t lineStart = 0;
  size_t cursor = 0;
  for (const char c : console) {
    if (c == '\b') {
      if (cursor > lineStart) --cursor;
    } else if (c == '\r' || c == '\n') {
      shown += c;
      cursor = shown.size();
      if (c == '\n') lineStart = cursor;
    } else if (cursor < shown.size()) {
      shown[cursor++] = c;
    } else {
      shown += c;
      ++cursor;
    }
  }
  return shown;
}

