// Unit tests of the POSIX side of the operating-system boundary: what its
// error numbers mean (failure codes and causes), and where an output goes.
#include "maptext/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

// Checks how the platform boundary turns error numbers into failure codes and causes, which names
// count as scratch files, where a scratch stem is cut, and that a write to a full pipe returns
// instead of blocking. Most tests walk a table of rows, and each row's `why` is put into the trace
// so that a failure names its case. The tests on this fixture first make the files and folders
// that their rows name, because the same error number can mean different things depending on what
// is on disk.
class PlatformTest : public InFreshDirectory {};

TEST_F(PlatformTest, FailureCodeOfCases) {
  // An existing plain file lets "plain.txt/x" run through something that is no directory, and
  // "subdir" gives a missing file an existing parent. That difference is what splits the ENOENT
  // rows into 2 and 3.
  WriteWhole("plain.txt", "");
  std::filesystem::create_directory("subdir");
  const struct Row {
    int platformError;
    const char* name;
    int expected;
    const char* why;
  } rows[] = {
      {ENOENT, "missing.txt", 2, "no file of that name"},
      {ENOENT, nullptr, 2, "no file, and no name to look at"},
      {ENOENT, "subdir/missing.txt", 2, "no file in an existing directory"},
      {ENOENT, "/missing-in-root.txt", 2, "no file in the root directory"},
      {ENOENT, "nodir/missing.txt", 3, "the directory does not exist"},
      {ENOENT, "nodir/deeper/missing.txt", 3, "a directory further up does not exist"},
      {ENOENT, "/no-such-directory-here/x", 3, "an absolute directory that does not exist"},
      {ENOENT, "plain.txt/x", 3, "a file used as a directory"},
      {ENOTDIR, "plain.txt/x", 3, "not a directory is a missing path"},
      {EMFILE, "x", 4, "the process ran out of files"},
      {ENFILE, "x", 4, "the system ran out of files"},
      {EACCES, "x", 5, "no permission"},
      {EPERM, "x", 5, "operation not permitted"},
      {EISDIR, "x", 5, "a directory is denied"},
      {EROFS, "x", 5, "a read-only file system is denied"},
      {ENXIO, "x", 5, "a socket cannot be opened: denied"},
      {ENOSPC, nullptr, 101, "a full disk"},
      {EDQUOT, nullptr, 101, "a full quota"},
      {EFBIG, nullptr, 101, "a file past its size limit"},
      {EIO, nullptr, 162, "an input/output error is a general device failure"},
      {EINVAL, nullptr, 162, "an error that no mapping names is a failure of no known kind"},
      {EBADF, nullptr, 162, "an error that no mapping names is a failure of no known kind"},
      {ENONET, nullptr, 162, "64 is the status of a command line that cannot run"},
      {ENAMETOOLONG, "x", ENAMETOOLONG, "a name too long keeps its own number"},
      {255, nullptr, 162, "not 255, the status of an interrupt"},
      {300, nullptr, 162, "a number beyond an exit status"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, platform::FailureCodeOf(row.platformError, row.name));
  }
}

