// The operating-system boundary on POSIX systems, its file half: opening,
// the place of an output, scratch files, reading, writing, putting in
// place, and what the errors mean.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "maptext/platform.h"
#include "maptext/platform_posix.h"
#include "maptext/status.h"

namespace platform {
namespace {

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino)};
}

// Why a file opened for reading cannot be read as a text file: only a
// regular file has an end and can be read again from its first byte.
// Linux opens a directory for reading; a FIFO, a device and the like are
// denied as well.
int RefusalOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return 0;
  return S_ISDIR(status.st_mode) ? EISDIR : EACCES;
}

// The folder that holds `path`, into `folder`.
void FolderOf(const char* path, char (&folder)[kPlacePathSize]) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
    return;
  }
  const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  std::memcpy(folder, path, length);
  folder[length] = '\0';
}

// The name of the user `owner`, or its number, into `name`.
void OwnerNameOf(uid_t owner, char (&name)[kOwnerNameSize]) {
  struct passwd entry;
  struct passwd* found = nullptr;
  char strings[1024];
  if (getpwuid_r(owner, &entry, strings, sizeof strings, &found) == 0 && found != nullptr) {
    std::snprintf(name, sizeof name, "%s", found->pw_name);
  } else {
    std::snprintf(name, sizeof name, "%lu", static_cast<unsigned long>(owner));
  }
}

// Whether the entry `path`, owned by `owner`, may be trusted as the user's:
// in a folder that others may write and that keeps entries to their owners
// (the sticky bit, as on /tmp), only the user's own entries and those of
// the folder's owner are; elsewhere every entry is. This is the rule by
// which the system itself follows links there, applied whatever the
// system's setting, so that nobody can plant a link (or a file) under an
// output's name that a run of another user then writes through.
int Trust(const char* path, uid_t owner, bool& trusted) {
  char folder[kPlacePathSize];
  FolderOf(path, folder);
  struct stat status;
  if (stat(folder, &status) != 0) return errno;
  const bool guarded = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  trusted = !guarded || owner == geteuid() || owner == status.st_uid;
  return 0;
}

// Refuses the entry in `place.path` of the user `owner` for `refusal`.
int RefusePlace(OutputPlace& place, PlaceRefusal refusal, uid_t owner) {
  place.refusal = refusal;
  OwnerNameOf(owner, place.ownerName);
  return EACCES;
}

// Follows the symbolic links from `name` to the name of the file they lead
// to, which need not exist, into `place.path`: an output under a link goes
// to that file, and the link stays. A link that may not be trusted is
// refused, with its name left in `place.path`.
int FollowLinks(const char* name, OutputPlace& place) {
  char (&path)[kPlacePathSize] = place.path;
  if (std::strlen(name) >= sizeof path) return ENAMETOOLONG;
  std::strcpy(path, name);
  for (int hop = 0; hop < 40; ++hop) {
    char target[kPlacePathSize];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length < 0) return errno == EINVAL || errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    target[length] = '\0';
    struct stat link;
    if (lstat(path, &link) != 0) return errno;
    bool trusted = false;
    if (const int error = Trust(path, link.st_uid, trusted)) return error;
    if (!trusted) return RefusePlace(place, PlaceRefusal::OthersLink, link.st_uid);
    // A relative target is relative to the directory of the link.
    const char* slash = std::strrchr(path, '/');
    const size_t kept = target[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
    if (kept + static_cast<size_t>(length) >= sizeof path) return ENAMETOOLONG;
    std::memcpy(path + kept, target, static_cast<size_t>(length) + 1);
  }
  return ELOOP;
}

// Whether the system marks the file `path` append-only or immutable, so
// that not even its owner may replace it. Where that cannot be told, it
// is taken as not marked.
bool MarkedUnchangeable(const char* path) {
#ifdef __linux__
  struct statx attributes {};
  if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &attributes) != 0) return false;
  const auto marks = static_cast<uint64_t>(STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
  return (attributes.stx_attributes & attributes.stx_attributes_mask & marks) != 0;
#else
  (void)path;
  return false;
#endif
}

