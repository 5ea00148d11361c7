// The Windows side of the platform boundary, its file half. Error numbers
// here are the system's own (GetLastError), most of which already are the
// failure codes: 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "maptext/platform.h"
#include "maptext/platform_windows.h"
#include "maptext/status.h"

// After windows.h, which platform_windows.h includes.
#include <aclapi.h>

namespace platform {

namespace {

// A name in wide characters for the file calls.
using WideName = wchar_t[kPlacePathSize];

// `name` read in the code page `codePage` into `wide`; false when it is
// not text of that code page.
bool Widen(const char* name, UINT codePage, WideName& wide) {
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  return MultiByteToWideChar(codePage, flags, name, -1, wide, kPlacePathSize) != 0;
}

// The name of an output, in UTF-8 (the fixed names are ASCII, and a name
// from the command line is read as UTF-8), in wide characters; an empty
// name when it is not UTF-8.
struct OutputName {
  WideName wide;
  explicit OutputName(const char* name) {
    if (!Widen(name, CP_UTF8, wide)) wide[0] = L'\0';
  }
};

// `wide` in UTF-8 into `name` of `size` bytes; false when it does not fit.
bool Utf8Of(const wchar_t* wide, char* name, int size) {
  return WideCharToMultiByte(CP_UTF8, 0, wide, -1, name, size, nullptr, nullptr) != 0;
}

// Opens the existing file `name` for reading. A name comes as bytes, and
// the code page they are in is not told: a name from an editor's answers
// file is mostly UTF-8, a typed one in the console's input code page, and
// one from an older tool in the system's ANSI code page. Each reading of
// the name is tried in that order until one names a file; a name in ASCII
// reads the same in all of them and is tried once.
HANDLE OpenNamed(const char* name) {
  const UINT consolePage = GetConsoleCP() != 0 ? GetConsoleCP() : GetOEMCP();
  const UINT codePages[] = {CP_UTF8, consolePage, CP_ACP};
  WideName tried[3];
  DWORD firstError = 0;
  for (int page = 0; page < 3; ++page) {
    if (!Widen(name, codePages[page], tried[page])) continue;
    bool seen = false;
    for (int earlier = 0; earlier < page; ++earlier) {
      seen = seen || std::wcscmp(tried[earlier], tried[page]) == 0;
    }
    if (seen) continue;
    // Without backup semantics a directory cannot be opened: access denied.
    const HANDLE file = CreateFileW(
        tried[page], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (firstError == 0) firstError = error;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) break;
  }
  // The failure of the first reading tells what the name meant.
  SetLastError(firstError != 0 ? firstError : ERROR_INVALID_NAME);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  const HANDLE file = OpenNamed(name);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // Only a file on a disk has an end and can be read again from its first
  // byte: a device or a pipe is refused like a directory.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return ERROR_ACCESS_DENIED;
  }
  handle = ToHandle(file);
  identity = IdentityOf(handle);
  return 0;
}

FileIdentity IdentityOf(Handle handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(FromHandle(handle), &information)) {
    return IdentityOf(information);
  }
  // Wine gives no such information for a standard handle that it was
  // handed as a Unix file (`Tarsel.exe < MAP-CC2`), but the file's ID, and
  // a volume of 0 for one it cannot tell. Their low bits are the volume
  // serial number and the file index above. A console or pipe holds no
  // content that an output could overwrite.
  FILE_ID_INFO id;
  if (GetFileType(FromHandle(handle)) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(FromHandle(handle), FileIdInfo, &id, sizeof id)) {
    return {};
  }
  uint64_t file = 0;
  CopyMemory(&file, id.FileId.Identifier, sizeof file);
  return {id.VolumeSerialNumber & 0xFFFFFFFFu, file};
}

namespace {

// Whether the security identifier `owner` is the user's own, or that of
// the administrators or the system, whose links are trusted as the
// superuser's are elsewhere.
bool IsTrustedOwner(PSID owner) {
  if (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid)) {
    return true;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
  CloseHandle(token);
  return known && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) != 0;
}

