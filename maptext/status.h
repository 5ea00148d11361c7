// Failure codes and exit statuses of both programs, and the numbers that
// name where a run-time failure happened.
#pragma once

#include <cstdint>

// Exit statuses that are not failure codes.
inline constexpr int kExitNormal = 0;       // normal end: the result is written
inline constexpr int kExitRefused = 1;      // a run a program refuses itself: a bad header or table
inline constexpr int kExitUsage = 64;       // a command line that cannot run, refused before any work (EX_USAGE)
inline constexpr int kExitInterrupted = 255;  // Ctrl-C (any interrupt on Windows); no failure line

// Failure codes, shown in the failure line and passed on as exit status.
inline constexpr int kFileNotFound = 2;        // no file of that name
inline constexpr int kPathNotFound = 3;        // a directory in the name does not exist
inline constexpr int kTooManyOpenFiles = 4;    // the process or the system ran out of files
inline constexpr int kAccessDenied = 5;        // read-only, a directory, or no permission
inline constexpr int kDiskWriteError = 101;    // fewer bytes written than given (a full disk)
inline constexpr int kFileNotOpenForInput = 104;   // a read from a file not open for reading
inline constexpr int kFileNotOpenForOutput = 105;  // a write to a file not open for writing
inline constexpr int kInvalidNumber = 106;     // a malformed integer answer
inline constexpr int kDeviceFailureBase = 150;     // 150 plus the device error: 150 write-protected medium
inline constexpr int kDriveNotReady = 152;         // no medium, or the drive has gone
inline constexpr int kGeneralDeviceFailure = 162;  // an input/output error of the device

// The operation that failed: the first group of the failure line's
// location. The second group is the platform's own error number.
enum class FailureSite : uint16_t {
  OpenForReading = 1,
  CreateForWriting = 2,
  Reading = 3,
  Writing = 4,
  Closing = 5,
  Replacing = 6,  // putting a completed output in place of the input it was read from
  IntegerAnswer = 7,
};

// Characters of the run-time failure line, its CR LF included.
inline constexpr int kFailureLineLength = 33;

// The run-time failure line for `code`, met at `site` with the platform's
// error number `platformError`, into `line`: "Runtime error " and the
// code in three digits, " at ", the site and the low 16 bits of the
// error in four upper-case hexadecimal digits each, joined by ":", then
// "." and CR LF. Gives its length.
int FormatFailureLine(int code, FailureSite site, int platformError,
                      char (&line)[kFailureLineLength]);