// Removes the scratch file `name` of the folder `folder` when it is stale:
// a regular file of the user's own that no run holds locked. It is removed
// only while this run holds the lock, and only when the name still names
// the file that was locked.
void RemoveIfStale(int folder, const char* name) {
  const int descriptor = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status;
  struct stat named;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
    unlinkat(folder, name, 0);
  }
  close(descriptor);
}

}  // namespace

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  // Opened without waiting: a FIFO would wait for a writer, a device can
  // wait too. What is not a regular file is refused before it is read.
  int descriptor = -1;
  if (const int error = Open(name, O_RDONLY | O_NONBLOCK, descriptor)) return error;
  struct stat status;
  int error = fstat(descriptor, &status) == 0 ? 0 : errno;
  if (error == 0) error = RefusalOf(status);
  if (error == 0) {
    const int flags = fcntl(descriptor, F_GETFL);
    error = flags >= 0 ? ErrorOf(fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK)) : errno;
  }
  if (error != 0) {
    close(descriptor);
    return error;
  }
  handle = descriptor;
  identity = IdentityOf(status);
  return 0;
}

FileIdentity IdentityOf(Handle handle) {
  struct stat status;
  if (fstat(static_cast<int>(handle), &status) != 0) return {};
  return IdentityOf(status);
}

int FindOutputPlace(const char* name, OutputPlace& place) {
  place = {};
  if (const int error = FollowLinks(name, place)) return error;
  struct stat status;
  if (stat(place.path, &status) != 0) {
    // No file of that name: the result is a new file.
    return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  }
  if (const int refusal = RefusalOf(status)) return refusal;
  // Another user's file where only its owner may replace it: the move into
  // place would fail after all the work, or, for the superuser, put the
  // result where that user expects a file of their own.
  bool trusted = false;
  if (const int error = Trust(place.path, status.st_uid, trusted)) return error;
  if (!trusted) return RefusePlace(place, PlaceRefusal::OthersFile, status.st_uid);
  if (MarkedUnchangeable(place.path)) {
    place.refusal = PlaceRefusal::Unchangeable;
    return EACCES;
  }
  // The result would take the place of a file that the user keeps from
  // being written.
  if (access(place.path, W_OK) != 0) return errno;
  place.exists = true;
  place.identity = IdentityOf(status);
  place.mode = static_cast<uint32_t>(status.st_mode & 07777);
  place.owner = static_cast<uint32_t>(status.st_uid);
  place.group = static_cast<uint32_t>(status.st_gid);
  return 0;
}

void RemoveStaleScratch(const OutputPlace& place) {
  char folder[kPlacePathSize];
  FolderOf(place.path, folder);
  const char* slash = std::strrchr(place.path, '/');
  const char* stem = slash == nullptr ? place.path : slash + 1;
  const int stemLength = ScratchStemLength(place.path, '/') - static_cast<int>(stem - place.path);
  DIR* entries = opendir(folder);
  if (entries == nullptr) return;
  while (const dirent* entry = readdir(entries)) {
    if (IsScratchNameOf(entry->d_name, stem, stemLength)) RemoveIfStale(dirfd(entries), entry->d_name);
  }
  closedir(entries);
}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  int descriptor = -1;
  const int kept = ScratchStemLength(place.path, '/');
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%.*s.%d-%d.part", kept, place.path,
                  static_cast<int>(getpid()), attempt);
    const int error = Open(scratchName, O_WRONLY | O_CREAT | O_EXCL, descriptor);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    // Locked for as long as it is open, so that another run does not take
    // it for a killed run's. Between its creation and the lock such a run
    // may have removed it: then it is made again. A file system without
    // locks leaves it unlocked, and a run there removes none.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(descriptor);
      continue;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
      const int failure = errno;
      close(descriptor);
      unlink(scratchName);
      return failure;
    }
    if (status.st_nlink > 0) break;
    close(descriptor);
  }
  if (place.exists) {
    // The owner where the system allows it, then the permission bits,
    // which a change of owner can clear.
    if (fchown(descriptor, static_cast<uid_t>(place.owner), static_cast<gid_t>(place.group)) != 0) {
      // Only the superuser may give a file away: the result is the user's.
    }
    if (fchmod(descriptor, static_cast<mode_t>(place.mode)) != 0) {
      const int error = errno;
      close(descriptor);
      unlink(scratchName);
      return error;
    }
  }
  handle = descriptor;
  return 0;
}

int Truncate(Handle handle) { return ErrorOf(ftruncate(static_cast<int>(handle), 0)); }

int Rewind(Handle handle) {
  return lseek(static_cast<int>(handle), 0, SEEK_SET) < 0 ? errno : 0;
}

