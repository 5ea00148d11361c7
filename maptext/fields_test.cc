// Unit tests of the fields of a line and their loose integers.
#include "maptext/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

using namespace std::string_literals;

namespace {

// Runs the field routines over tables of lines, with the text, number or end position that each
// row must give. The simpler routines are the measure for the quicker ones: NextField is held
// against ExtractField, ShortFieldAhead and NextNumberField against NextField, and
// NumberFieldAhead and TakeDigitFields against NextNumberField. A quick path that takes a field
// must therefore stop where the plain one stops, and one that refuses must leave the position at
// its start. EndOfPlainFields and ParseLooseInt are checked against expected results written in
// the rows.
std::string Field(const std::string& line, int16_t n) {
  // The starting text tells two outcomes apart: a missing field, as n = 3 in "A TAB TAB B", must
  // turn it into empty text, while n = 0 must leave it standing.
  ShortText field = Text("untouched");
  ExtractField(Text(line), n, field);
  return AsString(field);
}

TEST(ExtractField, Cases) {
  std::string thirtyThree;
  // Field n holds 11 * n, so the text found shows which field was taken: 187 is field 17, 198 is
  // field 18 and 363 is field 33. Only the first number has no TAB before it, which makes 33
  // fields and no empty one.
  for (int i = 1; i <= 33; ++i) thirtyThree += (i > 1 ? "\t" : "") + std::to_string(i * 11);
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
    // The loop is shared by all rows, so a failure alone would not tell which line was at fault;
    // the trace adds the row's reason to the message.
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, Field(row.line, row.n));
  }
}

// One position is carried through all calls on a line, so an error in where one field ends also
// spoils the fields after it.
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
    // A ShortText with an int position selects the overload that converts the position to size_t
    // and back, so this test covers that wrapper together with the scan beneath it.
    const ShortText line = Text(row.line);
    int position = 0;
    // Two calls go beyond the last field. In the line with "A" between separators, the first of
    // them skips the trailing TAB and LF, and the second starts at the very end of the line; both
    // must give empty text.
    for (size_t n = 1; n <= row.fields.size() + 2; ++n) {
      const std::string expected = n <= row.fields.size() ? row.fields[n - 1] : "";
      EXPECT_EQ(expected, std::string(NextField(line, position))) << "field " << n;
      // ExtractField gets the whole line and a field number, with no position kept between calls,
      // so it confirms the expected text independently of the running scan.
      EXPECT_EQ(expected, Field(row.line, static_cast<int16_t>(n))) << "field " << n;
    }
  }
}

