// The element-line walk on any line: the marks of the vector path are
// those of the plain one, character for character, and Tarsel's codes and
// Vennick's elevations and leading fields are, field for field and
// position for position, what the plain walk with NextField and
// ParseLooseInt gives, in every layout; a line past 255 characters too.
// Vennick's scan widens its range as it would value by value. A block
// marked at once is marked as the plain walk marks it, and the line taken
// from it, wherever it starts, is walked as the line alone.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/walk_check.h"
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
  // The line inside a block, after as many characters as its first byte
  // says, taken from the marks of the whole block.
  if (size <= 255) {
    const size_t start = size > 0 ? data[0] % 130 : 0;
    std::vector<unsigned char> block(start, '\t');
    for (size_t at = 0; at < start; at += 2) block[at] = at % 4 == 0 ? '5' : '\n';
    block.insert(block.end(), data, data + size);
    block.insert(block.end(), {'\t', '9', '\n', '\t', '7', '\r'});
    static BlockMarks fastBlock;
    static BlockMarks plainBlock;
    MarkBlockFast(block.data(), block.size(), fastBlock);
    MarkBlockPlain(block.data(), block.size(), plainBlock);
    const size_t words = (block.size() + 63) / 64 + 6;
    FUZZ_CHECK(std::memcmp(fastBlock.separators, plainBlock.separators, words * 8) == 0);
    FUZZ_CHECK(std::memcmp(fastBlock.lineFeeds, plainBlock.lineFeeds, words * 8) == 0);
    FUZZ_CHECK(std::memcmp(fastBlock.carriageReturns, plainBlock.carriageReturns, words * 8) == 0);
    FUZZ_CHECK(std::memcmp(fastBlock.digits, plainBlock.digits, words * 8) == 0);
    MarkedLine inBlock;
    inBlock.TakeFromBlock({reinterpret_cast<const char*>(block.data()) + start, size}, fastBlock, start);
    CheckWalkAgrees(inBlock);
  }
  const MarkedLine marked(line);
  CheckWalkAgrees(marked);
  for (const MapFormat format : {MapFormat::Cc2, MapFormat::Cc3, MapFormat::OldEditorCc2}) {
    Elevations plainElevations;
    TakeElevationsPlain(line, format, plainElevations);
    // The scan's widening, from every kind of range before: value by value.
    for (const ElevationRange before : {ElevationRange{-1, -1}, ElevationRange{3, 7}, ElevationRange{-4, 9}}) {
      ElevationRange scanned = before;
      ElevationRange byEach = before;
      bool found = false;
      ScanElevationLine(marked, format, scanned, found);
      WidenByEach(plainElevations, byEach);
      FUZZ_CHECK(scanned.min == byEach.min && scanned.max == byEach.max);
      FUZZ_CHECK(found == (plainElevations.counting != 0));
    }
  }
  return 0;
}
