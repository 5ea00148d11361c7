// The element-line walk on any line: the marks of the vector path are
// those of the plain one, character for character, and Tarsel's codes and
// Vennick's elevations and leading fields are, field for field and
// position for position, what the plain walk with NextField and
// ParseLooseInt gives, in every layout; a line past 255 characters too.
// Vennick's scan widens its range as it would value by value.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "elevation/scan.h"
#include "maptext/elementline.h"
#include "maptext/linemarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 300) return 0;
  // On a copy of exactly the line's size, a read past its end is caught
  // by the sanitizer.
  const std::vector<char> copy(data, data + size);
  const std::string_view line(copy.data(), copy.size());
  if (size <= 255) {
    LineMarks fast;
    LineMarks plain;
    MarkLineFast(line, fast);
    MarkLinePlain(line, plain);
    FUZZ_CHECK(std::memcmp(&fast, &plain, sizeof fast) == 0);
  }
  ElementCodes fast;
  ElementCodes plain;
  TakeElementCodes(line, fast);
  TakeElementCodesPlain(line, plain);
  FUZZ_CHECK(fast.key.data() == plain.key.data() && fast.key.size() == plain.key.size());
  FUZZ_CHECK(std::memcmp(fast.codes, plain.codes, sizeof fast.codes) == 0);
  FUZZ_CHECK(fast.firstElevation.data() == plain.firstElevation.data() &&
             fast.firstElevation.size() == plain.firstElevation.size());
  for (const MapFormat format : {MapFormat::Cc2, MapFormat::Cc3, MapFormat::OldEditorCc2}) {
    Elevations fastElevations;
    Elevations plainElevations;
    char fastLeading[kMaxLeadingFields + 64];
    char plainLeading[kMaxLeadingFields + 64];
    const size_t fastSize = TakeElevations(line, format, fastElevations, fastLeading);
    const size_t plainSize = TakeElevationsPlain(line, format, plainElevations, plainLeading);
    FUZZ_CHECK(fastSize == plainSize && std::memcmp(fastLeading, plainLeading, fastSize) == 0);
    FUZZ_CHECK(fastElevations.count == plainElevations.count);
    FUZZ_CHECK(fastElevations.counting == plainElevations.counting);
    for (int k = 0; k < plainElevations.count; ++k) {
      if ((plainElevations.counting >> k & 1u) != 0) {
        FUZZ_CHECK(fastElevations.values[k] == plainElevations.values[k]);
      }
    }
    Elevations alone;
    FUZZ_CHECK(TakeElevations(line, format, alone) == 0 && alone.counting == plainElevations.counting);
    // The scan's widening, from every kind of range before: value by value.
    for (const ElevationRange before : {ElevationRange{-1, -1}, ElevationRange{3, 7}, ElevationRange{-4, 9}}) {
      ElevationRange scanned = before;
      ElevationRange byEach = before;
      bool found = false;
      ScanElevationLine(line, format, scanned, found);
      WidenByEach(plainElevations, byEach);
      FUZZ_CHECK(scanned.min == byEach.min && scanned.max == byEach.max);
      FUZZ_CHECK(found == (plainElevations.counting != 0));
    }
  }
  return 0;
}
