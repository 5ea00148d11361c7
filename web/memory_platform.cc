// The operating-system boundary in the browser: the user's files held in
// memory under their names, the console output and the error stream
// collected, no console input, and the end of a run raised as RunOver for
// the caller. Error numbers are those of Linux, so that every failure
// says what it says there.
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "maptext/platform.h"
#include "web/memory_files.h"

namespace {

// The error numbers of the failures a run in memory can meet.
constexpr int kNoSuchEntry = 2;     // ENOENT
constexpr int kNotAFolder = 20;     // ENOTDIR
constexpr int kIsAFolder = 21;      // EISDIR
constexpr int kNameTooLong = 36;    // ENAMETOOLONG

constexpr platform::Handle kConsoleIn = 0;
constexpr platform::Handle kConsoleOut = 1;
constexpr platform::Handle kErrorOut = 2;

// A stored file: its bytes, shared with the handles that read it, so that
// a file replaced while it is read stays what it was for them.
struct StoredFile {
  std::shared_ptr<const std::string> bytes;
  uint64_t identity = 0;
};

// An open handle uses one half of this: OpenForReading fills `reading`, while CreateScratch leaves
// it null and Write collects in `writing`. Read must therefore only get handles from
// OpenForReading.
struct OpenFile {
  std::shared_ptr<const std::string> reading;  // a file open for reading
  size_t position = 0;
  std::string writing;                         // what an output collected
};

// Keyed by the name exactly as PutFile got it. The platform calls look names up without a leading
// "./", so a file put under "./a" would not be found by OpenForReading.
std::map<std::string, StoredFile> files;
// "." is there from the start because FolderOf gives it for a name without "/"; without it every
// top-level name would seem to lie in a missing folder.
std::set<std::string> folders = {"."};
std::map<platform::Handle, OpenFile> openFiles;
// Starts above the three console handles and only grows, so a closed handle's number is not given
// out again.
platform::Handle nextHandle = 10;
uint64_t nextIdentity = 1;
std::string console;
std::string errors;
memfiles::Progress progress = nullptr;

// `name` without the "./" that may begin it.
std::string Stored(const char* name) {
  // Repeated prefixes go too: "././a" becomes "a", while "../a" stays as it is.
  std::string_view text = name;
  while (text.starts_with("./")) text.remove_prefix(2);
  return std::string(text);
}

// The folder `name`, without the "/" that may end it.
std::string StoredFolder(const char* name) {
  std::string folder = Stored(name);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // "./" is empty by now and means the current folder, which is stored as ".".
  return folder.empty() ? "." : folder;
}

// The folder that `name` lies in: "." for a name without "/".
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : name.substr(0, slash);
}

}  // namespace

namespace memfiles {

void PutFile(const std::string& name, std::string_view bytes) {
  // Replacing a name makes a new string and a new identity; handles already reading keep the old
  // bytes through their own shared pointer. A pointer that FileNamed gave earlier does not, and
  // may dangle after this.
  files[name] = {std::make_shared<const std::string>(bytes), nextIdentity++};
}

// The name is stored as given, so it must come without "./" before it or "/" after it to match the
// lookups.
void MakeFolder(const std::string& name) { folders.insert(name); }

const std::string* FileNamed(const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : found->second.bytes.get();
}

const std::string& ConsoleOutput() { return console; }

const std::string& ErrorStream() { return errors; }

void WatchReading(Progress watch) { progress = watch; }

}  // namespace memfiles

namespace platform {

int Start(Handle& consoleIn, Handle& consoleOut, Handle& errorOut) {
  consoleIn = kConsoleIn;
  consoleOut = kConsoleOut;
  errorOut = kErrorOut;
  return 0;
}

const UserConventions& Conventions() {
  static const UserConventions conventions{"\n", false, true};
  return conventions;
}

bool IsInteractive(Handle) { return false; }

bool Interrupted() { return false; }

int OpenForReading(const char* name, Handle& handle, FileIdentity& identity) {
  const std::string stored = Stored(name);
  if (stored.size() >= static_cast<size_t>(kPlacePathSize)) return kNameTooLong;
  if (folders.count(stored) > 0) return kIsAFolder;
  const auto found = files.find(stored);
  // The missing part decides the error: for "maps/a.txt" it is kNoSuchEntry when the folder "maps"
  // exists, and kNotAFolder when it does not.
  if (found == files.end()) return folders.count(FolderOf(stored)) > 0 ? kNoSuchEntry : kNotAFolder;
  handle = nextHandle++;
  openFiles[handle] = {found->second.bytes, 0, {}};
  identity = {1, found->second.identity};
  return 0;
}

FileIdentity IdentityOf(Handle) { return {}; }

int FindOutputPlace(const char* name, OutputPlace& place) {
  place = {};
  const std::string stored = Stored(name);
  // Equal length is refused as well, since strcpy below also writes the closing zero.
  if (stored.size() >= sizeof place.path) return kNameTooLong;
  // Must come before the call of back(), which is undefined on an empty string. A name of just
  // "./" ends here.
  if (stored.empty()) return kNoSuchEntry;
  std::strcpy(place.path, stored.c_str());
  if (stored.back() == '/' || folders.count(stored) > 0) return kIsAFolder;
  if (folders.count(FolderOf(stored)) == 0) return kNotAFolder;
  const auto found = files.find(stored);
  // A new file is no failure: `place` keeps its path, with `exists` as the reset above left it.
  if (found == files.end()) return 0;
  place.exists = true;
  place.identity = {1, found->second.identity};
  place.mode = 0644;
  return 0;
}

void ReleasePlace(OutputPlace&) {}

void RemoveStaleScratch(const OutputPlace&) {}

int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle) {
  // The scratch name is only text for the caller. What is written collects under the handle and
  // enters `files` in Replace, so a run that ends earlier leaves the old file untouched.
  std::snprintf(scratchName, static_cast<size_t>(size), "%s.part", place.path);
  handle = nextHandle++;
  openFiles[handle] = {};
  return 0;
}