int Read(Handle handle, unsigned char* data, int size, int& got) {
  const ssize_t result = Retrying(
      [&] { return read(static_cast<int>(handle), data, static_cast<size_t>(size)); });
  if (result < 0) return errno;
  got = static_cast<int>(result);
  return 0;
}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  const ssize_t result = Retrying(
      [&] { return write(static_cast<int>(handle), data, static_cast<size_t>(size)); });
  if (result < 0) return errno;
  written = static_cast<int>(result);
  return 0;
}

int Flush(Handle handle) { return ErrorOf(fsync(static_cast<int>(handle))); }

int Close(Handle handle) { return ErrorOf(close(static_cast<int>(handle))); }

// The scratch file stays open, and locked, through the rename.
int Replace(Handle&, const char* scratchName, const char* path) {
  return ErrorOf(rename(scratchName, path));
}

int SyncFolderOf(const char* path) {
  char folder[kPlacePathSize];
  FolderOf(path, folder);
  int descriptor = -1;
  if (const int error = Open(folder, O_RDONLY | O_DIRECTORY, descriptor)) return error;
  int error = ErrorOf(fsync(descriptor));
  // A file system that cannot sync a folder has nothing to sync there.
  if (error == EINVAL) error = 0;
  close(descriptor);
  return error;
}

void Remove(const char* name) { unlink(name); }

namespace {

// What each error number of the system means: its failure code and the
// cause that the explanation names.
struct Mapping {
  int error;
  int code;
  Cause cause;
};

const Mapping kMappings[] = {
    {ENOENT, kFileNotFound, Cause::NoSuchFile},
    {ENOTDIR, kPathNotFound, Cause::NoSuchFolder},
    {EMFILE, kTooManyOpenFiles, Cause::TooManyFiles},
    {ENFILE, kTooManyOpenFiles, Cause::TooManyFiles},
    {EACCES, kAccessDenied, Cause::NotAllowed},
    {EPERM, kAccessDenied, Cause::NotAllowed},
    {EISDIR, kAccessDenied, Cause::IsAFolder},
    {EROFS, kAccessDenied, Cause::ReadOnly},
    // A socket, or a device without its driver, cannot be opened.
    {ENXIO, kAccessDenied, Cause::NotAFile},
    {ENOSPC, kDiskWriteError, Cause::DiskFull},
    {EDQUOT, kDiskWriteError, Cause::DiskFull},
    // A file past the size that the system or a limit allows.
    {EFBIG, kDiskWriteError, Cause::DiskFull},
    {EIO, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ENAMETOOLONG, ENAMETOOLONG, Cause::NameTooLong},
    {ELOOP, ELOOP, Cause::LinkLoop},
    {EPIPE, EPIPE, Cause::ConsoleGone},
};

const Mapping* MappingOf(int error) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.error == error) return &mapping;
  }
  return nullptr;
}

}  // namespace

int FailureCodeOf(int error, const char* name) {
  const Mapping* mapping = MappingOf(error);
  int code = mapping != nullptr ? mapping->code : error;
  // A missing file in a missing directory is a missing path.
  if (code == kFileNotFound && name != nullptr) {
    if (const char* slash = std::strrchr(name, '/')) {
      char directory[256];
      const size_t length = static_cast<size_t>(slash - name) + 1;
      if (length < sizeof directory) {
        std::memcpy(directory, name, length);
        directory[length] = '\0';
        struct stat status;
        if (stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
          code = kPathNotFound;
        }
      }
    }
  }
  if (code < 1 || code > 255) code = 255;
  return code;
}

Cause CauseOf(int error, const char* name, bool creating) {
  const Mapping* mapping = MappingOf(error);
  if (mapping == nullptr) return Cause::OtherFailure;
  if (mapping->cause == Cause::NoSuchFile && FailureCodeOf(error, name) == kPathNotFound) {
    return Cause::NoSuchFolder;
  }
  if (mapping->cause != Cause::NotAllowed || name == nullptr) return mapping->cause;
  // Access denied: to a file that is there, or to its folder.
  struct stat status;
  if (stat(name, &status) != 0) return creating ? Cause::FolderNotWritable : Cause::NotAllowed;
  if (!S_ISREG(status.st_mode)) return S_ISDIR(status.st_mode) ? Cause::IsAFolder : Cause::NotAFile;
  if (!creating) return Cause::NotAllowed;
  return access(name, W_OK) != 0 ? Cause::ReadOnly : Cause::FolderNotWritable;
}

}  // namespace platform
