// ExtractField on any line and any field number: a field never holds TAB
// or LF, it is the n-th run of other characters of the line (empty when
// the line has fewer), and a field number below 1 leaves the field alone;
// NextField, field after field, gives the same runs.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "maptext/fields.h"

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

  size_t position = 0;
  for (size_t k = 0; k <= runs.size(); ++k) {
    const std::string_view next = NextField(View(line), position);
    FUZZ_CHECK(std::string(next) == (k < runs.size() ? runs[k] : ""));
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