void RemoveScratch(const OutputPlace&, const char*) {}

int Rewind(Handle handle) {
  // Moves only the reading position; Write always appends, so an output is restarted with
  // Truncate.
  openFiles[handle].position = 0;
  return 0;
}

int Truncate(Handle handle) {
  openFiles[handle].writing.clear();
  return 0;
}

int Read(Handle handle, unsigned char* data, int size, int& got) {
  got = 0;
  // Success with no bytes: the console input is at its end from the first read.
  if (handle == kConsoleIn) return 0;
  OpenFile& file = openFiles[handle];
  const std::string& bytes = *file.reading;
  const size_t left = bytes.size() - file.position;
  // With 10 bytes, position 8 and size 4, 2 bytes are left and `got` is 2; the next read gives 0,
  // which marks the end of the file.
  got = static_cast<int>(left < static_cast<size_t>(size) ? left : static_cast<size_t>(size));
  std::memcpy(data, bytes.data() + file.position, static_cast<size_t>(got));
  file.position += static_cast<size_t>(got);
  if (progress != nullptr) {
    progress(static_cast<int64_t>(file.position), static_cast<int64_t>(bytes.size()));
  }
  return 0;
}

void WaitForInput(Handle) {}

int Write(Handle handle, const unsigned char* data, int size, int& written) {
  const auto* text = reinterpret_cast<const char*>(data);
  if (handle == kConsoleOut) {
    console.append(text, static_cast<size_t>(size));
  } else if (handle == kErrorOut) {
    errors.append(text, static_cast<size_t>(size));
  } else {
    openFiles[handle].writing.append(text, static_cast<size_t>(size));
  }
  // Memory takes everything at once, so callers never see a partial write.
  written = size;
  return 0;
}

int WriteWords(Handle handle, const unsigned char* data, int size, int& written) {
  return Write(handle, data, size, written);
}

int WriteWithoutWaiting(Handle handle, const unsigned char* data, int size, int& written) {
  return Write(handle, data, size, written);
}

void StartWriteBack(Handle, int64_t, int64_t) {}

int Flush(Handle) { return 0; }

int Close(Handle handle) {
  openFiles.erase(handle);
  return 0;
}

int Replace(Handle& handle, const OutputPlace& place, const char*) {
  // Puts the collected bytes under the final name in one step, with a new identity. The handle
  // stays open until Close.
  memfiles::PutFile(place.path, openFiles[handle].writing);
  openFiles[handle].writing.clear();
  return 0;
}

int SyncFolder(const OutputPlace&, bool& synced) {
  synced = true;
  return 0;
}

int FailureCodeOf(int error, const char*) {
  switch (error) {
    case kNoSuchEntry: return kFileNotFound;
    case kNotAFolder: return kPathNotFound;
    case kIsAFolder: return kAccessDenied;
    case kNameTooLong: return kNameTooLong;
    default: return kGeneralDeviceFailure;
  }
}

Cause CauseOf(int error, const char*) {
  switch (error) {
    case kNoSuchEntry: return Cause::NoSuchFile;
    // kNotAFolder is what the lookups above return when the folder of a name does not exist, hence
    // a missing folder here.
    case kNotAFolder: return Cause::NoSuchFolder;
    case kIsAFolder: return Cause::IsAFolder;
    case kNameTooLong: return Cause::NameTooLong;
    default: return Cause::OtherFailure;
  }
}

Cause CauseAtPlace(int error, OutputPlace&, FailureSite) { return CauseOf(error, nullptr); }

std::vector<std::string> Arguments(int argc, char** argv) {
  // Skips the program's name, and with `argc` 0 skips nothing, so the range never starts past its
  // end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool AddMapNames(const std::string& name, std::vector<std::string>& names) {
  names.push_back(name);
  return true;
}

// Makes "./map" and "map" compare equal; upper and lower case stay distinct. The copy supplies the
// closing zero that a string_view need not have.
std::string ComparableName(std::string_view name) { return Stored(std::string(name).c_str()); }

bool IsFolder(const char* name) { return folders.count(StoredFolder(name)) > 0; }

char FolderSeparator() { return '/'; }

bool QuotesCanBeInNames() { return true; }

bool SlashQuestionAsksForHelp() { return false; }

void SkipClosingLine() {}

// Does not return: the exception unwinds the program's frames, running their destructors, up to
// whoever catches RunOver. A catch-all handler or a noexcept function on the way would stop it.
void Exit(int status) { throw memfiles::RunOver{status}; }

void ExitInterrupted(int status) { Exit(status); }

}  // namespace platform
