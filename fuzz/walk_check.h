// The law of the element-line walk, which two fuzz targets check: on any
// line, however its marks were made, Tarsel's key, codes and field 18 and
// Vennick's elevations and leading fields are, field for field and
// position for position, what the plain walk with NextField and
// ParseLooseInt gives, in every layout.
#pragma once

#include <cstring>

#include "fuzz/fuzz_check.h"
#include "maptext/elementline.h"

inline void CheckWalkAgrees(const MarkedLine& line) {
  ElementCodes fast;
  ElementCodes plain;
  TakeElementCodes(line, fast);
  TakeElementCodesPlain(line.text, plain);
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
    const size_t plainSize = TakeElevationsPlain(line.text, format, plainElevations, plainLeading);
    FUZZ_CHECK(fastSize == plainSize && std::memcmp(fastLeading, plainLeading, fastSize) == 0);
    FUZZ_CHECK(fastElevations.count == plainElevations.count);
    FUZZ_CHECK(fastElevations.counting == plainElevations.counting);
    for (int k = 0; k < plainElevations.count; ++k) {
      FUZZ_CHECK((plainElevations.counting >> k & 1u) == 0 ||
                 fastElevations.values[k] == plainElevations.values[k]);
    }
    // Without the leading fields the elevations are the same.
    Elevations alone;
    FUZZ_CHECK(TakeElevations(line, format, alone) == 0 && alone.counting == plainElevations.counting);
  }
}
