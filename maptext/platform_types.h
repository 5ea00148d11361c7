// The plain types that the operating-system boundary and the text-file
// layer share: the handle of an open file, the identity of a file, the
// place an output goes to, and the most that one read or write asks of
// the platform.
#pragma once

#include <cstdint>

namespace platform {

// A file handle or descriptor of the platform.
using Handle = intptr_t;

}  // namespace platform

// What tells one file from another: one file under two names has one
// identity.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
};

// The size of a text file's buffer: no read or write of the text-file
// layer asks the platform for more.
inline constexpr int kFileBufferSize = 1 << 16;

// Room for the path of an output's place, and for the ".PID-N.part" that
// its scratch file adds.
inline constexpr int kPlacePathSize = 4096;
inline constexpr int kScratchNameSize = kPlacePathSize + 32;

// How much of `path` begins the name of its scratch file: all of it, but
// for a last part so long that the scratch name would pass the 255
// characters a name may have. `separator` ends the folders of a path
// (also '/' on Windows).
inline int ScratchStemLength(const char* path, char separator) {
  constexpr int kLongestStem = 200;
  int length = 0;
  int partStart = 0;
  for (; path[length] != '\0'; ++length) {
    if (path[length] == '/' || path[length] == separator) partStart = length + 1;
  }
  return length - partStart > kLongestStem ? partStart + kLongestStem : length;
}

// Whether `entry`, a name in a folder, is a scratch name of the output
// whose scratch names begin with the `stemLength` characters of `stem`:
// the stem, ".", the digits of a process, "-", the digits of an attempt,
// ".part". Nothing else is ever taken for a scratch file.
inline bool IsScratchNameOf(const char* entry, const char* stem, int stemLength) {
  for (int i = 0; i < stemLength; ++i) {
    if (entry[i] != stem[i]) return false;
  }
  const char* at = entry + stemLength;
  const auto digits = [&at] {
    const char* start = at;
    while (*at >= '0' && *at <= '9') ++at;
    return at > start;
  };
  if (*at++ != '.' || !digits() || *at++ != '-' || !digits()) return false;
  const char* end = ".part";
  while (*end != '\0' && *at == *end) ++at, ++end;
  return *end == '\0' && *at == '\0';
}

// Why a place for an output is refused although the user could write it:
// in a folder that others may write and that keeps its entries to their
// owners (the sticky bit, as on /tmp), a link or a file that neither the
// user nor the folder's owner put there, or a file the system marks
// append-only or immutable.
enum class PlaceRefusal : uint8_t { None, OthersLink, OthersFile, Unchangeable };

// Room for the name of a file's owner.
inline constexpr int kOwnerNameSize = 64;

// Where an output goes: the file that its name leads to, symbolic links
// followed, and what its replacement keeps of it. Filled by the platform
// and read back by it; the text-file layer only keeps it and looks at
// `exists`, `identity` and a refusal.
struct OutputPlace {
  char path[kPlacePathSize] = {};  // the file that receives the result; when refused, the entry refused
  bool exists = false;             // false: the result is a new file
  PlaceRefusal refusal = PlaceRefusal::None;
  char ownerName[kOwnerNameSize] = {};  // of the entry refused for its owner
  FileIdentity identity;           // of the existing file
  uint32_t mode = 0;               // its permission bits, or its attributes
  uint32_t owner = 0;              // its owner and group, where the platform has them
  uint32_t group = 0;
};
