// Runs a built program in a temporary directory with scripted console
// input.
#include "tests/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Whether the pipe read through `fd` is (nearly) full, so that a writer
// waits.
bool PipeFull(int fd) {
  int held = 0;
  return ioctl(fd, FIONREAD, &held) == 0 && held >= fcntl(fd, F_GETPIPE_SZ) - 4096;
}

// Everything a pipe whose writers have gone still holds.
std::string Drain(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

}  // namespace

RunResult Run(const ProgramRun& run) {
  char pattern[] = "/tmp/maptext-run-XXXXXX";
  const char* top = mkdtemp(pattern);
  if (top == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string directory = std::string(top) + "/work";
  const std::string consolePath = std::string(top) + "/console";
  mkdir(directory.c_str(), 0777);
  for (const auto& [name, content] : run.files) WriteWhole(directory + "/" + name, content);
  if (run.prepare) run.prepare(directory);

  const std::string errorsPath = std::string(top) + "/errors";
  std::vector<std::string> command = run.prefix;
  command.insert(command.end(), Launcher().begin(), Launcher().end());
  command.push_back(run.program);
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);

  int inputPipe[2];
  if (pipe(inputPipe) != 0) throw std::runtime_error("pipe failed");
  // The child may stop reading early; a write to a closed pipe must not
  // end the test.
  signal(SIGPIPE, SIG_IGN);
  // Console input that fits into the pipe is there before the program
  // starts, so that its first read takes all of it, on every run alike.
  const bool fedEarly = run.input.size() <=
                        static_cast<size_t>(fcntl(inputPipe[1], F_GETPIPE_SZ));
  if (fedEarly) Feed(inputPipe[1], run.input);
  int heldUp[2] = {-1, -1};
  if (run.consoleHeldUp && pipe(heldUp) != 0) throw std::runtime_error("pipe failed");
  const int consoleFd = run.consoleHeldUp
                            ? heldUp[1]
                            : open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const pid_t child = fork();
  if (child == 0) {
    dup2(inputPipe[0], STDIN_FILENO);
    dup2(consoleFd, STDOUT_FILENO);
    dup2(errorsFd, STDERR_FILENO);
    close(inputPipe[0]);
    close(inputPipe[1]);
    close(consoleFd);
    close(errorsFd);
    if (heldUp[0] >= 0) close(heldUp[0]);
    for (const int closed : run.closedStreams) close(closed);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(directory.c_str()) != 0) _exit(120);
    execvp(arguments[0], arguments.data());
    _exit(121);
  }
  close(inputPipe[0]);
  close(consoleFd);
  close(errorsFd);
  if (!fedEarly) Feed(inputPipe[1], run.input);
  const auto start = std::chrono::steady_clock::now();
  bool interruptSent = false;
  if (run.interruptAfter.empty()) {
    close(inputPipe[1]);
    inputPipe[1] = -1;
  }
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (!interruptSent && !run.interruptAfter.empty() &&
        ReadWhole(consolePath).find(run.interruptAfter) != std::string::npos) {
      // Let the program reach its read before the interrupt comes.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(child, run.interruptSignal);
      interruptSent = true;
    }
    if (!interruptSent && run.consoleHeldUp && PipeFull(heldUp[0])) {
      // Let the program's next console write begin to wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(child, run.interruptSignal);
      interruptSent = true;
    }
    if (std::chrono::steady_clock::now() - start > run.timeLimit) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (inputPipe[1] >= 0) close(inputPipe[1]);

  RunResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status)
                                        : 1000 + WTERMSIG(status);
  if (run.consoleHeldUp) {
    result.console = Drain(heldUp[0]);
    close(heldUp[0]);
  } else {
    result.console = ReadWhole(consolePath);
  }
  result.files = ListDirectory(directory);
  result.errors = ReadWhole(errorsPath);
  if (run.examine) run.examine(directory);
  RemoveTree(top);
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

