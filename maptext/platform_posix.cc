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

// How a folder on the way to an output is held: for its entries only,
// where the system allows, so that a folder the user may write but not
// read (a drop box) can be held too. A link is never opened as a folder.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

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

// Refuses the entry in `place.path` for `refusal`, before any work.
int RefusePlace(OutputPlace& place, PlaceRefusal refusal) {
  place.refusal = refusal;
  return EACCES;
}

// Refuses the entry in `place.path` of the user `owner` for `refusal`.
int RefusePlace(OutputPlace& place, PlaceRefusal refusal, uid_t owner) {
  OwnerNameOf(owner, place.ownerName);
  return RefusePlace(place, refusal);
}

// The last part of the path of `place`: the name of its file in its folder.
const char* LeafOf(const OutputPlace& place) {
  const char* slash = std::strrchr(place.path, '/');
  return slash == nullptr ? place.path : slash + 1;
}

// Whether the system marks the entry `name` of the folder `folder` (or the
// folder itself, for an empty name) append-only or immutable, so that not
// even its owner may replace it or, for a folder, move an entry out of it.
// Where that cannot be told, it is taken as not marked.
bool MarkedUnchangeable(int folder, const char* name) {
#ifdef __linux__
  struct statx attributes {};
  const int flags = name[0] == '\0' ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
  if (statx(folder, name, flags, STATX_TYPE, &attributes) != 0) return false;
  const auto marks = static_cast<uint64_t>(STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
  return (attributes.stx_attributes & attributes.stx_attributes_mask & marks) != 0;
#else
  (void)folder;
  (void)name;
  return false;
#endif
}

// Whether something is mounted over the entry `name` of `folder`, whose
// status is `folderStatus`: a rename cannot replace it.
bool MountedOver(int folder, const char* name, const struct stat& status,
                 const struct stat& folderStatus) {
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
  struct statx attributes {};
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &attributes) == 0 &&
      (attributes.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (attributes.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#else
  (void)folder;
  (void)name;
#endif
  // A mount of another file system shows in its device.
  return status.st_dev != folderStatus.st_dev;
}

// Whether a file of `owner` in the folder of `folderStatus` is one that the
// run may take the place of. In a folder that keeps its entries to their
// owners (the sticky bit), the system lets only the file's owner, the
// folder's owner and the superuser replace it; and the superuser replaces
// no file there that another user keeps in a folder that everybody may
// write (the rule by which the system protects such files from being
// opened), so that no result lands where that user expects a file of
// their own.
bool MayTakeThePlaceOf(uid_t owner, const struct stat& folderStatus) {
  if ((folderStatus.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = geteuid();
  if (owner == user) return true;
  if (user != 0) return folderStatus.st_uid == user;
  return (folderStatus.st_mode & S_IWOTH) == 0 || owner == folderStatus.st_uid;
}

// Whether a link of `owner` may be followed: only the user's own links
// and the superuser's are. Anybody else's link, wherever it stands, could
// lead the result over a file that the user never named.
bool MayFollowLinkOf(uid_t owner) { return owner == geteuid() || owner == 0; }

// The walk from an output's name to its place, one entry at a time from a
// folder held open: `place.path` holds the name with every link met so far
// replaced by where it leads, and `at` where the next entry begins in it.
struct Walk {
  OutputPlace& place;
  size_t at = 0;
  int hops = 0;
};

// Holds the folder `name` of the folder held in `walk` in its stead.
int EnterFolder(Walk& walk, const char* name) {
  const int folder = Retrying([&] {
    return openat(static_cast<int>(walk.place.folder), name, kFolderFlags);
  });
  if (folder < 0) return errno;
  close(static_cast<int>(walk.place.folder));
  walk.place.folder = folder;
  return 0;
}

// Puts the target of the link `name`, which stands in `place.path` from
// `walk.at` to `end`, in its place there, and goes on from where it
// begins: from the top for a target that begins with "/".
int FollowLink(Walk& walk, const char* name, size_t end) {
  char (&path)[kPlacePathSize] = walk.place.path;
  if (++walk.hops > 40) return ELOOP;
  char target[kPlacePathSize];
  const ssize_t length =
      readlinkat(static_cast<int>(walk.place.folder), name, target, sizeof target - 1);
  if (length < 0) return errno;
  const size_t kept = target[0] == '/' ? 0 : walk.at;
  const size_t rest = std::strlen(path + end);
  if (kept + static_cast<size_t>(length) + rest >= sizeof path) return ENAMETOOLONG;
  std::memmove(path + kept + length, path + end, rest + 1);
  std::memcpy(path + kept, target, static_cast<size_t>(length));
  walk.at = kept;
  if (kept == 0 && target[0] == '/') {
    const int top = Retrying([] { return open("/", kFolderFlags); });
    if (top < 0) return errno;
    close(static_cast<int>(walk.place.folder));
    walk.place.folder = top;
  }
  return 0;
}

// Walks `place.path` to the file it names, holding each folder on the way
// in turn, until the folder of that file is held; its status, when it
// exists, into `status`.
int WalkToPlace(OutputPlace& place, struct stat& status) {
  Walk walk{place};
  char (&path)[kPlacePathSize] = place.path;
  for (;;) {
    while (path[walk.at] == '/') ++walk.at;
    size_t end = walk.at;
    while (path[end] != '\0' && path[end] != '/') ++end;
    // A name that ends in "/" (or in "." or "..") names a folder.
    if (end == walk.at) return EISDIR;
    char name[kPlacePathSize];
    std::memcpy(name, path + walk.at, end - walk.at);
    name[end - walk.at] = '\0';
    const bool last = path[end] == '\0';
    const bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    if (dots && last) return EISDIR;
    if (dots) {
      if (name[1] == '.') {
        if (const int error = EnterFolder(walk, name)) return error;
      }
      walk.at = end;
      continue;
    }
    if (fstatat(static_cast<int>(place.folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // No file of that name: the result is a new file.
      if (errno == ENOENT && last) return 0;
      return errno;
    }
    if (S_ISLNK(status.st_mode)) {
      if (!MayFollowLinkOf(status.st_uid)) {
        path[end] = '\0';
        return RefusePlace(place, PlaceRefusal::OthersLink, status.st_uid);
      }
      if (const int error = FollowLink(walk, name, end)) return error;
      continue;
    }
    if (last) {
      place.exists = true;
      return 0;
    }
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    if (const int error = EnterFolder(walk, name)) return error;
    walk.at = end;
  }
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
  if (std::strlen(name) >= sizeof place.path) return ENAMETOOLONG;
  if (name[0] == '\0') return ENOENT;
  std::strcpy(place.path, name);
  place.folder = Retrying([&] { return open(name[0] == '/' ? "/" : ".", kFolderFlags); });
  if (place.folder < 0) return errno;
  struct stat status;
  if (const int error = WalkToPlace(place, status)) return error;
  const int folder = static_cast<int>(place.folder);
  const char* leaf = LeafOf(place);
  struct stat folderStatus;
  if (fstat(folder, &folderStatus) != 0) return errno;
  // A folder that lets no entry be moved out of it would keep the scratch
  // file for ever.
  if (MarkedUnchangeable(folder, "")) {
    return RefusePlace(place, PlaceRefusal::FolderMarked);
  }
  if (!place.exists) return 0;
  if (const int refusal = RefusalOf(status)) return refusal;
  if (MountedOver(folder, leaf, status, folderStatus)) {
    return RefusePlace(place, PlaceRefusal::MountPoint);
  }
  if (!MayTakeThePlaceOf(status.st_uid, folderStatus)) {
    return RefusePlace(place, PlaceRefusal::OthersFile, status.st_uid);
  }
  if (MarkedUnchangeable(folder, leaf)) {
    return RefusePlace(place, PlaceRefusal::Unchangeable);
  }
  // The result would take the place of a file that the user keeps from
  // being written.
  if (faccessat(folder, leaf, W_OK, 0) != 0) return errno;
  place.identity = IdentityOf(status);
  place.mode = static_cast<uint32_t>(status.st_mode & 07777);
  place.owner = static_cast<uint32_t>(status.st_uid);
  place.group = static_cast<uint32_t>(status.st_gid);
  return 0;
}

void ReleasePlace(OutputPlace& place) {
  if (place.folder >= 0) close(static_cast<int>(place.folder));
  place.folder = -1;
}

void RemoveStaleScratch(const OutputPlace& place) {
  const char* stem = LeafOf(place);
  const int stemLength = ScratchStemLength(stem, '/');
  const int folder = openat(static_cast<int>(place.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* entries = fdopendir(folder);
  if (entries == nullptr) {
    close(folder);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (IsScratchNameOf(entry->d_name, stem, stemLength)) RemoveIfStale(dirfd(entries), entry->d_name);
  }
  closedir(entries);
}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  int descriptor = -1;
  const int folder = static_cast<int>(place.folder);
  const char* leaf = LeafOf(place);
  const int kept = ScratchStemLength(leaf, '/');
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%.*s.%d-%d.part", kept, leaf,
                  static_cast<int>(getpid()), attempt);
    descriptor = Retrying([&] {
      return openat(folder, scratchName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) return errno;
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
      unlinkat(folder, scratchName, 0);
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
      unlinkat(folder, scratchName, 0);
      return error;
    }
  }
  handle = descriptor;
  return 0;
}

void RemoveScratch(const OutputPlace& place, const char* scratchName) {
  unlinkat(static_cast<int>(place.folder), scratchName, 0);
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

void StartWriteBack(Handle handle, int64_t offset, int64_t size) {
#ifdef __linux__
  sync_file_range(static_cast<int>(handle), offset, size, SYNC_FILE_RANGE_WRITE);
#else
  (void)handle;
  (void)offset;
  (void)size;
#endif
}

int Flush(Handle handle) { return ErrorOf(fsync(static_cast<int>(handle))); }

int Close(Handle handle) { return ErrorOf(close(static_cast<int>(handle))); }

// The scratch file stays open, and locked, through the rename.
int Replace(Handle&, const OutputPlace& place, const char* scratchName) {
  const int folder = static_cast<int>(place.folder);
  return ErrorOf(renameat(folder, scratchName, folder, LeafOf(place)));
}

int SyncFolder(const OutputPlace& place, bool& synced) {
  synced = false;
  const int folder = Retrying([&] {
    return openat(static_cast<int>(place.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
  // A folder that the user may write but not read cannot be synced.
  if (folder < 0) return errno == EACCES ? 0 : errno;
  const int error = ErrorOf(fsync(folder));
  close(folder);
  // A file system that cannot sync a folder says so.
  if (error == EINVAL) return 0;
  synced = error == 0;
  return error;
}

bool IsFolder(const char* name) {
  struct stat status;
  return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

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
  // Any other error beyond an exit status is a failure of no known kind;
  // 255 stays the status of an interrupt.
  if (code < 1 || code > 254) code = kGeneralDeviceFailure;
  return code;
}

Cause CauseOf(int error, const char* name) {
  const Mapping* mapping = MappingOf(error);
  if (mapping == nullptr) return Cause::OtherFailure;
  if (mapping->cause == Cause::NoSuchFile && FailureCodeOf(error, name) == kPathNotFound) {
    return Cause::NoSuchFolder;
  }
  if (mapping->cause != Cause::NotAllowed || name == nullptr) return mapping->cause;
  // Access denied: to a file that is there, or to its folder.
  struct stat status;
  if (stat(name, &status) != 0 || S_ISREG(status.st_mode)) return Cause::NotAllowed;
  return S_ISDIR(status.st_mode) ? Cause::IsAFolder : Cause::NotAFile;
}

Cause CauseAtPlace(int error, OutputPlace& place, FailureSite site) {
  // Something mounted over the name cannot be replaced.
  if (error == EBUSY && site == FailureSite::Replacing) return Cause::MountPoint;
  const Mapping* mapping = MappingOf(error);
  if (mapping == nullptr) return Cause::OtherFailure;
  if (mapping->cause != Cause::NotAllowed) return mapping->cause;
  const int folder = static_cast<int>(place.folder);
  if (folder < 0) return site == FailureSite::CreateForWriting ? Cause::FolderNotWritable : Cause::NotAllowed;
  if (MarkedUnchangeable(folder, "")) return Cause::FolderMarked;
  const char* leaf = LeafOf(place);
  struct stat status;
  struct stat folderStatus;
  const bool exists = fstatat(folder, leaf, &status, AT_SYMLINK_NOFOLLOW) == 0;
  switch (site) {
    case FailureSite::CreateForWriting:
      if (exists && !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? Cause::IsAFolder : Cause::NotAFile;
      }
      return exists && faccessat(folder, leaf, W_OK, 0) != 0 ? Cause::ReadOnly
                                                              : Cause::FolderNotWritable;
    case FailureSite::Replacing:
      if (exists && fstat(folder, &folderStatus) == 0 &&
          !MayTakeThePlaceOf(status.st_uid, folderStatus)) {
        OwnerNameOf(status.st_uid, place.ownerName);
        return Cause::OthersFile;
      }
      if (exists && MarkedUnchangeable(folder, leaf)) return Cause::Unchangeable;
      return Cause::MayNotReplace;
    default: return Cause::WriteRefused;
  }
}

}  // namespace platform
