// ExtractField on any line and any field number: a field never holds TAB
// or LF, it is the n-th run of other characters of the line (empty when
// the line has fewer), and a field number below 1 leaves the field alone.
// NextNumberField, field after field, gives what NextField and
// ParseLooseInt give, and so does NumberFieldAhead where it takes a field;
// ShortFieldAhead gives what NextField gives where it takes a field; EndOfPlainFields gives what a walk with NextField finds;
// TakeDigitFields takes fields just where a walk with NextNumberField finds
// them digits after single TABs, and gives the same numbers.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "maptext/fields.h"

namespace {

// EndOfPlainFields the plain way: field after field with NextField, each
// right after a single TAB.
size_t PlainFieldsEnd(std::string_view line, int count) {
  constexpr size_t kNone = std::string_view::npos;
  size_t position = 0;
  for (int k = 1; k <= count; ++k) {
    const size_t start = position;
    const std::string_view field = NextField(line, position);
    if (field.empty() || field.data() != line.data() + start) return kNone;
    if (position == line.size()) return k == count ? position : kNone;
    if (line[position] != kTab) return kNone;
    if (k < count) ++position;
  }
  return position;
}

// Whether the `count` fields after the TAB at `from` each stand after a
// single TAB and are one to seven digits, the last followed by a TAB or the
// end of the line, found the plain way; `end` is where the last ends.
bool DigitFieldsFollow(std::string_view line, size_t from, int count, size_t& end) {
  size_t position = from;
  for (int k = 0; k < count; ++k) {
    if (position >= line.size() || line[position] != kTab) return false;
    const size_t start = position + 1;
    const std::string_view field = NextField(line, position);
    if (field.empty() || field.size() > 7 || field.data() != line.data() + start) return false;
    if (field.find_first_not_of("0123456789") != std::string_view::npos) return false;
  }
  if (position < line.size() && line[position] != kTab) return false;
  end = position;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Mostly the field numbers that a line can hold, -2 to 237; now and then
  // any 16-bit number.
  const bool wide = data[0] >= 240;
  const int16_t n = wide ? static_cast<int16_t>(static_cast<uint16_t>(data[1] | data[2] << 8))
                         : static_cast<int16_t>(data[0] - 2);
  const size_t skip = wide ? 3 : 1;
  const ShortText line = Text(Bytes(data + skip, size - skip));

  // The runs of characters other than TAB and LF, in order.
  std::vector<std::string> runs;
  std::string run;
  for (const char c : View(line)) {
    if (c == kTab || c == kLf) {
      if (!run.empty()) runs.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  if (!run.empty()) runs.push_back(run);

  // The fast paths read eight characters at a time; on a copy of exactly
  // the line's size, a read past its end is caught by the sanitizer.
  const std::vector<char> copy(line.chars, line.chars + line.length);
  const std::string_view exact(copy.data(), copy.size());
  size_t plainPosition = 0;
  size_t fusedPosition = 0;
  size_t aheadPosition = 0;
  size_t shortPosition = 0;
  for (size_t k = 0; k <= runs.size(); ++k) {
    const std::string_view plain = NextField(exact, plainPosition);
    int16_t value = 0;
    const std::string_view fused = NextNumberField(exact, fusedPosition, value);
    FUZZ_CHECK(fused.data() == plain.data() && fused.size() == plain.size());
    FUZZ_CHECK(fusedPosition == plainPosition);
    FUZZ_CHECK(value == ParseLooseInt(plain));
    int16_t aheadValue = 0;
    const size_t aheadFrom = aheadPosition;
    if (NumberFieldAhead(exact, aheadPosition, aheadValue)) {
      FUZZ_CHECK(aheadPosition == plainPosition && aheadValue == value);
      FUZZ_CHECK(aheadFrom + 1 + plain.size() == aheadPosition);
    } else {
      FUZZ_CHECK(aheadPosition == aheadFrom && aheadValue == 0);
      NextNumberField(exact, aheadPosition, aheadValue);
    }
    const size_t shortFrom = shortPosition;
    std::string_view shortField = ShortFieldAhead(exact, shortPosition);
    if (shortField.empty()) {
      FUZZ_CHECK(shortPosition == shortFrom);
      shortField = NextField(exact, shortPosition);
    } else {
      FUZZ_CHECK(shortField.size() <= 7 && shortField.data() + 8 <= exact.data() + exact.size());
    }
    FUZZ_CHECK(shortField.data() == plain.data() && shortField.size() == plain.size());
    FUZZ_CHECK(shortPosition == plainPosition);
  }
  for (int count = 1; count <= 20; ++count) {
    FUZZ_CHECK(EndOfPlainFields(exact, count) == PlainFieldsEnd(exact, count));
  }
  for (size_t from = 0; from < exact.size(); ++from) {
    if (exact[from] != kTab) continue;
    for (int count = 1; count <= 16; ++count) {
      size_t position = from;
      int16_t values[16] = {};
      size_t end = 0;
      const bool taken = TakeDigitFields(exact, position, count, values);
      FUZZ_CHECK(taken == (exact.size() >= 8 && DigitFieldsFollow(exact, from, count, end)));
      if (!taken) {
        FUZZ_CHECK(position == from);
        continue;
      }
      FUZZ_CHECK(position == end);
      size_t plainPosition = from;
      for (int k = 0; k < count; ++k) {
        int16_t value = 0;
        NextNumberField(exact, plainPosition, value);
        FUZZ_CHECK(value == values[k]);
      }
    }
  }
  const ShortText before = Text("left alone");
  ShortText field = before;
  ExtractField(line, n, field);
  if (n < 1) {
    FUZZ_CHECK(View(field) == View(before));
    return 0;
  }
  FUZZ_CHECK(View(field).find_first_of("\t\n") == std::string_view::npos);
  FUZZ_CHECK(field.length <= line.length);
  const std::string expected = static_cast<size_t>(n) <= runs.size() ? runs[static_cast<size_t>(n) - 1] : "";
  FUZZ_CHECK(View(field) == expected);
  return 0;
}