// Whether the entry `path` is a reparse point (a symbolic link or a
// junction) of another user's, whose name then goes into `ownerName`. A
// reparse point whose owner cannot be told is taken as another user's.
bool IsOthersReparsePoint(const char* path, char (&ownerName)[kOwnerNameSize]) {
  const OutputName wide(path);
  const DWORD attributes = GetFileAttributesW(wide.wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  std::snprintf(ownerName, sizeof ownerName, "%s", "(unknown)");
  const HANDLE entry = CreateFileW(wide.wide, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return true;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const bool known = GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                     nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS;
  CloseHandle(entry);
  bool others = true;
  if (known) {
    others = !IsTrustedOwner(owner);
    char name[kOwnerNameSize];
    char domain[kOwnerNameSize];
    DWORD nameSize = sizeof name;
    DWORD domainSize = sizeof domain;
    SID_NAME_USE use;
    if (LookupAccountSidA(nullptr, owner, name, &nameSize, domain, &domainSize, &use)) {
      std::snprintf(ownerName, sizeof ownerName, "%s", name);
    }
  }
  LocalFree(descriptor);
  return others;
}

// Refuses a reparse point of another user's on the way to the output
// `name`: under the name itself or among its folders. Its path goes into
// `place.path`.
int RefuseOthersReparsePoints(const char* name, OutputPlace& place) {
  const size_t length = std::strlen(name);
  for (size_t end = 1; end <= length; ++end) {
    if (end < length && name[end] != '\\' && name[end] != '/') continue;
    // A drive ("C:") and the root of a path are no entries.
    if (name[end - 1] == ':' || name[end - 1] == '\\' || name[end - 1] == '/') continue;
    char prefix[kPlacePathSize];
    std::snprintf(prefix, sizeof prefix, "%.*s", static_cast<int>(end), name);
    if (IsOthersReparsePoint(prefix, place.ownerName)) {
      std::snprintf(place.path, sizeof place.path, "%s", prefix);
      place.refusal = PlaceRefusal::OthersLink;
      return ERROR_ACCESS_DENIED;
    }
  }
  return 0;
}

}  // namespace

int FindOutputPlace(const char* name, OutputPlace& place) {
  place = {};
  if (std::strlen(name) >= sizeof place.path) return ERROR_FILENAME_EXCED_RANGE;
  std::strcpy(place.path, name);
  if (const int error = RefuseOthersReparsePoints(name, place)) return error;
  // Names are compared by the file they lead to: Windows takes them in any
  // case, and a second name can be a link.
  const HANDLE file = CreateFileW(
      OutputName(name).wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // No file of that name: the result is a new file. Wine cannot open a
    // Unix device or FIFO that way at all, which is no file either.
    const int error = LastError();
    if (error == ERROR_INVALID_PARAMETER) return ERROR_ACCESS_DENIED;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
  }
  // A device, a directory or a read-only file cannot take the result.
  BY_HANDLE_FILE_INFORMATION information;
  int error = GetFileType(file) != FILE_TYPE_DISK ? ERROR_ACCESS_DENIED : 0;
  if (error == 0 && !GetFileInformationByHandle(file, &information)) error = LastError();
  if (error == 0) place.identity = IdentityOf(information);
  if (error == 0 && (information.dwFileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    error = ERROR_ACCESS_DENIED;
  }
  // The file's own path: through a symbolic link the result goes to the
  // file it names, and the link stays.
  WideName final;
  if (error == 0 && (GetFinalPathNameByHandleW(file, final, kPlacePathSize, FILE_NAME_NORMALIZED) >=
                         static_cast<DWORD>(kPlacePathSize) ||
                     !Utf8Of(final, place.path, sizeof place.path))) {
    error = ERROR_FILENAME_EXCED_RANGE;
  }
  CloseHandle(file);
  if (error != 0) return error;
  place.exists = true;
  place.mode = information.dwFileAttributes;
  return 0;
}

void ReleasePlace(OutputPlace&) {}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  // The attributes that a replaced file keeps; its access rights come
  // from its folder, as those of a new file do.
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = place.exists && (place.mode & kKept) != 0 ? place.mode & kKept
                                                                     : FILE_ATTRIBUTE_NORMAL;
  const int kept = ScratchStemLength(place.path, '\\');
  for (int attempt = 0;; ++attempt) {
    std::snprintf(scratchName, static_cast<size_t>(size), "%.*s.%lu-%d.part", kept, place.path,
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    const HANDLE file = CreateFileW(OutputName(scratchName).wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle = ToHandle(file);
      return 0;
    }
    const int error = LastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
}

namespace {

// Whether the process `id` is running. A scratch name holds the number of
// the process that writes it; a run between closing its scratch file and
// moving it into place holds it no longer, but is still running.
bool IsRunning(unsigned long id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace

void RemoveStaleScratch(const OutputPlace& place) {
  // A scratch file that a running program writes is open without leave to
  // delete it, so that deleting fails for it, and one whose process still
  // runs is left alone: only a killed run's goes.
  const int kept = ScratchStemLength(place.path, '\\');
  int stemStart = 0;
  for (int i = 0; i < kept; ++i) {
    if (place.path[i] == '\\' || place.path[i] == '/') stemStart = i + 1;
  }
  char pattern[kScratchNameSize];
  std::snprintf(pattern, sizeof pattern, "%.*s.*.part", kept, place.path);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(OutputName(pattern).wide, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char entry[kScratchNameSize];
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !Utf8Of(found.cFileName, entry, sizeof entry) ||
        !IsScratchNameOf(entry, place.path + stemStart, kept - stemStart)) {
      continue;
    }
    const unsigned long process = std::strtoul(entry + (kept - stemStart) + 1, nullptr, 10);
    if (IsRunning(process)) continue;
    char name[kScratchNameSize];
    std::snprintf(name, sizeof name, "%.*s%s", stemStart, place.path, entry);
    DeleteFileW(OutputName(name).wide);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::string ComparableName(std::string_view name) {
  WideName wide;
  const std::string terminated(name);
  if (!Widen(terminated.c_str(), CP_UTF8, wide)) return terminated;
  // Each part without the dots and blanks that end it, which the file
  // system drops; its letters in upper case, as the file system compares.
  std::wstring comparable;
  size_t partStart = 0;
  for (size_t at = 0;; ++at) {
    const wchar_t c = wide[at];
    if (c == L'\0' || c == L'\\' || c == L'/') {
      size_t end = comparable.size();
      while (end > partStart && (comparable[end - 1] == L'.' || comparable[end - 1] == L' ')) --end;
      // "." and ".." stay what they are.
      const std::wstring_view part(comparable.data() + partStart, comparable.size() - partStart);
      if (part != L"." && part != L"..") comparable.resize(end);
      if (c == L'\0') break;
      comparable += L'\\';
      partStart = comparable.size();
      continue;
    }
    comparable += c;
  }
  if (!comparable.empty()) CharUpperBuffW(comparable.data(), static_cast<DWORD>(comparable.size()));
  char utf8[kScratchNameSize];
  return Utf8Of(comparable.c_str(), utf8, sizeof utf8) ? std::string(utf8) : terminated;
}

int Rewind(Handle handle) {
  LARGE_INTEGER start{};
  return ErrorOf(SetFilePointerEx(FromHandle(handle), start, nullptr, FILE_BEGIN));
}

int Truncate(Handle handle) {
  if (const int error = Rewind(handle)) return error;
  return ErrorOf(SetEndOfFile(FromHandle(handle)));
}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  DWORD count = 0;
  if (!WriteFile(FromHandle(handle), data, static_cast<DWORD>(size), &count, nullptr)) {
    return LastError();
  }
  written = static_cast<int>(count);
  return 0;
}

// Windows writes a file's cache out by itself; FlushFileBuffers waits for it.
void StartWriteBack(Handle, int64_t, int64_t) {}

int Flush(Handle handle) { return ErrorOf(FlushFileBuffers(FromHandle(handle))); }

int Close(Handle handle) { return ErrorOf(CloseHandle(FromHandle(handle))); }

int Replace(Handle& handle, const OutputPlace& place, const char* scratchName) {
  // An open file cannot be moved here: it is closed first.
  const int closed = ErrorOf(CloseHandle(FromHandle(handle)));
  handle = -1;
  if (closed != 0) return closed;
  // Another program that holds `path` open without allowing its deletion
  // keeps it in place: access denied or a sharing violation, both 5. A
  // new result takes its name only while no file has it, or a plain file
  // that appeared since (another run's result); a link or a folder that
  // appeared there is not replaced.
  const OutputName from(scratchName);
  const OutputName to(place.path);
  if (!place.exists) {
    if (MoveFileExW(from.wide, to.wide, MOVEFILE_WRITE_THROUGH)) return 0;
    const int error = LastError();
    const DWORD attributes = GetFileAttributesW(to.wide);
    const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES &&
                           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if ((error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) || !plainFile) {
      return error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error;
    }
  }
  return ErrorOf(MoveFileExW(from.wide, to.wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

// The move itself is written through.
int SyncFolder(const OutputPlace&, bool& synced) {
  synced = true;
  return 0;
}

void RemoveScratch(const OutputPlace&, const char* scratchName) {
  DeleteFileW(OutputName(scratchName).wide);
}

bool IsFolder(const char* name) {
  const DWORD attributes = GetFileAttributesW(OutputName(name).wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// What each error number of the system means: its failure code (0: the
// number itself) and the cause that the explanation names.
struct Mapping {
  int error;
  int code;
  Cause cause;
};

const Mapping kMappings[] = {
    {ERROR_FILE_NOT_FOUND, kFileNotFound, Cause::NoSuchFile},
    {ERROR_PATH_NOT_FOUND, kPathNotFound, Cause::NoSuchFolder},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles, Cause::TooManyFiles},
    {ERROR_ACCESS_DENIED, kAccessDenied, Cause::NotAllowed},
    // A name that no file can have (a control character, one of <>:"|?*).
    {ERROR_INVALID_NAME, kFileNotFound, Cause::InvalidName},
    {ERROR_FILENAME_EXCED_RANGE, 0, Cause::NameTooLong},
    // Another program holds the file.
    {ERROR_SHARING_VIOLATION, kAccessDenied, Cause::InUse},
    // A new output's name, taken by another file since its place was found.
    {ERROR_FILE_EXISTS, kAccessDenied, Cause::NameTaken},
    {ERROR_LOCK_VIOLATION, kAccessDenied, Cause::InUse},
    {ERROR_USER_MAPPED_FILE, kAccessDenied, Cause::InUse},
    {ERROR_CANT_ACCESS_FILE, kAccessDenied, Cause::NotAllowed},
    {ERROR_PRIVILEGE_NOT_HELD, kAccessDenied, Cause::NotAllowed},
    // A name that cannot lead to a directory.
    {ERROR_DIRECTORY, kPathNotFound, Cause::NoSuchFolder},
    {ERROR_BAD_PATHNAME, kPathNotFound, Cause::NoSuchFolder},
    // Links that lead in a circle, or too many links in a row.
    {ERROR_CANT_RESOLVE_FILENAME, kPathNotFound, Cause::LinkLoop},
    // No room left.
    {ERROR_HANDLE_DISK_FULL, kDiskWriteError, Cause::DiskFull},
    {ERROR_DISK_FULL, kDiskWriteError, Cause::DiskFull},
    // The console output has no reader.
    {ERROR_BROKEN_PIPE, 0, Cause::ConsoleGone},
    {ERROR_NO_DATA, 0, Cause::ConsoleGone},
    {ERROR_PIPE_NOT_CONNECTED, 0, Cause::ConsoleGone},
    // The device failed.
    {ERROR_WRITE_PROTECT, 0, Cause::ReadOnly},
    {ERROR_NO_MEDIA_IN_DRIVE, kDriveNotReady, Cause::DeviceFailed},
    {ERROR_DEVICE_NOT_CONNECTED, kDriveNotReady, Cause::DeviceFailed},
    {ERROR_IO_DEVICE, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_DISK_OPERATION_FAILED, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_FILE_CORRUPT, kGeneralDeviceFailure, Cause::DeviceFailed},
    {ERROR_DISK_CORRUPT, kGeneralDeviceFailure, Cause::DeviceFailed},
};

const Mapping* MappingOf(int error) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.error == error) return &mapping;
  }
  return nullptr;
}

}  // namespace

int FailureCodeOf(int error, const char*) {
  const Mapping* mapping = MappingOf(error);
  // An error that no mapping names is a failure of no known kind, so that
  // no status of its own (such as 64, ERROR_NETNAME_DELETED) passes for
  // another meaning.
  int code = mapping == nullptr ? kGeneralDeviceFailure : mapping->code != 0 ? mapping->code : error;
  // The device errors keep their old numbering: 150 write-protected
  // medium, 152 drive not ready, up to 162 general failure.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    code = kDeviceFailureBase + (error - ERROR_WRITE_PROTECT);
  }
  // Any other error beyond an exit status is a failure of no known kind;
  // 255 stays the status of an interrupt.
  if (code < 1 || code > 254) code = kGeneralDeviceFailure;
  return code;
}

namespace {

// Whether the file `name` is a device, which opens without access (Wine
// shows its links as such) though it has no attributes.
bool IsDevice(const char* name) {
  const HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  const bool device = file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return device;
}

}  // namespace

Cause CauseOf(int error, const char* name) {
  const Mapping* mapping = MappingOf(error);
  if (mapping == nullptr) {
    return error > ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE ? Cause::DeviceFailed
                                                                     : Cause::OtherFailure;
  }
  if (mapping->cause != Cause::NotAllowed || name == nullptr) return mapping->cause;
  // Access denied: to a file that is there, or to its folder; a folder and
  // a device are denied as well.
  if (IsDevice(name)) return Cause::NotAFile;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Cause::IsAFolder;
  }
  return Cause::NotAllowed;
}

Cause CauseAtPlace(int error, OutputPlace& place, FailureSite site) {
  const Cause cause = CauseOf(error, place.path);
  if (cause != Cause::NotAllowed) return cause;
  const DWORD attributes = GetFileAttributesW(OutputName(place.path).wide);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  switch (site) {
    case FailureSite::CreateForWriting:
      return exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? Cause::ReadOnly
                                                                   : Cause::FolderNotWritable;
    // A file that another program holds open without leave to delete it
    // cannot be replaced.
    case FailureSite::Replacing: return exists ? Cause::InUse : Cause::MayNotReplace;
    default: return Cause::WriteRefused;
  }
}

}  // namespace platform