// The rows fall on both sides of the word path's conditions. In "ABCDEF1 TAB 12" from 7, the field
// starts at 8 and the line has 10 characters, so the word is loaded at 2 and shifted by 6 bytes to
// bring "12" to its front. "AB1 TAB 12" has only 6 characters and goes to the scan by characters.
TEST(NextNumberField, GivesNextFieldAndItsLooseNumber) {
  // Lines long enough for the word at a time, and the ends around it.
  struct Row { std::string line; size_t from; std::string field; int16_t value; const char* why; };
  // The byte b2 is the digit '2' (hex 32) with its top bit set, so a digit test that drops that
  // bit would read 123 instead of 13. The literal is split after it because a hex escape would
  // take in the following 3 as well. The characters ':' and '/' stand just above '9' and just
  // below '0'.
  const Row rows[] = {
      {"AB1\t123\t45\t6\t7", 3, "123", 123, "digits after a TAB, TAB after them"},
      {"AB1\t1234567\tx", 3, "1234567", -10617, "seven digits, wrapped modulo 65536"},
      {"AB1\t12345678\tx", 3, "12345678", 24910, "eight digits fill the word"},
      {"AB1\t123456789012\tx", 3, "123456789012", ParseLooseInt("123456789012"), "a longer field"},
      {"AB1\t\t12\t345678", 3, "12", 12, "a run of TABs before"},
      {"AB1\n12\t345678", 3, "12", 12, "an LF before"},
      {"AB1\t12\n345678", 3, "12", 12, "an LF after"},
      {"AB1\t12-\t345678", 3, "12-", -12, "a minus sign after the digits"},
      {"AB1\t-12\t345678", 3, "-12", -12, "a minus sign before"},
      {"AB1\t1:2/3\t45678", 3, "1:2/3", 123, "the characters next to the digits"},
      {"AB1\t1\xb2" "3\t45678", 3, "1\xb2" "3", 13, "a byte above 127"},
      {"AB1\t12 \t345678", 3, "12 ", 12, "a blank ends no field"},
      {"AB1\t12\t34", 3, "12", 12, "near the end of the line"},
      {"AB1\t12", 3, "12", 12, "the last field"},
      {"ABCDEF1\t12", 7, "12", 12, "the last field of a line of ten"},
      {"ABCDEFGH\t1234567", 8, "1234567", -10617, "seven digits end the line"},
      {"ABCDEFGH\t12345678", 8, "12345678", 24910, "eight digits end the line"},
      {"ABCDEFG\t1-", 7, "1-", -1, "a minus sign ends the line"},
      {"ABCDEFGH\t1\t", 8, "1", 1, "a TAB ends the line"},
      {"A\t12", 1, "12", 12, "a line shorter than a word"},
      {"AB1\t", 3, "", 0, "no further field"},
      {"\t\t\t\t\t\t\t\t\t\t", 0, "", 0, "only separators"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    size_t position = row.from;
    // Starting at 1 shows that the value is written even when there is no field: the rows without
    // a further field expect 0, which a call that left `value` alone would not give.
    int16_t value = 1;
    const std::string_view field = NextNumberField(row.line, position, value);
    EXPECT_EQ(row.field, std::string(field));
    EXPECT_EQ(row.value, value);
    // NextField starts again from the same place, because the position returned must not depend on
    // whether the number was read from a word or by characters.
    size_t plainPosition = row.from;
    NextField(std::string_view(row.line), plainPosition);
    EXPECT_EQ(plainPosition, position);
    // The same digits can stand elsewhere in a line, so equal text is not enough: the view must
    // point into the row's own line and end exactly at the new position. This also holds for an
    // empty field.
    EXPECT_EQ(field.data(), row.line.data() + (position - field.size()));
  }
}

// Rows on either side of the nine character limit: "AB1 TAB 1234567 LF" from 3 has just nine left
// and gives the field, its separator being the last byte of the word read at 4. With eight left
// the call refuses, even though the field "12" itself is short.
TEST(ShortFieldAhead, TakesAShortFieldAndLeavesTheRest) {
  struct Row { std::string line; size_t from; std::string field; size_t end; const char* why; };
  const Row rows[] = {
      {"AB1\t12\t34\t56", 0, "AB1", 3, "a key first in the line"},
      {"AB1\t12\t34\t56", 3, "12", 6, "a field after a TAB"},
      {"AB1\n12\t34\t56", 3, "12", 6, "a field after an LF"},
      {"AB1\t1234567\n", 3, "1234567", 11, "seven characters, an LF after"},
      {"\tAB1\t12\t34\t5", 0, "AB1", 4, "a separator first in the line"},
      {"AB1\t\t12\t34\t56", 3, "", 3, "two separators before"},
      {"AB1\t12345678\t9", 3, "", 3, "eight characters fill the word"},
      {"AB1\t12\t34\t5", 3, "", 3, "fewer than nine characters from the position"},
      {"ABCDEFGH", 0, "", 0, "a line of eight"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    size_t position = row.from;
    const std::string_view field = ShortFieldAhead(row.line, position);
    EXPECT_EQ(row.field, std::string(field));
    // For a refused row `end` equals `from`, so this also checks that the position has not moved.
    EXPECT_EQ(row.end, position);
    // Empty text here means only that the quick path declined. NextField would still find a field
    // in most of these rows, such as "12" after two TABs, so there is nothing to compare.
    if (field.empty()) continue;
    size_t plainPosition = row.from;
    const std::string_view plain = NextField(std::string_view(row.line), plainPosition);
    EXPECT_EQ(plain.data(), field.data());
    EXPECT_EQ(plainPosition, position);
  }
}

// The limit lies between two rows: "AB1 TAB 1234567 TAB" has 12 characters and 3 + 8 is below 12,
// so it is taken; with one digit less the line has 11, and the same field shape is refused.
TEST(NumberFieldAhead, TakesTheCommonFieldAndLeavesTheRest) {
  struct Row { std::string line; size_t from; bool taken; int16_t value; size_t end; const char* why; };
  const Row rows[] = {
      {"AB1\t123\t45\t6\t7", 3, true, 123, 7, "digits after a TAB, TAB after them"},
      {"AB1\t1234567\tx", 3, true, -10617, 11, "seven digits, wrapped modulo 65536"},
      {"AB1\t1234567\t", 3, true, -10617, 11, "just eight characters after the TAB"},
      {"AB1\t123456\t", 3, false, 0, 3, "seven characters after the TAB"},
      {"AB1\t12\t34", 3, false, 0, 3, "near the end of the line"},
      {"AB1\t12345678\tx", 3, false, 0, 3, "eight digits fill the word"},
      {"AB1\t\t12\t345678", 3, false, 0, 3, "a run of TABs before"},
      {"AB1\n12\t345678", 3, false, 0, 3, "an LF before"},
      {"AB1\t12\n345678", 3, false, 0, 3, "an LF after"},
      {"AB1\t12-\t345678", 3, false, 0, 3, "a minus sign after the digits"},
      {"AB1\t-12\t345678", 3, false, 0, 3, "a minus sign before"},
      {"AB1\t12 \t345678", 3, false, 0, 3, "a blank after the digits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    size_t position = row.from;
    // Refused rows list 0 and their starting position, the state set up here, as their expected
    // outcome.
    int16_t value = 0;
    EXPECT_EQ(row.taken, NumberFieldAhead(row.line, position, value));
    EXPECT_EQ(row.value, value);
    EXPECT_EQ(row.end, position);
    // A refused field may still be a number to NextNumberField, which reads "12-" as -12, so the
    // two are compared only where the quick path took the field.
    if (!row.taken) continue;
    size_t plainPosition = row.from;
    int16_t plainValue = 0;
    NextNumberField(row.line, plainPosition, plainValue);
    EXPECT_EQ(plainPosition, position);
    EXPECT_EQ(plainValue, value);
  }
}

// The numbers are not listed in the rows: they are compared with what NextNumberField reads, while
// the rows fix whether the fields are taken and where the last one ends.
TEST(TakeDigitFields, TakesFieldsOfDigitsTogetherAsNextNumberFieldDoes) {
  std::string sixteen = "K1";  // sixteen elevations end the line
  // The values run from 100 to 205, three digits each, so a field with its TAB fills four bytes
  // and two fields fill a word of eight.
  for (int i = 0; i < 16; ++i) sixteen += "\t" + std::to_string(100 + 7 * i);
  std::string wide = "K";  // 255 characters: 31 fields of seven digits, one of five
  for (int i = 0; i < 31; ++i) wide += "\t1234567";
  // 1 character for the key, 31 * 8 for the long fields and 6 for this one make 255, and the last
  // field ends the line.
  wide += "\t12345";
  struct Row { std::string line; size_t from; int count; bool taken; size_t end; const char* why; };
  // The s suffix on the row with a zero byte makes a std::string of the literal's full length; as
  // a plain C string it would end at that byte and the row would test a shorter line. The byte b9
  // is the digit '9' with its top bit set, which must not pass for a digit.
  const Row rows[] = {
      {sixteen, 2, 16, true, sixteen.size(), "sixteen fields, two in each word"},
      {sixteen + "\tx", 2, 16, true, sixteen.size(), "a field that is no number after them"},
      {sixteen + "\t", 2, 16, true, sixteen.size(), "a TAB after the last"},
      {"K\t1\t22\t333\t4444\t55555\t666666\t1234567", 1, 7, true, 36, "one to seven digits"},
      {"K\t1\t2\t3\t4\t5\t6\t7\t8\t9", 1, 9, true, 19, "fields of one digit"},
      {"K\t00065536\t1", 1, 1, false, 1, "eight digits"},
      {"AB1\t12\t34", 3, 2, true, 9, "the last two fields in the line's last word"},
      {"AB1\t1\t23", 3, 2, true, 8, "a line of eight characters"},
      {"AB\t1\t23", 2, 2, false, 2, "a line of seven characters"},
      {"AB1\t12\t34", 3, 3, false, 3, "fewer fields than asked"},
      {"AB1\t12\t", 3, 2, false, 3, "an empty last field"},
      {"AB1\t12\t\t34\t56", 3, 2, false, 3, "two TABs in a row"},
      {"AB1\t\t12\t34\t56", 3, 1, false, 3, "two TABs first"},
      {"AB1\t12\t34\t56", 2, 1, false, 2, "not at a TAB"},
      {"AB1\t12-\t345678", 3, 1, false, 3, "a minus sign after the digits"},
      {"AB1\t-12\t345678", 3, 1, false, 3, "a minus sign before"},
      {"AB1\t1 2\t345678", 3, 1, false, 3, "a blank inside"},
      {"AB1\t12\t3A\t345678", 3, 2, false, 3, "a letter in the second field of a word"},
      {"AB1\t12\n34\t5678", 3, 2, false, 3, "an LF after a field"},
      {"AB1\t12\r\t345678", 3, 1, false, 3, "a CR after the digits"},
      {"AB1\t1\0\t345678"s, 3, 1, false, 3, "a zero byte after the digits"},
      {"AB1\t1\xb9\t345678", 3, 1, false, 3, "a byte above 127"},
      {wide, 1, 32, true, 255, "a line of 255 characters"},
      {wide, 1, 33, false, 1, "one field more than it has"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // A copy of just the line's size, so that a read past its end is seen
    // by the address sanitizer.
    const std::vector<char> copy(row.line.begin(), row.line.end());
    // The view lies over the vector and not over the row's std::string, which keeps a zero byte
    // after its last character and would hide a read one byte too far.
    const std::string_view line(copy.data(), copy.size());
    size_t position = row.from;
    // Room for 40 numbers exceeds the largest count asked for, 33, so a call may store numbers
    // before it finds that the last field is missing.
    int16_t values[40] = {};
    // An ASSERT ends the test here on a mismatch, since the comparisons below would otherwise read
    // numbers that were never taken.
    ASSERT_EQ(row.taken, TakeDigitFields(line, position, row.count, values));
    EXPECT_EQ(row.end, position);
    if (!row.taken) continue;
    size_t plainPosition = row.from;
    // The reference takes the fields singly, each call starting where the one before stopped, so a
    // number stored under the wrong index shows up at its own k.
    for (int k = 0; k < row.count; ++k) {
      int16_t plainValue = 0;
      NextNumberField(line, plainPosition, plainValue);
      EXPECT_EQ(plainValue, values[k]) << "field " << k + 1;
    }
    EXPECT_EQ(plainPosition, position);
  }
}

// Several rows place a TAB around the eighth byte: in "1234567 TAB 12" it is the last byte of the
// first word, and in "12345678 TAB" the first byte after it. A count of fields carried from one
// word to the next must come out the same in both.
TEST(EndOfPlainFields, Cases) {
  struct Row { std::string line; int count; size_t end; const char* why; };
  // npos is the answer for a line that is not plain, on which SkipFields falls back to NextField;
  // it says nothing about whether the fields exist.
  const size_t none = std::string_view::npos;
  // A key and sixteen numbers, the seventeen fields up to kLastCodeField, with one TAB between
  // neighbours and none at the end, so rows can add their own ending.
  const std::string seventeen = "K1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16";
  const Row rows[] = {
      {seventeen + "\t100\t200", 17, seventeen.size(), "seventeen fields, more after"},
      {seventeen, 17, seventeen.size(), "seventeen fields end the line"},
      {seventeen + "\t", 17, seventeen.size(), "a TAB after the last"},
      {seventeen, 18, none, "fewer fields than asked"},
      {seventeen + "\t", 18, none, "an empty last field"},
      {"\t" + seventeen, 17, none, "a TAB first"},
      {"K1\t\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16", 17, none,
       "two TABs in a row"},
      {"K1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t\t16", 17, none,
       "two TABs in a row at the end"},
      {"K1\t1\t2\t3\t4\t5\t6\n7\t8\t9\t10\t11\t12\t13\t14\t15\t16", 17, none,
       "an LF between"},
      {seventeen + "\n\t", 17, none, "an LF after the last"},
      {seventeen + "\t\t", 17, seventeen.size(), "two TABs after the fields do not count"},
      {"1234567\t12", 1, 7, "the end in the first word"},
      {"1234567\t12", 2, 10, "the end in the rest"},
      {"12345678\t", 1, 8, "the TAB first in the second word"},
      {"1234567\t\t1", 2, none, "two TABs across the words"},
      {"a", 1, 1, "a single field"},
      {"", 1, none, "an empty line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.end, EndOfPlainFields(row.line, row.count));
  }
}

// The new text is shorter than the old, so the length must be set to 2 as well as the characters
// copied, or the tail of the 255 digits would remain part of the field.
TEST(ExtractField, ReplacesLongerPreviousContent) {
  ShortText field = Text(Digits(255));
  ExtractField(Text("ab\tcd"), 2, field);
  EXPECT_EQ("cd", AsString(field));
}

// Wrapping at each digit gives the same result as wrapping once at the end. For "123456789", the
// first eight digits leave 24910; 24910 * 10 + 9 is 249109, which leaves 52501 modulo 65536, or
// -13035 as a signed 16-bit number.
TEST(ParseLooseInt, Cases) {
  struct Row { std::string text; int16_t expected; const char* why; };
  // The literal with the control characters is split before its 2, which the hex escape would
  // otherwise take in, leaving 4 as the only digit.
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
    // Text makes a ShortText, so the call goes through the inline overload, which passes its view
    // on to the routine that does the work.
    EXPECT_EQ(row.expected, ParseLooseInt(Text(row.text)));
  }
}

}  // namespace
