// Unit tests of the fields of a line and their loose integers.
#include "maptext/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

using namespace std::string_literals;

namespace {

// Checks the two ways to the fields of a line, ExtractField by number and NextField one after
// another, and the loose numbers read from them. Field runs ExtractField on a target that already
// holds "untouched", which tells a missing field, made empty, from an n below 1, which leaves the
// target alone. The tests walk tables whose `why` names the row that fails, and one test holds
// both ways against the same expected fields.
std::string Field(const std::string& line, int16_t n) {
  ShortText field = Text("untouched");
  ExtractField(Text(line), n, field);
  return AsString(field);
}

TEST(ExtractField, Cases) {
  std::string thirtyThree;
  // Field i holds i * 11, so a wrong field shows by its value: field 17 is 187 and field 18 is
  // 198. With 90 digits and 32 TABs the line has 122 characters, well within the 255 of a
  // ShortText.
  for (int i = 1; i <= 33; ++i) thirtyThree += (i > 1 ? "\t" : "") + std::to_string(i * 11);
  // `n` has the 16 bits of the parameter, so that its lowest and highest values can stand in the
  // table.
  struct Row { std::string line; int16_t n; std::string expected; const char* why; };
  const Row rows[] = {
      {"A\t\tB", 1, "A", "the first field"},
      {"A\t\tB", 2, "B", "a run of TABs is one separator"},
      {"A\t\tB", 3, "", "past the last field: empty text"},
      {"A\t\tB", 33, "", "far past the last field: empty text"},
      {"\tA", 1, "A", "separators before the first field are skipped"},
      {"\n\t\nA\t\n", 1, "A", "a mixed run of TAB and LF is one separator"},
      {"\n\t\nA\t\n", 2, "", "trailing separators make no field"},
      {"A B\tC", 1, "A B", "a blank belongs to the field"},
      {"A B\tC", 2, "C", "the field after the TAB"},
      {" A ", 1, " A ", "blanks are not trimmed"},
      {"A\rB", 1, "A\rB", "CR separates nothing"},
      {"A\rB", 2, "", "CR separates nothing"},
      {"A\nB", 1, "A", "LF separates"},
      {"A\nB", 2, "B", "LF separates"},
      {"", 1, "", "an empty line has no fields"},
      {"", 33, "", "an empty line has no fields"},
      {"\t\t", 1, "", "a line of separators has no fields"},
      {Digits(255), 1, Digits(255), "a field filling the whole line"},
      {thirtyThree, 1, "11", "the element key"},
      {thirtyThree, 17, "187", "the last terrain element code"},
      {thirtyThree, 18, "198", "the first elevation"},
      {thirtyThree, 33, "363", "the last CC3 elevation"},
      {thirtyThree, 34, "", "no field 34"},
      {"A", INT16_MAX, "", "the highest n"},
      {"A\tB", 0, "untouched", "n = 0 leaves the field as it was"},
      {"A\tB", -1, "untouched", "a negative n leaves the field as it was"},
      {"A\tB", INT16_MIN, "untouched", "the lowest n leaves the field as it was"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, Field(row.line, row.n));
  }
}

TEST(NextField, GivesTheFieldsOfExtractFieldInOrder) {
  struct Row { std::string line; std::vector<std::string> fields; const char* why; };
  const Row rows[] = {
      {"A\t\tB", {"A", "B"}, "a run of TABs is one separator"},
      {"\n\t\nA\t\n", {"A"}, "separators around a field are skipped"},
      {"A B\tC\rD", {"A B", "C\rD"}, "blanks and CR belong to the field"},
      {"A\nB", {"A", "B"}, "LF separates"},
      {"", {}, "an empty line has no fields"},
      {"\t\t", {}, "a line of separators has no fields"},
      {Digits(255), {Digits(255)}, "a field filling the whole line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const ShortText line = Text(row.line);
    // NextField moves this on from call to call; set back to 0 inside the loop, it would give the
    // first field every time.
    int position = 0;
    // Two steps past the last field: the first finds no field, the second shows that asking again
    // at the end still gives empty text.
    for (size_t n = 1; n <= row.fields.size() + 2; ++n) {
      const std::string expected = n <= row.fields.size() ? row.fields[n - 1] : "";
      EXPECT_EQ(expected, std::string(NextField(line, position))) << "field " << n;
      EXPECT_EQ(expected, Field(row.line, static_cast<int16_t>(n))) << "field " << n;
    }
  }
}

TEST(ExtractField, ReplacesLongerPreviousContent) {
  // The target is full, 255 characters, before two are written to it. ExtractField overwrites
  // those two and sets the length, leaving the other bytes in place, so only the length keeps the
  // old text from showing.
  ShortText field = Text(Digits(255));
  ExtractField(Text("ab\tcd"), 2, field);
  EXPECT_EQ("cd", AsString(field));
}

TEST(ParseLooseInt, Cases) {
  struct Row { std::string text; int16_t expected; const char* why; };
  // Expected values follow from 16-bit wrapping: 40000 - 65536 = -25536, and 1000000 - 15 * 65536
  // = 16960. A minus sign is applied after that, so "-32769" gives 65536 - 32769 = 32767. The
  // literal with \x1a is split in two because a hex escape takes every hex digit after it and
  // would swallow the 2.
  const Row rows[] = {
      {"", 0, "no digits reads as zero"},
      {"abc", 0, "no digits reads as zero"},
      {"-", 0, "a lone minus sign is zero"},
      {"12", 12, "plain digits"},
      {"+12", 12, "a plus sign is ignored"},
      {"1 2", 12, "a blank between digits is ignored"},
      {"1.2", 12, "a point is ignored"},
      {"-12", -12, "a leading minus sign negates"},
      {"1-2", -12, "a minus sign anywhere negates"},
      {"12-", -12, "a trailing minus sign negates"},
      {"--12", -12, "further minus signs change nothing"},
      {"+-+12", -12, "plus signs around a minus change nothing"},
      {"0x1F", 1, "only the decimal digits 0 and 1 count"},
      {"007", 7, "leading zeros"},
      {"-0", 0, "minus zero is zero"},
      {"32767", 32767, "the highest 16-bit value"},
      {"32768", -32768, "wraps to the lowest 16-bit value"},
      {"65535", -1, "wraps to -1"},
      {"65536", 0, "wraps to zero"},
      {"40000", -25536, "wraps modulo 65536"},
      {"1000000", 16960, "wraps modulo 65536"},
      {"123456789", -13035, "wraps at every step modulo 65536"},
      {"99999999999999999999", -1, "twenty digits never overflow"},
      {"-32768", -32768, "the lowest 16-bit value"},
      {"-32769", 32767, "negation wraps too"},
      {"-65536", 0, "negated zero after wrapping"},
      {"-65537", -1, "negated one after wrapping"},
      {"\t 4\x1a" "2\r", 42, "control characters are ignored"},
      {"\xb2", 0, "a byte above 127 is no digit"},
      {Digits(255), -20494, "a full text of digits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Goes through the ShortText overload, which passes its view on to the one for string_view, so
    // both are exercised.
    EXPECT_EQ(row.expected, ParseLooseInt(Text(row.text)));
  }
}

}  // namespace
