// Unit tests of the element-line walk: the parts of a line that each
// program takes, through the fast path and the plain walk that states the
// rule, and the marks of both paths.
#include "maptext/elementline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maptext/fields.h"
#include "maptext/linemarks.h"
#include "tests/test_support.h"

using namespace std::string_literals;

namespace {

// A copy of just the line's size, so that a read past its end is seen by
// the address sanitizer.
struct ExactLine {
  explicit ExactLine(const std::string& text) : bytes(text.begin(), text.end()) {}
  std::string_view View() const { return {bytes.data(), bytes.size()}; }
  std::vector<char> bytes;
};

// Sixteen fields of `value`, each after a TAB.
std::string Sixteen(const std::string& value) {
  std::string fields;
  for (int i = 0; i < 16; ++i) fields += "\t" + value;
  return fields;
}

void ExpectWalksAgree(const MarkedLine& marked);

// The codes and elevations of `line` through the fast path and the plain
// walk agree, field for field and position for position, in every layout,
// with the line marked alone and inside blocks; and the marks of the
// vector path are those of the plain one.
void ExpectBothPathsAgree(const std::string& text) {
  const ExactLine exact(text);
  const std::string_view line = exact.View();
  if (line.size() <= 255) {
    LineMarks fast;
    LineMarks plain;
    MarkLineFast(line, fast);
    MarkLinePlain(line, plain);
    for (int word = 0; word < 4; ++word) {
      EXPECT_EQ(plain.separators[word], fast.separators[word]) << "separators, word " << word;
      EXPECT_EQ(plain.lineFeeds[word], fast.lineFeeds[word]) << "LFs, word " << word;
      EXPECT_EQ(plain.digits[word], fast.digits[word]) << "digits, word " << word;
    }
  }
  ExpectWalksAgree(MarkedLine(line));
  // The same line inside a block, wherever it starts there, between
  // characters that the walk must not take for its own.
  if (line.size() > 255) return;
  for (const size_t start : {1, 37, 63, 64, 65, 130}) {
    SCOPED_TRACE("in a block from " + std::to_string(start));
    std::string block(start, '\t');
    for (size_t at = 0; at < start; at += 3) block[at] = at % 2 == 0 ? '7' : '\n';
    block += text + "\t12\n\t3" + std::string(70, '5');
    auto marks = std::make_unique<BlockMarks>();
    MarkBlockFast(reinterpret_cast<const unsigned char*>(block.data()), block.size(), *marks);
    MarkedLine inBlock;
    inBlock.TakeFromBlock(std::string_view(block).substr(start, line.size()), *marks, start);
    ExpectWalksAgree(inBlock);
  }
}

// The codes and elevations of `marked` through the fast path and the
// plain walk agree, field for field and position for position, in every
// layout.
void ExpectWalksAgree(const MarkedLine& marked) {
  const std::string_view line = marked.text;
  ElementCodes fast;
  ElementCodes plain;
  TakeElementCodes(marked, fast);
  TakeElementCodesPlain(line, plain);
  EXPECT_EQ(plain.key.data(), fast.key.data());
  EXPECT_EQ(plain.key.size(), fast.key.size());
  for (int k = 0; k < kElementCodes; ++k) EXPECT_EQ(plain.codes[k], fast.codes[k]) << "code " << k;
  EXPECT_EQ(plain.firstElevation.data(), fast.firstElevation.data());
  EXPECT_EQ(plain.firstElevation.size(), fast.firstElevation.size());
  for (const MapFormat format : {MapFormat::Cc2, MapFormat::Cc3, MapFormat::OldEditorCc2}) {
    Elevations fastElevations;
    Elevations plainElevations;
    char fastLeading[kMaxLeadingFields + 16];
    char plainLeading[kMaxLeadingFields + 16];
    const size_t fastSize = TakeElevations(marked, format, fastElevations, fastLeading);
    const size_t plainSize = TakeElevationsPlain(line, format, plainElevations, plainLeading);
    ASSERT_EQ(plainSize, fastSize);
    EXPECT_EQ(std::string(plainLeading, plainSize), std::string(fastLeading, fastSize));
    EXPECT_EQ(plainElevations.count, fastElevations.count);
    EXPECT_EQ(plainElevations.counting, fastElevations.counting);
    for (int k = 0; k < plainElevations.count; ++k) {
      if ((plainElevations.counting >> k & 1u) == 0) continue;
      EXPECT_EQ(plainElevations.values[k], fastElevations.values[k]) << "elevation " << k;
    }
    // Without the leading fields the elevations are the same.
    Elevations alone;
    EXPECT_EQ(0u, TakeElevations(marked, format, alone));
    EXPECT_EQ(plainElevations.counting, alone.counting);
  }
}

// Tarsel's parts: the key, the first code (the one the rows are about), and
// field 18, in lines that stand as most maps hold them and lines that do
// not, around every edge of the fast path.
TEST(TakeElementCodes, Cases) {
  const std::string fifteen = Sixteen("3").substr(2);  // codes 3 to 17, after code 2
  struct Row {
    std::string line;
    std::string key;
    int16_t first;  // code 2
    std::string firstElevation;
    const char* why;
  };
  const Row rows[] = {
      {"AB1\t123" + fifteen + "\t45\t6\t7", "AB1", 123, "45", "digits after a TAB, TAB after them"},
      {"AB1\t1234567" + fifteen + "\tx", "AB1", -10617, "x", "seven digits, wrapped modulo 65536"},
      {"AB1\t12345678" + fifteen, "AB1", 24910, "", "eight digits"},
      {"AB1\t123456789012" + fifteen, "AB1", ParseLooseInt("123456789012"), "", "a longer field"},
      {"AB1\t\t12" + fifteen + "\t9", "AB1", 12, "9", "a run of TABs before"},
      {"AB1\n12" + fifteen + "\t9", "AB1", 12, "9", "an LF before"},
      {"AB1\t12\n" + fifteen.substr(1) + "\t9", "AB1", 12, "9", "an LF after"},
      {"AB1\t12-" + fifteen, "AB1", -12, "", "a minus sign after the digits"},
      {"AB1\t-12" + fifteen, "AB1", -12, "", "a minus sign before"},
      {"AB1\t1:2/3" + fifteen, "AB1", 123, "", "the characters next to the digits"},
      {"AB1\t1\xb2" "3" + fifteen, "AB1", 13, "", "a byte above 127 inside"},
      {"AB1\t1\r3" + fifteen, "AB1", 13, "", "a CR inside"},
      {"AB1\t1\0" "3"s + fifteen, "AB1", 13, "", "a NUL inside"},
      {"AB1\t12 " + fifteen, "AB1", 12, "", "a blank ends no field"},
      {"AB1\t12", "AB1", 12, "", "the last field, the codes after it missing"},
      {"AB1\t12" + fifteen.substr(0, fifteen.rfind('\t') + 1), "AB1", 12, "", "a TAB ends the line before code 17"},
      {"A\t12", "A", 12, "", "a line shorter than a word"},
      {"AB1\t", "AB1", 0, "", "no further field"},
      {"\t\t\t\t\t\t\t\t\t\t", "", 0, "", "only separators"},
      {"\tAB1\t12" + fifteen + "\t8", "AB1", 12, "8", "a separator first in the line"},
      {"", "", 0, "", "an empty line"},
      {"K" + Sixteen("1234") + "\t99\t100\t-1", "K", 1234, "99", "codes of four digits"},
      {std::string(40, 'k') + Sixteen("1") + "\t5", std::string(40, 'k'), 1, "5",
       "the codes cross 16-character pieces and the first 64 characters"},
      {std::string(221, 'K') + Sixteen("1") + "\t5", std::string(221, 'K'), 1, "5",
       "a line of 255 characters"},
      {std::string(222, 'K') + Sixteen("1") + "\t5", std::string(222, 'K'), 1, "5",
       "a line of 256 characters, walked the plain way"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const ExactLine exact(row.line);
    ElementCodes codes;
    TakeElementCodes(MarkedLine(exact.View()), codes);
    EXPECT_EQ(row.key, std::string(codes.key));
    EXPECT_EQ(row.first, codes.codes[0]);
    EXPECT_EQ(row.firstElevation, std::string(codes.firstElevation));
    ExpectBothPathsAgree(row.line);
  }
}

// Vennick's parts: the leading fields as they stand and the elevations,
// which count when they begin with a digit.
TEST(TakeElevations, Cases) {
  const std::string seventeen = "K1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16";
  std::string sixteen;  // the elevations 100, 107, ... 205
  for (int i = 0; i < 16; ++i) sixteen += "\t" + std::to_string(100 + 7 * i);
  std::string wide = "K";  // 255 characters: 31 fields of seven digits, one of five
  for (int i = 0; i < 31; ++i) wide += "\t1234567";
  wide += "\t12345";
  struct Row {
    std::string line;
    MapFormat format;
    std::string leading;
    uint16_t counting;
    std::vector<int16_t> values;  // of the first elevations
    const char* why;
  };
  const Row rows[] = {
      {seventeen + sixteen, MapFormat::Cc3, seventeen + "\t", 0xFFFF, {100, 107, 114}, "sixteen end the line"},
      {seventeen + sixteen + "\tx", MapFormat::Cc3, seventeen + "\t", 0xFFFF, {100}, "a field after them"},
      {seventeen + sixteen + "\t", MapFormat::Cc3, seventeen + "\t", 0xFFFF, {100}, "a TAB after the last"},
      {seventeen + "\t99\t100\t-1", MapFormat::Cc3, seventeen + "\t", 0b011, {99, 100},
       "the skip's bound: 99 and 100 count, -1 does not"},
      {seventeen + "\t1-2\t5", MapFormat::Cc3, seventeen + "\t", 0b11, {-12, 5}, "a minus sign inside negates"},
      {seventeen + "\t00065536\t1", MapFormat::Cc3, seventeen + "\t", 0b11, {0, 1}, "eight digits"},
      {seventeen + "\t7", MapFormat::Cc2, seventeen + "\t", 0b1, {7}, "CC2: field 18 alone"},
      {seventeen + "\t7\t8", MapFormat::Cc2, seventeen + "\t", 0b1, {7}, "CC2: not field 19"},
      {seventeen, MapFormat::Cc3, seventeen + "\t", 0, {}, "no elevation"},
      {"\t" + seventeen + "\t4", MapFormat::Cc3, seventeen + "\t", 0b1, {4}, "a TAB first"},
      {"K1\t\t1" + seventeen.substr(4) + "\t4", MapFormat::Cc3, seventeen + "\t", 0b1, {4}, "two TABs in a row"},
      {"K1\t1\t2\t3\t4\t5\t6\n7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t4", MapFormat::Cc3, seventeen + "\t", 0b1,
       {4}, "an LF between"},
      {seventeen + "\n\t4", MapFormat::Cc3, seventeen + "\t", 0b1, {4}, "an LF after the leading fields"},
      {seventeen + "\t\t4", MapFormat::Cc3, seventeen + "\t", 0b1, {4}, "two TABs after them"},
      {seventeen + "\t1\r2\t5", MapFormat::Cc3, seventeen + "\t", 0b11, {12, 5}, "a CR inside a field"},
      {seventeen + "\t1\xb9\t5", MapFormat::Cc3, seventeen + "\t", 0b11, {1, 5}, "a byte above 127"},
      {seventeen + "\t1\0\t5"s, MapFormat::Cc3, seventeen + "\t", 0b11, {1, 5}, "a NUL"},
      {seventeen + "\tx\t 5\t-3\t7", MapFormat::Cc3, seventeen + "\t", 0b1000, {0, 0, 0, 7},
       "fields that do not begin with a digit do not count"},
      {"a", MapFormat::Cc3, "a" + std::string(17, '\t'), 0, {}, "a single field"},
      {"", MapFormat::Cc3, std::string(17, '\t'), 0, {}, "an empty line"},
      {wide, MapFormat::Cc3, wide.substr(0, 1 + 16 * 8) + "\t", 0xFFFF, {-10617}, "a line of 255 characters"},
      {wide + "9", MapFormat::Cc3, wide.substr(0, 1 + 16 * 8) + "\t", 0xFFFF, {-10617},
       "a line of 256 characters, walked the plain way"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const ExactLine exact(row.line);
    Elevations elevations;
    char leading[kMaxLeadingFields + 16];
    const size_t size = TakeElevations(MarkedLine(exact.View()), row.format, elevations, leading);
    EXPECT_EQ(Visible(row.leading), Visible(std::string(leading, size)));
    EXPECT_EQ(row.counting, elevations.counting);
    for (size_t k = 0; k < row.values.size(); ++k) {
      if ((row.counting >> k & 1u) != 0) {
        EXPECT_EQ(row.values[k], elevations.values[k]) << "elevation " << k;
      }
    }
    ExpectBothPathsAgree(row.line);
  }
}

// The marks of lines of every length up to the most a line holds, whose
// characters are separators, digits and others in turn: the vector path's
// pieces, its overlapping last piece and its copy of a short line.
TEST(MarkLine, BothPathsGiveTheSameMarksAtEveryLength) {
  const std::string pattern = "1\t22\n\n333\rx\t\t4\xff\0"s;
  for (size_t size = 0; size <= 255; ++size) {
    SCOPED_TRACE(size);
    std::string line;
    for (size_t i = 0; i < size; ++i) line += pattern[(i * 7 + size) % pattern.size()];
    ExpectBothPathsAgree(line);
    if (HasFailure()) return;
  }
}

}  // namespace
