// What the tests share.
#include "tests/test_support.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Long contents are shown by their size alone.
std::string Describe(const std::string& bytes) {
  // Exactly 4000 bytes are still listed in full, while 4001 become "<4001 bytes>"; for two
  // contents that differ, the excerpt from Difference then shows the place.
  if (bytes.size() <= 4000) return Visible(bytes);
  return "<" + std::to_string(bytes.size()) + " bytes>";
}

}  // namespace

std::string Digits(int count) {
  std::string text;
  // Digits(12) gives "012345678901"; a count of zero gives an empty string.
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::vector<TypedName> TypedNameCases() {
  using namespace std::string_literals;
  // Where the opening succeeds, `file` equals `typed` and `decoy` is its cut at 79 characters; the
  // 79-character row needs none, since its cut is the same name. Where it fails, `file` is what a
  // cut at 255 characters or at the NUL would find, so a shortened name would wrongly open. The s
  // suffix builds the last name by length and so keeps the bytes after the NUL.
  return {
      {Digits(79), Digits(79), "", true, "79 characters"},
      {Digits(80), Digits(80), Digits(79), true, "80 characters are not cut at 79"},
      {Digits(255), Digits(255), Digits(79), true, "255 characters, the most an answer keeps"},
      {Digits(256), Digits(255), "", false,
       "256 characters name no file, though their first 255 do"},
      {Digits(255) + "\x80" "x", Digits(255), "", false,
       "257 characters whose 256th is a byte above 127 name no file either"},
      {"map\0.txt"s, "map", "", false, "a name holding NUL names no file"},
  };
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened inserts nothing, so a missing file and an empty one both give an
  // empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteWhole(const std::string& path, const std::string& content,
                std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out << content;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string AsString(const ShortText& text) { return std::string(View(text)); }

std::string LfOnly(std::string text) {
  // The search resumes at the LF that took the erased CR's place, so one CR goes per LF: "\r\r\n"
  // becomes "\r\n", and a CR without LF stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

std::string Visible(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Where char is signed, byte 0x80 would be negative; unsigned it is 128 and is shown as <x80>.
    const unsigned byte = static_cast<unsigned char>(c);
    if (c == kCr) {
      shown += "<CR>";
    } else if (c == kLf) {
      shown += "<LF>\n";
    } else if (c == kTab) {
      shown += "<TAB>";
    } else if (c == kBackspace) {
      shown += "<BS>";
    } else if (c == kCtrlZ) {
      shown += "<^Z>";
    } else if (byte < 32 || byte > 126) {
      static const char digits[] = "0123456789ABCDEF";
      shown += "<x";
      shown += digits[byte / 16];
      shown += digits[byte % 16];
      shown += ">";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // The window of 80 bytes starts at most 40 before the difference: one at byte 100 shows bytes 60
  // to 139. Since `at` cannot pass the end of the shorter string, `from` lies within both and
  // substr does not throw.
  const size_t from = at < 40 ? 0 : at - 40;
  return "lengths " + std::to_string(expected.size()) + " and " +
         std::to_string(actual.size()) + ", first difference at byte " +
         std::to_string(at) + ": expected ..." + Visible(expected.substr(from, 80)) +
         "... got ..." + Visible(actual.substr(from, 80)) + "...";
}

testing::AssertionResult SameBytes(const char* expectedText, const char* actualText,
                                   const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << actualText << " differs from " << expectedText << "\nexpected:\n"
         << Describe(expected) << "\nactual:\n" << Describe(actual) << "\n"
         << Difference(expected, actual);
}

testing::AssertionResult SameFiles(const char*, const char*, const Files& expected,
                                   const Files& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "the directory differs:";
  // The set merges both sides, so a name found in both is reported once, in sorted order.
  std::set<std::string> names;
  for (const auto& [name, content] : expected) names.insert(name);
  for (const auto& [name, content] : actual) names.insert(name);
  for (const std::string& name : names) {
    const auto want = expected.find(name);
    const auto got = actual.find(name);
    if (got == actual.end()) {
      failure << "\n  missing: " << name;
    } else if (want == expected.end()) {
      failure << "\n  unexpected: " << name << " holding\n" << Describe(got->second);
    } else if (want->second != got->second) {
      failure << "\n  " << name << " expected:\n" << Describe(want->second)
              << "\n  " << name << " actual:\n" << Describe(got->second) << "\n  "
              << Difference(want->second, got->second);
    }
  }
  return failure;
}

Prepare MakeDirectory(const std::string& name) {
  // The name is captured by value, because the returned function runs after this call's arguments
  // may be gone.
  return [name](const std::string& directory) {
    ASSERT_EQ(0, mkdir((directory + "/" + name).c_str(), 0777)) << name;
  };
}

Prepare MakeSymbolicLink(const std::string& target, const std::string& name) {
  // The target is stored as given, without the directory in front: a relative one is resolved from
  // the link's own directory.
  return [target, name](const std::string& directory) {
    ASSERT_EQ(0, symlink(target.c_str(), (directory + "/" + name).c_str())) << name;
  };
}

Prepare MakeFifo(const std::string& name) {
  return [name](const std::string& directory) {
    ASSERT_EQ(0, mkfifo((directory + "/" + name).c_str(), 0666)) << name;
  };
}

Prepare MakeSocket(const std::string& name) {
  return [name](const std::string& directory) {
    const std::string path = directory + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for the closing NUL, which the copy below takes along with
    // size() + 1.
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_LE(0, socketFd);
    // The bound name stays in the directory when the socket is closed.
    EXPECT_EQ(0, bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address))
        << name;
    // A failed bind still gets here, because EXPECT_EQ, unlike ASSERT_EQ, does not return.
    close(socketFd);
  };
}

Prepare MakeHardLink(const std::string& existing, const std::string& name) {
  return [existing, name](const std::string& directory) {
    ASSERT_EQ(0, link((directory + "/" + existing).c_str(),
                      (directory + "/" + name).c_str()))
        << name;
  };
}

void InFreshDirectory::SetUp() {
  previous_ = std::filesystem::current_path();
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/maptext-test.XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  directory_ = pattern;
  std::filesystem::current_path(directory_);
}

void InFreshDirectory::TearDown() {
  // The process leaves the directory before it is removed, so that later tests do not start in a
  // deleted one.
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(directory_);
}

FileSizeCap::FileSizeCap(rlim_t bytes) : bytes_(bytes) { getrlimit(RLIMIT_FSIZE, &saved_); }

FileSizeCap::~FileSizeCap() {
  if (!applied_) return;
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, savedHandler_);
}

void FileSizeCap::Apply() {
  // The signal is ignored before the limit drops, so that no write in between can end the process.
  savedHandler_ = signal(SIGXFSZ, SIG_IGN);
  rlimit capped = saved_;
  // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the soft
  // limit again without privileges.
  capped.rlim_cur = bytes_;
  if (setrlimit(RLIMIT_FSIZE, &capped) != 0) ADD_FAILURE() << "setrlimit failed";
  applied_ = true;
}

char NextCharacter(TextFile& file) {
  const std::string_view text = PendingText(file);
  if (text.empty()) return kCtrlZ;
  ConsumeText(file, 1);
  // The character is read after ConsumeText, so the view must still be valid once the text has
  // been consumed.
  return text[0];
}
