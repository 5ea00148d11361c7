// Unit tests of the POSIX side of the operating-system boundary: what its
// error numbers mean (failure codes and causes), and where an output goes.
#include "maptext/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

// Feeds error numbers straight into the two translating functions and checks what comes back, so
// no system call has to fail for real. Some answers depend on more than the number: for a missing
// file or a denied access the functions look at the named path with stat or access. Each test
// therefore first creates the entries that its rows name, then walks a table of rows. Names such
// as missing.txt, nodir and new.txt must stay uncreated, since their absence decides the result.
class PlatformTest : public InFreshDirectory {};

// Expected codes are plain numbers, not the constants of status.h, so a changed constant shows up
// here. Only ENOENT makes the function look at the disk: for "nodir/missing.txt" it cuts the name
// to "nodir/", stat fails, and 2 becomes 3; for "/missing-in-root.txt" the part kept is "/", which
// exists, so 2 stays.
TEST_F(PlatformTest, FailureCodeOfCases) {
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
      {EINVAL, nullptr, EINVAL, "any other error keeps its own number"},
      {EBADF, nullptr, EBADF, "any other error keeps its own number"},
      {ENAMETOOLONG, "x", ENAMETOOLONG, "any other error keeps its own number"},
  };
  for (const Row& row : rows) {
    // Names the row in a failure message; EXPECT_EQ then lets the remaining rows run.
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, platform::FailureCodeOf(row.platformError, row.name));
  }
}

// Only EACCES and EPERM make the cause depend on the kind of entry and on `creating`; ENOENT
// depends on the folder alone.
TEST_F(PlatformTest, CauseOfCases) {
  WriteWhole("plain.txt", "");
  WriteWhole("readonly.txt", "");
  // Setup uses ASSERT because the rows below would mislead without these entries.
  ASSERT_EQ(0, chmod("readonly.txt", 0444));
  std::filesystem::create_directory("subdir");
  // The FIFO is only examined with stat, never opened, so nothing waits for a writer.
  ASSERT_EQ(0, mkfifo("fifo", 0666));
  // Mode 0444 does not stop the superuser: access with W_OK succeeds, and the denial is then put
  // down to the folder.
  const bool superuser = geteuid() == 0;
  const struct Row {
    int platformError;
    const char* name;
    bool creating;
    Cause expected;
    const char* why;
  } rows[] = {
      {ENOENT, "missing.txt", false, Cause::NoSuchFile, "no file of that name"},
      {ENOENT, "nodir/missing.txt", false, Cause::NoSuchFolder, "a folder in the name is missing"},
      {ENOTDIR, "plain.txt/x", false, Cause::NoSuchFolder, "a file used as a folder"},
      {EMFILE, "x", false, Cause::TooManyFiles, "the process ran out of files"},
      {EACCES, "plain.txt", false, Cause::NotAllowed, "no permission to read a file"},
      {EACCES, "readonly.txt", true, superuser ? Cause::FolderNotWritable : Cause::ReadOnly,
       "a read-only file under an output's name (the superuser may write it)"},
      {EACCES, "new.txt", true, Cause::FolderNotWritable, "no permission to create a file"},
      {EACCES, "fifo", false, Cause::NotAFile, "a FIFO, refused as no plain file"},
      {EACCES, "fifo", true, Cause::NotAFile, "a FIFO under an output's name"},
      {EISDIR, "subdir", false, Cause::IsAFolder, "a folder named as a file"},
      {EROFS, "x", true, Cause::ReadOnly, "a read-only file system"},
      {ENXIO, "x", false, Cause::NotAFile, "a socket"},
      {ENOSPC, nullptr, false, Cause::DiskFull, "a full disk"},
      {EFBIG, nullptr, false, Cause::DiskFull, "a file past its size limit"},
      {EPIPE, nullptr, false, Cause::ConsoleGone, "a pipe without reader"},
      {ENAMETOOLONG, "x", false, Cause::NameTooLong, "a name too long for the system"},
      {EIO, nullptr, false, Cause::DeviceFailed, "an input/output error"},
      {EINVAL, nullptr, false, Cause::OtherFailure, "an error of no known kind"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, platform::CauseOf(row.platformError, row.name, row.creating));
  }
}

}  // namespace
