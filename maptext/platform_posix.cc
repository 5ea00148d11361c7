// The operating-system boundary on POSIX systems, its file half: opening,
// the place of an output, scratch files, reading, writing, putting in
// place, and what the errors mean.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
// Each entry of the way is opened as itself, never followed, so that what
// is checked of it (its kind, its owner) and what is used of it (a link's
// target, a folder's entries) come from one descriptor: nobody can swap
// another entry in between.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kEntryFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
constexpr bool kEntriesHeld = true;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr bool kEntriesHeld = false;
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

// Opens the entry `name` of `folder` as itself into `entry`, with its
// status. Where the system cannot hold an entry without following it,
// `entry` stays -1 and the status is read by name.
int OpenEntry(int folder, const char* name, int& entry, struct stat& status) {
  entry = -1;
  if constexpr (kEntriesHeld) {
#ifdef O_PATH
    entry = Retrying([&] { return openat(folder, name, kEntryFlags); });
#endif
    if (entry < 0) return errno;
    if (fstat(entry, &status) == 0) return 0;
    const int error = errno;
    close(entry);
    entry = -1;
    return error;
  }
  return ErrorOf(fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW));
}

// Whether somebody else may rename the entries of `folder`: then a link
// read by its name may have been swapped since its owner was read.
bool OthersMayRenameIn(int folder) {
  struct stat status;
  if (fstat(folder, &status) != 0) return true;
  if ((status.st_mode & S_ISVTX) != 0) return false;
  return status.st_uid != geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Why the link `name` of `folder`, whose status is `status`, may not be
// followed, or PlaceRefusal::None.
PlaceRefusal RefusalOfLink(int folder, const struct stat& status) {
  if (!MayFollowLinkOf(status.st_uid)) return PlaceRefusal::OthersLink;
  if (!kEntriesHeld && OthersMayRenameIn(folder)) return PlaceRefusal::LinkInSharedFolder;
  return PlaceRefusal::None;
}

// Puts the target of the link `name`, held as `entry` where the system
// allows, which stands in `place.path` from `walk.at` to `end`, in its
// place there, and goes on from where it begins: from the top for a target
// that begins with "/".
int FollowLink(Walk& walk, int entry, const char* name, size_t end) {
  char (&path)[kPlacePathSize] = walk.place.path;
  if (++walk.hops > 40) return ELOOP;
  char target[kPlacePathSize];
  const ssize_t length =
      entry >= 0 ? readlinkat(entry, "", target, sizeof target - 1)
                 : readlinkat(static_cast<int>(walk.place.folder), name, target, sizeof target - 1);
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

// The next step of a walk from the entry `name`, opened as `entry` (or -1)
// with its status `status`: a link followed, a folder entered, or the end.
// Takes `entry` over.
int StepFrom(Walk& walk, int entry, const char* name, size_t end, const struct stat& status,
             bool& arrived) {
  OutputPlace& place = walk.place;
  const int folder = static_cast<int>(place.folder);
  int error = 0;
  if (S_ISLNK(status.st_mode)) {
    if (const PlaceRefusal refusal = RefusalOfLink(folder, status); refusal != PlaceRefusal::None) {
      place.path[end] = '\0';
      error = RefusePlace(place, refusal, status.st_uid);
    } else {
      error = FollowLink(walk, entry, name, end);
    }
  } else if (place.path[end] == '\0') {
    place.exists = true;
    arrived = true;
  } else if (!S_ISDIR(status.st_mode)) {
    error = ENOTDIR;
  } else if (entry >= 0) {
    // The folder checked is the folder held.
    close(folder);
    place.folder = entry;
    walk.at = end;
    return 0;
  } else {
    error = EnterFolder(walk, name);
    walk.at = end;
  }
  if (entry >= 0) close(entry);
  return error;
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
    int entry = -1;
    if (const int error = OpenEntry(static_cast<int>(place.folder), name, entry, status)) {
      // No file of that name: the result is a new file.
      if (error == ENOENT && last) return 0;
      return error;
    }
    bool arrived = false;
    if (const int error = StepFrom(walk, entry, name, end, status, arrived)) return error;
    if (arrived) return 0;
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

// The owner of the file that `place` replaces, where the system allows
// it, then its permission bits, which a change of owner can clear, for
// the new file `descriptor`.
int GiveModeOfPlace(const OutputPlace& place, int descriptor) {
  if (fchown(descriptor, static_cast<uid_t>(place.owner), static_cast<gid_t>(place.group)) != 0) {
    // Only the superuser may give a file away: the result is the user's.
  }
  return ErrorOf(fchmod(descriptor, static_cast<mode_t>(place.mode)));
}

// The scratch name of attempt `attempt` of the output at `place`.
void ScratchNameOf(const OutputPlace& place, int attempt, char* scratchName, int size) {
  const char* leaf = LeafOf(place);
  std::snprintf(scratchName, static_cast<size_t>(size), "%.*s.%d-%d.part",
                ScratchStemLength(leaf, '/'), leaf, static_cast<int>(getpid()), attempt);
}

// Creates the scratch file of `place` without a name, in its folder: nobody
// else can open it while it gets the owner and permissions of the result
// (a new file's are those the folder gives, a default ACL's included).
int CreateUnnamed(const OutputPlace& place, int& descriptor) {
#ifdef O_TMPFILE
  descriptor = Retrying([&] {
    return openat(static_cast<int>(place.folder), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  });
  if (descriptor < 0) return errno;
  // Locked from the start, so that no run takes it for a killed run's once
  // it has a name.
  flock(descriptor, LOCK_EX | LOCK_NB);
  const int error = place.exists ? GiveModeOfPlace(place, descriptor) : 0;
  if (error != 0) close(descriptor);
  return error;
#else
  (void)place;
  (void)descriptor;
  return EOPNOTSUPP;
#endif
}

// Gives the unnamed file `descriptor` a scratch name beside `place`.
// EXDEV: the system cannot name it here.
int NameScratch(const OutputPlace& place, int descriptor, char* scratchName, int size) {
  const int folder = static_cast<int>(place.folder);
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  for (int attempt = 0;; ++attempt) {
    ScratchNameOf(place, attempt, scratchName, size);
    // Through the process's own entry for the descriptor; without one, as
    // the descriptor itself, which the superuser may.
    int result = linkat(AT_FDCWD, self, folder, scratchName, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
    if (result != 0 && errno == ENOENT) result = linkat(descriptor, "", folder, scratchName, AT_EMPTY_PATH);
#endif
    if (result == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EACCES || errno == EROFS) {
      return errno;
    }
    return EXDEV;
  }
}

// Creates the scratch file of `place` under its name, private to the user,
// and locked.
int CreateNamed(const OutputPlace& place, char* scratchName, int size, int& descriptor) {
  const int folder = static_cast<int>(place.folder);
  for (int attempt = 0;; ++attempt) {
    ScratchNameOf(place, attempt, scratchName, size);
    descriptor = Retrying([&] {
      return openat(folder, scratchName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
    if (status.st_nlink > 0) return 0;
    close(descriptor);
  }
}

// Puts the scratch file of a new output under its name only while no file
// has that name. EEXIST when one has.
int PlaceNew(int folder, const char* scratchName, const char* leaf) {
#ifdef RENAME_NOREPLACE
  if (renameat2(folder, scratchName, folder, leaf, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A file system that cannot rename so: a second link, which never
  // replaces, and the scratch name removed.
  if (linkat(folder, scratchName, folder, leaf, 0) != 0) return errno;
  unlinkat(folder, scratchName, 0);
  return 0;
}

// Whether the entry `leaf` of `folder` is a regular file of the user's
// own, such as the result of another run that finished first.
bool IsOwnFile(int folder, const char* leaf) {
  struct stat status;
  return fstatat(folder, leaf, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         status.st_uid == geteuid();
}

// A folder swept for the scratch files of killed runs: its entries are read
// once in a run, however many outputs go into it, and what looked like a
// scratch file is kept to be judged for each output's own name.
struct SweptFolder {
  FileIdentity folder;
  std::vector<std::string> candidates;
};
std::vector<SweptFolder> sweptFolders;

SweptFolder Sweep(int folder, const FileIdentity& identity) {
  SweptFolder swept{identity, {}};
  const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return swept;
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    close(listed);
    return swept;
  }
  while (const dirent* entry = readdir(entries)) {
    if (LooksLikeScratchName(entry->d_name)) swept.candidates.emplace_back(entry->d_name);
  }
  closedir(entries);
  return swept;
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
  if (place.exists) {
    place.identity = IdentityOf(status);
    place.mode = static_cast<uint32_t>(status.st_mode & 07777);
    place.owner = static_cast<uint32_t>(status.st_uid);
    place.group = static_cast<uint32_t>(status.st_gid);
  }
  const int folder = static_cast<int>(place.folder);
  const char* leaf = LeafOf(place);
  struct stat folderStatus;
  if (fstat(folder, &folderStatus) != 0) return errno;
  place.folderIdentity = IdentityOf(folderStatus);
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
  return ErrorOf(faccessat(folder, leaf, W_OK, 0));
}

void ReleasePlace(OutputPlace& place) {
  if (place.folder >= 0) close(static_cast<int>(place.folder));
  place.folder = -1;
}

void RemoveStaleScratch(const OutputPlace& place) {
  const int folder = static_cast<int>(place.folder);
  const FileIdentity& identity = place.folderIdentity;
  auto swept = std::find_if(sweptFolders.begin(), sweptFolders.end(), [&identity](const SweptFolder& earlier) {
    return earlier.folder.volume == identity.volume && earlier.folder.file == identity.file;
  });
  if (swept == sweptFolders.end()) swept = sweptFolders.insert(sweptFolders.end(), Sweep(folder, identity));
  const char* stem = LeafOf(place);
  const int stemLength = ScratchStemLength(stem, '/');
  std::erase_if(swept->candidates, [&](const std::string& name) {
    if (!IsScratchNameOf(name.c_str(), stem, stemLength)) return false;
    RemoveIfStale(folder, name.c_str());
    return true;
  });
}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  const int folder = static_cast<int>(place.folder);
  int descriptor = -1;
  int error = CreateUnnamed(place, descriptor);
  if (error == 0) {
    error = NameScratch(place, descriptor, scratchName, size);
    if (error == 0) {
      handle = descriptor;
      return 0;
    }
    close(descriptor);
    // Where the unnamed file cannot be named, it is made under its name.
    if (error != EXDEV) return error;
  } else if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
    return error;
  }
  error = CreateNamed(place, scratchName, size, descriptor);
  if (error != 0) return error;
  // Private until it has the result's permissions, which it then gets at
  // once: it is never open to more users than the result will be.
  if (!place.exists) {
    const mode_t mask = umask(0);
    umask(mask);
    error = ErrorOf(fchmod(descriptor, 0666 & ~mask));
  } else {
    error = GiveModeOfPlace(place, descriptor);
  }
  if (error != 0) {
    close(descriptor);
    unlinkat(folder, scratchName, 0);
    return error;
  }
  handle = descriptor;
  return 0;
}

void RemoveScratch(const OutputPlace& place, const char* scratchName) {
  unlinkat(static_cast<int>(place.folder), scratchName, 0);
}

// The scratch file stays open, and locked, through the rename. A new
// result takes its name only while no file has it, or the user's own file
// that appeared since the place was found (another run's result, which the
// later result replaces); anything else that appeared there, a link of
// somebody else's above all, is not replaced.
int Replace(Handle&, const OutputPlace& place, const char* scratchName) {
  const int folder = static_cast<int>(place.folder);
  const char* leaf = LeafOf(place);
  if (!place.exists) {
    const int error = PlaceNew(folder, scratchName, leaf);
    if (error != EEXIST || !IsOwnFile(folder, leaf)) return error;
  }
  return ErrorOf(renameat(folder, scratchName, folder, leaf));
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

int WriteWords(Handle handle, const unsigned char* data, int size, int& written) {
  return Write(handle, data, size, written);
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

std::string ComparableName(std::string_view name) { return std::string(name); }

bool AddMapNames(const std::string& name, std::vector<std::string>& names) {
  names.push_back(name);
  return true;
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
    // A new output's name, taken by another file since its place was found.
    {EEXIST, kAccessDenied, Cause::NameTaken},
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
  // An error that no mapping names is a failure of no known kind, so that
  // no status of its own (such as 64, ENONET) passes for another meaning.
  int code = mapping != nullptr ? mapping->code : kGeneralDeviceFailure;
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
