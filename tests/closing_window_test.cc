// End-to-end tests of the closing line of a program whose console window
// is its own: the Windows executables under Wine, on a terminal of their
// own, where Wine gives them a console that no other process shares, as
// a double-click on Windows does.
#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_run.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kClosingLine = "press Enter to close this window";

class ClosingWindow : public InFreshDirectory {
 protected:
  void SetUp() override {
    InFreshDirectory::SetUp();
    WriteWhole("map.txt", ReadWhole(EXAMPLES_DIR "/map.txt"));
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
    InFreshDirectory::TearDown();
  }

  // Starts Vennick.exe on a terminal of its own.
  void Start() {
    std::vector<std::string> command = Launcher();
    command.push_back(VENNICK_PATH);
    std::vector<char*> arguments;
    for (std::string& argument : command) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    ASSERT_LE(0, child_);
    if (child_ == 0) {
      // Enter gives CR, as on a Windows console.
      termios settings;
      tcgetattr(STDIN_FILENO, &settings);
      settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
      tcsetattr(STDIN_FILENO, TCSANOW, &settings);
      execvp(arguments[0], arguments.data());
      _exit(121);
    }
  }

  // Adds what the terminal shows within `wait` to `shown_`.
  void Drain(std::chrono::milliseconds wait) {
    pollfd waiting = {terminal_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(wait.count())) <= 0) return;
    char bytes[4096];
    const ssize_t got = read(terminal_, bytes, sizeof bytes);
    if (got > 0) shown_.append(bytes, static_cast<size_t>(got));
  }

  // True once the terminal has shown `text` after what earlier calls
  // found, within 30 seconds.
  bool Shows(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (shown_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Drain(100ms);
    }
    seen_ = shown_.find(text, seen_) + text.size();
    return true;
  }

  // Types `keys` once the terminal shows `prompt`.
  void Answer(const std::string& prompt, const std::string& keys) {
    if (!prompt.empty()) {
      ASSERT_TRUE(Shows(prompt)) << Visible(shown_);
    }
    // Wine's console takes keys only once its read has begun.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(terminal_, keys.data(), keys.size()));
  }

  // The exit status, or -1 while the program runs after `wait`.
  int StatusAfter(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    do {
      int status = 0;
      // Keeps the terminal drained, so that the program never blocks on it.
      Drain(20ms);
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
  }

  pid_t child_ = -1;
  int terminal_ = -1;
  std::string shown_;  // everything the terminal showed
  size_t seen_ = 0;    // how far Shows has looked
};

TEST_F(ClosingWindow, WaitsAtEveryEndingButAnInterruptAndKeepsTheStatus) {
  struct Row {
    std::vector<std::pair<std::string, std::string>> dialogue;  // prompt, keys
    const char* keyAtClosingLine;  // nullptr: no closing line is expected
    int expectedStatus;
    const char* why;
  };
  const Row rows[] = {
      {{{"enter file name:", "map.txt\r"},
        {"enter new elevation minimum:", "0\r"},
        {"enter new elevation maximum:", "50\r"}},
       "\r", 0, "a completed run, closed with Enter"},
      {{{"enter file name:", "nosuch.txt\r"}}, "\r", 2, "after a failure line, closed with Enter"},
      {{{"enter file name:", "nosuch.txt\r"}}, "\x03", 2, "Ctrl-C at the closing line keeps the status"},
      {{{"enter file name:", "map.txt\r"}, {"enter new elevation minimum:", "7abc\r"}},
       "\r", 106, "after failure 106"},
      {{{"enter file name:", "\x03"}}, nullptr, 255, "Ctrl-C ends at once"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    shown_.clear();
    seen_ = 0;
    Start();
    for (const auto& [prompt, keys] : row.dialogue) Answer(prompt, keys);
    if (row.keyAtClosingLine != nullptr) {
      ASSERT_TRUE(Shows(kClosingLine)) << Visible(shown_);
      EXPECT_EQ(-1, StatusAfter(1000ms)) << "ended without waiting";
      Answer("", row.keyAtClosingLine);  // the closing line is shown already
    }
    EXPECT_EQ(row.expectedStatus, StatusAfter(30s)) << Visible(shown_);
    EXPECT_EQ(row.keyAtClosingLine != nullptr,
              shown_.find(kClosingLine) != std::string::npos) << Visible(shown_);
    close(terminal_);
    terminal_ = -1;
  }
}

// A name typed with letters outside ASCII opens the file of that name:
// the console hands it over in its own code page.
TEST_F(ClosingWindow, TypedNameOutsideAsciiOpensThatFile) {
  const std::string name = "m\xC3\xA4p \xC3\xA9t\xC3\xA9.txt";  // "mäp été.txt" in UTF-8
  std::filesystem::rename("map.txt", name);
  Start();
  Answer("enter file name:", name + "\r");
  Answer("enter new elevation minimum:", "0\r");
  Answer("enter new elevation maximum:", "50\r");
  ASSERT_TRUE(Shows(kClosingLine)) << Visible(shown_);
  Answer("", "\r");
  EXPECT_EQ(0, StatusAfter(30s)) << Visible(shown_);
  EXPECT_NE(std::string::npos, shown_.find("job done")) << Visible(shown_);
  EXPECT_TRUE(std::filesystem::exists("NEWE-CC3.txt"));
}

// Started on a console without a window (CreateProcess with
// CREATE_NO_WINDOW and nothing redirected, as a launcher or a pythonw
// script starts a tool), a program never waits at a closing line that
// nobody can see: the launcher ends it after ten seconds with 124.
TEST(NoWindow, TheRunEndsWithoutWaiting) {
  // The programs as Windows names them: drive Z: is the root.
  const std::string kTarsel = std::string("Z:") + TARSEL_PATH;
  const std::string kVennick = std::string("Z:") + VENNICK_PATH;
  const struct Row {
    std::vector<std::string> arguments;  // to the launcher
    int expectedStatus;
    const char* why;
  } rows[] = {
      {{kTarsel, "--version"}, 0, "--version"},
      {{kVennick, "--help"}, 0, "--help"},
      {{"--type", "nosuch.txt\r", kVennick}, 2, "a dialogue that fails"},
      {{"--type", "nosuch.txt\r", kTarsel}, 2, "a dialogue that fails at the table"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ProgramRun run;
    run.program = NO_WINDOW_LAUNCHER;
    run.arguments = row.arguments;
    const RunResult result = ::Run(run);
    EXPECT_EQ(row.expectedStatus, result.exitStatus) << "124: it waited; " << result.errors;
  }
}

}  // namespace
