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

class PlatformTest : public InFreshDirectory {};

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
  const bool superuser = geteuid() == 0;
  // The site an output met the error at, or none for an input.
  constexpr auto kInput = static_cast<FailureSite>(0);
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
    platform::FindOutputPlace(row.name, place);
    EXPECT_EQ(row.expected, platform::CauseAtPlace(row.platformError, place, row.site));
    platform::ReleasePlace(place);
  }
}

}  // namespace
