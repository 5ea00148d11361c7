// What the tests share: building and comparing byte strings, reading and
// writing whole files, and preparing a run's directory.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <ios>
#include <map>
#include <string>
#include <vector>

#include "maptext/console.h"

// File name to content; a directory shows as "<directory>", a symbolic
// link as "-> target", a FIFO as "<fifo>", a socket as "<socket>".
using Files = std::map<std::string, std::string>;

// Called with a run's directory before the run.
using Prepare = std::function<void(const std::string& directory)>;

// `count` characters cycling through the ten digits, so that a cut shows
// where it happened.
std::string Digits(int count);

std::string Repeat(const std::string& piece, int times);

// A name typed at a file-name prompt and the files it meets: `file` holds
// what the program should read, `decoy` (when not empty) what it would read
// under a shortened name.
struct TypedName {
  std::string typed;
  std::string file;
  std::string decoy;
  bool opens;  // false: the opening fails with 2, as for a name no file has
  const char* why;
};

// Names of 79, 80, 255, 256 and 257 characters and one holding NUL.
std::vector<TypedName> TypedNameCases();

std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& content,
                std::ios::openmode mode = std::ios::trunc);

std::string AsString(const ShortText& text);

// The next character of `file`, moving past it, as the text-file layer's
// read-ahead view gives it; Ctrl-Z at the end of the text, which stays.
char NextCharacter(TextFile& file);

// `text` with every CR LF turned into LF, as an editor of LF line ends
// saves it.
std::string LfOnly(std::string text);

// CR, LF, TAB, backspace, Ctrl-Z and other unprintable bytes made visible.
std::string Visible(const std::string& bytes);

// Empty when the two are equal, otherwise where they first differ: a short
// report where a full listing of long texts would drown the fault.
std::string Difference(const std::string& expected, const std::string& actual);

// Predicate formatters for EXPECT_BYTES and EXPECT_FILES.
testing::AssertionResult SameBytes(const char* expectedText, const char* actualText,
                                   const std::string& expected, const std::string& actual);
testing::AssertionResult SameFiles(const char* expectedText, const char* actualText,
                                   const Files& expected, const Files& actual);

#define EXPECT_BYTES(expected, actual) EXPECT_PRED_FORMAT2(SameBytes, expected, actual)
#define EXPECT_FILES(expected, actual) EXPECT_PRED_FORMAT2(SameFiles, expected, actual)

// For ProgramRun::prepare: a directory, a symbolic link, a second name of
// a file, a FIFO, a socket.
Prepare MakeDirectory(const std::string& name);
Prepare MakeSymbolicLink(const std::string& target, const std::string& name);
Prepare MakeHardLink(const std::string& existing, const std::string& name);
Prepare MakeFifo(const std::string& name);
Prepare MakeSocket(const std::string& name);

// Caps the size of every file a program under test writes, its console
// output included, from Apply() until the end of the guard's life. A write
// past the cap then fails with EFBIG instead of raising SIGXFSZ.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes);
  ~FileSizeCap();
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

  // Called as `prepare`, once the fixture files are written, so that the
  // cap reaches the program and nothing else the test writes.
  void Apply();

 private:
  rlim_t bytes_;
  rlimit saved_{};
  sighandler_t savedHandler_ = SIG_DFL;
  bool applied_ = false;
};

// A test in a fresh temporary directory, entered in SetUp and removed in
// TearDown, with a text file variable of its own.
class InFreshDirectory : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The bytes that `write` leaves in a freshly created file.
  template <typename Write>
  std::string WrittenBytes(Write write) {
    CreateTextForWriting(file_, Text("out.txt"));
    write(file_);
    CloseText(file_);
    return ReadWhole("out.txt");
  }

  TextFile file_;
  std::filesystem::path directory_;

 private:
  std::filesystem::path previous_;
};
