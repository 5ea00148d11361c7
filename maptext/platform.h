// The operating-system boundary of the text-file layer: the few calls that
// the text files (textfile.cc, endings.cc, filebuffer.cc) and outputs.cc
// need, implemented once for POSIX systems (platform_posix.cc for files,
// platform_posix_console.cc for the console and the process) and once for
// Windows (platform_windows.cc, platform_windows_console.cc). Above them
// only the console dialogue includes this, for the conventions of the
// system (names in quotes, "/?", the words for Windows users); the fuzz
// targets put a platform of their own behind it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "maptext/platform_types.h"
#include "maptext/status.h"

namespace platform {

// Every routine that can fail gives the platform's error number, 0 for
// success.

// Sets up the console handles, with the null device in place of a
// missing one, and the handling of interrupts: Ctrl-C, and the requests
// to end (on POSIX systems every signal that would end the process and
// can be caught; on Windows the console's close, logoff and shutdown
// events). A write past a file size limit fails as a write does.
int Start(Handle& consoleIn, Handle& consoleOut, Handle& errorOut);

// How the words for the user fit the system: the line end of the error
// stream (LF on POSIX systems, CR LF on Windows), and its keys and tools.
const UserConventions& Conventions();

// Whether the console input is a terminal or console window that a person
// types into, rather than a file or a pipe.
bool IsInteractive(Handle handle);

// True once the user has interrupted the program.
bool Interrupted();

// Opens an existing file for reading, without waiting; what is not a
// regular file (a directory, a FIFO, a device) is refused. An opening
// interrupted by the user gives back with Interrupted() true.
int OpenForReading(const char* name, Handle& handle, FileIdentity& identity);

// The identity of the console input.
FileIdentity IdentityOf(Handle handle);

// Finds where an output named `name` goes: the file that the name leads
// to, symbolic links followed, whether it exists, and what a replacement
// keeps of it. The folder of that file is held open in `place` (where the
// system allows), and every later step is taken from it, so that no link
// can be swapped in after the checks. A link on the way, under the name
// itself or among its folders, is followed only when it belongs to the
// user or to the superuser; any other is refused. Refused as well: an
// existing name that is not a regular file (a directory, a FIFO, a
// device), an existing file that the user may not write, another user's
// file that the move into place could not replace or (for the superuser)
// that another user keeps in a folder that everybody may write, a file or
// folder marked append-only or immutable, and something mounted over the
// name: access denied, with `place.refusal` telling why. Gives the
// platform's error when it cannot tell. `place` is to be released with
// ReleasePlace also after a failure.
int FindOutputPlace(const char* name, OutputPlace& place);

// Lets go of what FindOutputPlace holds for `place`.
void ReleasePlace(OutputPlace& place);

// Removes the scratch files that earlier runs left beside `place` for the
// same output when they were killed: the user's own files under a scratch
// name of that output that no running program holds. Nothing else is
// touched, and failures are ignored.
void RemoveStaleScratch(const OutputPlace& place);

// Creates a new file beside `place`, to be written and then put in its
// place, with its name in `scratchName` (at most `size` bytes). It gets
// the permissions of the file it is to replace (and its owner, where the
// platform allows), or those of a new file. While its handle is open, no
// other run takes it for stale.
int CreateScratch(const OutputPlace& place, char* scratchName, int size, Handle& handle);

// Removes the scratch file `scratchName` beside `place`.
void RemoveScratch(const OutputPlace& place, const char* scratchName);

// Moves a file open for reading back to its first byte.
int Rewind(Handle handle);

// Empties a file open for writing.
int Truncate(Handle handle);

// Reads at most `size` bytes; `got` is 0 at the end. A read interrupted by
// the user gives back with Interrupted() true.
int Read(Handle handle, unsigned char* data, int size, int& got);

// Waits until the console input has something to read, or the user
// interrupts.
void WaitForInput(Handle handle);

// Writes at most `size` bytes; `written` says how many went out.
int Write(Handle handle, const unsigned char* data, int size, int& written);

// Writes at most `size` bytes of the program's own words, in UTF-8, as
// Write does; `written` says how many went out. To a console window on
// Windows they go as its characters, whole UTF-8 sequences at a time, so
// that a name outside ASCII shows as it is; to a pipe or a file, and
// elsewhere, as bytes.
int WriteWords(Handle handle, const unsigned char* data, int size, int& written);

// Writes at most `size` bytes as far as that goes without waiting;
// `written` is 0 when nothing can go out at once.
int WriteWithoutWaiting(Handle handle, const unsigned char* data, int size, int& written);

// Asks the system to start writing to the disk the `size` bytes of the
// file open for writing through `handle` from `offset` on, without waiting,
// where it can; failures are ignored: the sync at the end makes them
// durable either way.
void StartWriteBack(Handle handle, int64_t offset, int64_t size);

// Makes what was written durable before a file is put in place of another.
int Flush(Handle handle);

int Close(Handle handle);

// Puts `scratchName`, written through `handle`, in place of the file at
// `place`, as one step: whoever opens that file finds the old file or the
// new one, never a part of either. Where the system cannot rename an open
// file, the handle is closed first and set to -1; elsewhere it stays open,
// so that the scratch file is never seen unheld.
int Replace(Handle& handle, const OutputPlace& place, const char* scratchName);

// Makes the entry that Replace put in the folder of `place` durable, so
// that a power cut cannot bring back the earlier file. `synced` is false
// when the folder cannot be synced at all (the user may write it but not
// read it, or its file system cannot sync folders): that is no failure.
int SyncFolder(const OutputPlace& place, bool& synced);

// The failure code for the platform's error number `error`, met with the
// file `name` (for telling a missing file from a missing directory).
int FailureCodeOf(int error, const char* name);

// What the platform's error number `error` means, met while opening the
// file `name` for reading, or reading it: looks at the file to tell a
// folder from a device.
Cause CauseOf(int error, const char* name);

// What the platform's error number `error` means, met at `site` with the
// output whose place is `place` (found, or as far as it was looked up):
// while creating it, writing it, or putting it in place. Looks at the
// place to tell a read-only file from a folder that takes no new file, a
// folder marked append-only, another user's file, or a folder that may
// not be changed; fills `place.ownerName` where it names an owner.
Cause CauseAtPlace(int error, OutputPlace& place, FailureSite site);

// The arguments of the command line after the program's name, as they
// stand. On Windows they are read from the command line in wide
// characters and given as UTF-8, so that a name outside the code page
// survives; elsewhere they are `argv`.
std::vector<std::string> Arguments(int argc, char** argv);

// Adds to `names` the files that the map name `name` of a command line
// names: on Windows, whose shells leave a wildcard (* or ?) to the
// program, every file that it matches, false when none does; elsewhere,
// where the shell has expanded it, `name` itself.
bool AddMapNames(const std::string& name, std::vector<std::string>& names);

// The form of the file name `name` by which the system tells names apart:
// on Windows, whose names differ neither in letter case nor in the dots
// and blanks that end a part, the name with those dropped, its letters in
// upper case and "/" as "\\"; elsewhere `name` as it is.
std::string ComparableName(std::string_view name);

// Whether `name` names a folder, through links.
bool IsFolder(const char* name);

// The character that ends a folder in a path as the system writes it.
char FolderSeparator();

// Whether a file name can hold a double quote. Windows names cannot, and
// there a path copied from Explorer, or dropped onto the console window,
// comes enclosed in quotes.
bool QuotesCanBeInNames();

// Whether "/?" asks for the help, as it does of every Windows program.
bool SlashQuestionAsksForHelp();

// The run answered its command line (--help, --version): it ends without
// the closing line of a console window of its own.
void SkipClosingLine();

// Ends the process with `status` at once, writing out nothing.
[[noreturn]] void Exit(int status);

// Ends the process at once after an interrupt: by the signal that asked
// for the end, where there is one other than Ctrl-C, so that the caller
// sees it (with 128 and its number where the system does not let it end
// the process, as for the first process of a PID namespace); otherwise
// with `status`.
[[noreturn]] void ExitInterrupted(int status);

}  // namespace platform