TEST_F(PlatformTest, CauseOfCases) {
  WriteWhole("plain.txt", "");
  WriteWhole("readonly.txt", "");
  ASSERT_EQ(0, chmod("readonly.txt", 0444));
  std::filesystem::create_directory("subdir");
  ASSERT_EQ(0, mkfifo("fifo", 0666));
  // Mode 0444 does not stop the superuser from writing, so a refusal at readonly.txt is put down
  // to the folder under user id 0 and to the file for anyone else.
  const bool superuser = geteuid() == 0;
  // The site an output met the error at, or none for an input.
  constexpr auto kInput = static_cast<FailureSite>(0);
  // `site` also picks the function under test: kInput rows go to CauseOf, the others to
  // CauseAtPlace. Rows without a name must be kInput rows, since the other path looks the name up
  // as an output.
  const struct Row {
    int platformError;
    const char* name;
    FailureSite site;
    Cause expected;
    const char* why;
  } rows[] = {
      {ENOENT, "missing.txt", kInput, Cause::NoSuchFile, "no file of that name"},
      {ENOENT, "nodir/missing.txt", kInput, Cause::NoSuchFolder, "a folder in the name is missing"},
      {ENOTDIR, "plain.txt/x", kInput, Cause::NoSuchFolder, "a file used as a folder"},
      {EMFILE, "x", kInput, Cause::TooManyFiles, "the process ran out of files"},
      {EACCES, "plain.txt", kInput, Cause::NotAllowed, "no permission to read a file"},
      {EACCES, "readonly.txt", FailureSite::CreateForWriting,
       superuser ? Cause::FolderNotWritable : Cause::ReadOnly,
       "a read-only file under an output's name (the superuser may write it)"},
      {EACCES, "new.txt", FailureSite::CreateForWriting, Cause::FolderNotWritable,
       "no permission to create a file"},
      {EACCES, "fifo", kInput, Cause::NotAFile, "a FIFO, refused as no plain file"},
      {EACCES, "fifo", FailureSite::CreateForWriting, Cause::NotAFile, "a FIFO under an output's name"},
      {EISDIR, "subdir", kInput, Cause::IsAFolder, "a folder named as a file"},
      {EROFS, "x", FailureSite::CreateForWriting, Cause::ReadOnly, "a read-only file system"},
      {ENXIO, "x", kInput, Cause::NotAFile, "a socket"},
      {ENOSPC, nullptr, kInput, Cause::DiskFull, "a full disk"},
      {EFBIG, nullptr, kInput, Cause::DiskFull, "a file past its size limit"},
      {EPIPE, nullptr, kInput, Cause::ConsoleGone, "a pipe without reader"},
      {ENAMETOOLONG, "x", kInput, Cause::NameTooLong, "a name too long for the system"},
      {EIO, nullptr, kInput, Cause::DeviceFailed, "an input/output error"},
      {EINVAL, nullptr, kInput, Cause::OtherFailure, "an error of no known kind"},
      {EACCES, "plain.txt", FailureSite::Replacing, Cause::MayNotReplace,
       "the move into place refused: never \"read\""},
      {EPERM, "new.txt", FailureSite::Replacing, Cause::MayNotReplace, "the same for a new file"},
      {EBUSY, "plain.txt", FailureSite::Replacing, Cause::MountPoint, "a mount over the name"},
      {EACCES, "plain.txt", FailureSite::Writing, Cause::WriteRefused, "a write refused"},
      {EIO, "plain.txt", FailureSite::Replacing, Cause::DeviceFailed, "the sync failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.site == kInput) {
      EXPECT_EQ(row.expected, platform::CauseOf(row.platformError, row.name));
      continue;
    }
    OutputPlace place;
    // The returned error is not looked at: the row's own number plays the failure, and the place
    // only supplies what is on disk around the name.
    platform::FindOutputPlace(row.name, place);
    EXPECT_EQ(row.expected, platform::CauseAtPlace(row.platformError, place, row.site));
    // A place can hold its folder open, so it is released in each round, and only after
    // CauseAtPlace has used it.
    platform::ReleasePlace(place);
  }
}

// A scratch name is the stem, ".", the digits of a process, "-", the
// digits of an attempt and ".part", and nothing else: a user's file next
// to an output is never taken for a leftover scratch file and removed.
TEST(ScratchNames, OnlyTheExactFormIsAScratchName) {
  const struct Row {
    const char* entry;
    bool scratch;
    const char* why;
  } rows[] = {
      {"MAP-CC2.412-0.part", true, "the form"},
      {"MAP-CC2.412-17.part", true, "a later attempt"},
      {"MAP-CC2.412-0.part.bak", false, "more after .part"},
      {"MAP-CC2.412-0.par", false, ".part cut short"},
      {"MAP-CC2.412-0.txt", false, "another ending"},
      {"MAP-CC2.-0.part", false, "no process"},
      {"MAP-CC2.412-.part", false, "no attempt"},
      {"MAP-CC2.412.part", false, "no attempt after a \"-\""},
      {"MAP-CC2x412-0.part", false, "no \".\" after the stem"},
      {"MAP-CC3.412-0.part", false, "another stem"},
      {"MAP-CC2", false, "the output itself"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // 7 is the length of "MAP-CC2". For the entry "MAP-CC2" itself the tail is the empty string,
    // which fails at the missing "." and is read no further.
    EXPECT_EQ(row.scratch, IsScratchNameOf(row.entry, "MAP-CC2", 7));
    // The sweep of a folder keeps what looks so for any output: the same
    // form, whatever the stem ("MAP-CC3" is a stem too).
    const std::string_view entry = row.entry;
    // The row with the stem "MAP-CC3" is the one where the two functions differ: it has the right
    // form but belongs to another output.
    const bool anyStem = row.scratch || entry == "MAP-CC3.412-0.part";
    EXPECT_EQ(anyStem, LooksLikeScratchName(row.entry));
  }
  // The tail tried here is ".5.txt": after the digit comes "." where "-" is due.
  EXPECT_FALSE(LooksLikeScratchName("map.5.txt")) << "a dot before digits is not yet a scratch name";
  // The last "." before a digit is the one in front of 12, so the tail is ".12-0.part". Starting
  // at the first such dot would reject the name.
  EXPECT_TRUE(LooksLikeScratchName("map.5.txt.12-0.part")) << "a stem with digits after a dot";
}

// The stem of a scratch name is the output's path, its last part cut to
// 200 characters, so that the scratch name stays a name a folder takes.
TEST(ScratchNames, TheStemKeepsTheFolderAndCutsALongLastPart) {
  const std::string longName(300, 'm');
  EXPECT_EQ(7, ScratchStemLength("MAP-CC2", '/'));
  EXPECT_EQ(200, ScratchStemLength(longName.c_str(), '/'));
  // The last part starts at 4 and the path ends at 304; 300 characters are over the limit of 200,
  // so the stem ends at 4 + 200 = 204.
  EXPECT_EQ(4 + 200, ScratchStemLength(("out/" + longName).c_str(), '/'));
  EXPECT_EQ(4 + 200, ScratchStemLength(("out\\" + longName).c_str(), '\\'));
  EXPECT_EQ(4 + 200, ScratchStemLength(("out/" + longName).c_str(), '\\')) << "'/' ends a folder on Windows too";
  // Only the last part is cut. The folder keeps its 300 characters, and the last part starts at
  // 301, which gives 501.
  EXPECT_EQ(300 + 1 + 200, ScratchStemLength((longName + "/" + longName).c_str(), '/'));
}

// On the way out a console that drains slowly takes what it has room for
// at once: a pipe with room for one page gets a page of a longer output
// and then nothing, and the write never waits for the rest.
TEST(WriteWithoutWaiting, TakesAPageWhereAPageHasRoom) {
  if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "a pipe's pages are of 4096 bytes here";
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  const std::vector<unsigned char> page(4096, 'p');
  // Filling must not block: with O_NONBLOCK the loop below ends with EAGAIN once the pipe is full.
  ASSERT_EQ(0, fcntl(ends[1], F_SETFL, O_NONBLOCK));
  while (write(ends[1], page.data(), page.size()) > 0) {
  }
  ASSERT_EQ(EAGAIN, errno);
  // With O_NONBLOCK left on, any plain write would return at once and the test would prove
  // nothing.
  ASSERT_EQ(0, fcntl(ends[1], F_SETFL, 0)) << "a console is written waiting";
  std::vector<unsigned char> taken(page.size());
  // Taking out exactly one page makes room for exactly one.
  ASSERT_EQ(static_cast<ssize_t>(taken.size()), read(ends[0], taken.data(), taken.size()));
  // The writes run in a child, so that one that blocks hangs the child and not the test run.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::vector<unsigned char> pending(3 * page.size(), 'o');
    int first = 0;
    int second = 0;
    // Both calls offer the same three pages from the start, as only the counts matter: 4096 for
    // the first, then 0, and a full pipe is no error.
    const int error = platform::WriteWithoutWaiting(ends[1], pending.data(), static_cast<int>(pending.size()), first);
    const int again = platform::WriteWithoutWaiting(ends[1], pending.data(), static_cast<int>(pending.size()), second);
    // A failed expectation in the child would not reach the parent's results, so the outcome
    // travels as the exit status. _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(error == 0 && again == 0 && first == 4096 && second == 0 ? 0 : 1);
  }
  int status = 0;
  pid_t ended = 0;
  // Polls for at most 500 rounds of 10 ms, about five seconds; waitpid with WNOHANG gives 0 while
  // the child still runs.
  for (int waited = 0; waited < 500 && ended == 0; ++waited) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    // Waits for the killed child, so that no zombie is left behind.
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the write waited for room";
  } else {
    // The exit status has a meaning only after a normal exit, so WIFEXITED comes first; a child
    // ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not one page, then nothing";
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
