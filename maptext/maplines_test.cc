// Unit tests of the map line toolkit: header signatures, marker lines,
// reading and writing map lines by layout, fields and loose integers.
#include "maptext/maplines.h"

#include "maptext/lineinput.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::string Field(const std::string& line, int16_t n) {
  ShortText field = Text("untouched");
  ExtractField(Text(line), n, field);
  return AsString(field);
}

// Map files are read and written in a fresh directory of their own.
class MapFileTest : public InFreshDirectory {
 protected:
  // Every line `ReadMapLine` gives from `bytes` while the text has not
  // ended. One more call at the end must give an empty line.
  std::vector<std::string> MapLinesOf(const std::string& bytes, MapFormat format) {
    WriteWhole("map.txt", bytes);
    OpenTextForReading(file_, Text("map.txt"));
    std::vector<std::string> lines;
    ShortText line;
    // The bound only keeps a faulty reader from looping for ever.
    while (!AtEndOfText(file_) && lines.size() <= bytes.size()) {
      ReadMapLine(file_, format, line);
      lines.push_back(AsString(line));
    }
    line = Text("not read");
    ReadMapLine(file_, format, line);
    EXPECT_EQ("", AsString(line)) << "a call at the end of the text";
    EXPECT_TRUE(AtEndOfText(file_));
    CloseText(file_);
    return lines;
  }

};

TEST(FormatOfSignature, Cases) {
  struct Row { std::string header; std::optional<MapFormat> expected; const char* why; };
  const Row rows[] = {
      {"10", MapFormat::Cc3, "the CC3 signature alone"},
      {"10\tMap of the hills", MapFormat::Cc3, "only the first two characters count"},
      {"41", MapFormat::Cc2, "exactly the CC2 signature"},
      {"41\tx", MapFormat::Cc2, "CC2 signature and more"},
      {"41\nA", MapFormat::Cc2, "an LF third is still CC2 here; only the elevation changer tells it apart"},
      {"", std::nullopt, "an empty header line"},
      {"4", std::nullopt, "a single 4"},
      {"1", std::nullopt, "a single 1"},
      {"14", std::nullopt, "digits the wrong way round"},
      {"01", std::nullopt, "digits the wrong way round"},
      {" 41", std::nullopt, "a leading blank is part of the line"},
      {"\t10", std::nullopt, "a leading TAB is part of the line"},
      {"40", std::nullopt, "neither signature"},
      {"4l", std::nullopt, "a letter in place of the 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, FormatOfSignature(Text(row.header)));
  }
}

TEST(MarkerLines, Cases) {
  struct Row { std::string line; bool sectionStart; bool end; const char* why; };
  const Row rows[] = {
      {"&", true, false, "a lone ampersand"},
      {"&Elements\t1", true, false, "the rest of the line may hold anything"},
      {"&#", true, false, "only the first character counts"},
      {"#", false, true, "a lone hash"},
      {"#end of elements", false, true, "the rest of the line may hold anything"},
      {"#&", false, true, "only the first character counts"},
      {"", false, false, "an empty line is neither"},
      {" &", false, false, "a blank before the ampersand"},
      {"\t#", false, false, "a TAB before the hash"},
      {"a&#", false, false, "markers later in the line do not count"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.sectionStart, IsSectionStartLine(Text(row.line)));
    EXPECT_EQ(row.end, IsEndLine(Text(row.line)));
  }
}

struct MapLineRow {
  std::string bytes;
  std::vector<std::string> lines;
  const char* why;
};

TEST_F(MapFileTest, ReadMapLineCc2Cases) {
  const MapLineRow rows[] = {
      {"A\r\nB\r", {"A", "B"}, "the LF of CR LF is dropped by the next call"},
      {"A\r\n", {"A", ""}, "the LF left over after the last CR makes one more, empty, line"},
      {"A\rB\rC", {"A", "B", "C"}, "CR ends a line; the last line needs no line end"},
      {"A\n\rB", {"A", "B"}, "an LF before the CR is dropped as well"},
      {"A\r\rB\r", {"A", "", "B"}, "two CRs make an empty line"},
      {"ab\ncd\nef", {"abcdef"}, "LF line ends only: every LF dropped, one line"},
      {Repeat("abcd\n", 100), {Repeat("abcd", 100).substr(0, 255)},
       "LF line ends only: the first 255 characters other than LF"},
      {Digits(300) + "\r\nx", {Digits(255), "x"}, "a line of 300 characters keeps 255"},
      {Digits(255) + "\rx", {Digits(255), "x"}, "255 characters fit"},
      {Digits(256) + "\rx", {Digits(255), "x"}, "the 256th character is dropped"},
      {"AB\x1a" "CD\r", {"AB"}, "Ctrl-Z ends the text in mid-line"},
      {"AB\r\x1a" "CD\r", {"AB"}, "Ctrl-Z at the start of a line"},
      {"a\tb \x01\xff\r", {"a\tb \x01\xff"}, "TAB, blank and every other byte are kept"},
      {"\0x\r"s, {"\0x"s}, "a NUL byte is an ordinary character"},
      {"", {}, "an empty file gives no line"},
  };
  for (const MapLineRow& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.lines, MapLinesOf(row.bytes, MapFormat::Cc2));
  }
}

// The old-editor CC2 layout reads exactly like the CC3 layout.
TEST_F(MapFileTest, ReadMapLineLfLayoutCases) {
  const MapLineRow rows[] = {
      {"A\r\nB", {"A", "B"}, "CR LF ends a line and the text then ends"},
      {"A\rB\n", {"AB"}, "a lone CR is dropped, not a line end"},
      {"A\n\nB", {"A", "", "B"}, "two LFs make an empty line"},
      {"A\nB\n", {"A", "B"}, "a final LF makes no further line"},
      {"A\r\n", {"A"}, "CR LF at the end leaves nothing behind"},
      {"ab\rcd\ref", {"abcdef"}, "CR line ends only: every CR dropped, one line"},
      {Digits(300) + "\r\nx", {Digits(255), "x"}, "a line of 300 characters keeps 255"},
      {Digits(255) + "\nx", {Digits(255), "x"}, "255 characters fit"},
      {Digits(256) + "\nx", {Digits(255), "x"}, "the 256th character is dropped"},
      {Repeat("\r", 300) + "A\n", {"A"}, "dropped CRs do not count towards 255"},
      {"AB\x1a" "CD\n", {"AB"}, "Ctrl-Z ends the text in mid-line"},
      {"a\tb \x01\xff\n", {"a\tb \x01\xff"}, "TAB, blank and every other byte are kept"},
      {"", {}, "an empty file gives no line"},
  };
  for (const MapFormat format : {MapFormat::Cc3, MapFormat::OldEditorCc2}) {
    for (const MapLineRow& row : rows) {
      SCOPED_TRACE(row.why);
      SCOPED_TRACE(format == MapFormat::Cc3 ? "code 3" : "code 0");
      EXPECT_EQ(row.lines, MapLinesOf(row.bytes, format));
    }
  }
}

TEST_F(MapFileTest, ReadMapLineCc2LeavesFinalLfUntilNextCall) {
  WriteWhole("map.txt", "A\r\n");
  OpenTextForReading(file_, Text("map.txt"));
  ShortText line;
  ReadMapLine(file_, MapFormat::Cc2, line);
  EXPECT_EQ("A", AsString(line));
  EXPECT_FALSE(AtEndOfText(file_));
  ReadMapLine(file_, MapFormat::Cc2, line);
  EXPECT_EQ("", AsString(line));
  EXPECT_TRUE(AtEndOfText(file_));
  CloseText(file_);
}

TEST_F(MapFileTest, ReadMapLineNeverReadsPastCtrlZ) {
  WriteWhole("map.txt", "AB\x1a" "CD\n");
  OpenTextForReading(file_, Text("map.txt"));
  ShortText line;
  ReadMapLine(file_, MapFormat::Cc3, line);
  EXPECT_EQ("AB", AsString(line));
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(AtEndOfText(file_));
    ReadMapLine(file_, MapFormat::Cc3, line);
    EXPECT_EQ("", AsString(line));
  }
  CloseText(file_);
}

TEST_F(MapFileTest, ReadMapLineContinuesAfterStandardLineInput) {
  WriteWhole("map.txt", "41\r\nA\rB\r");
  OpenTextForReading(file_, Text("map.txt"));
  ShortText line;
  ReadTextLine(file_, line);
  EXPECT_EQ("41", AsString(line));
  ReadMapLine(file_, MapFormat::Cc2, line);
  EXPECT_EQ("A", AsString(line));
  ReadMapLine(file_, MapFormat::Cc2, line);
  EXPECT_EQ("B", AsString(line));
  EXPECT_TRUE(AtEndOfText(file_));
  CloseText(file_);
}

TEST_F(MapFileTest, LineEndsFitCases) {
  const std::string block(kFileBufferSize, 'x');
  const struct Row {
    std::string bytes;
    MapFormat format;
    bool fits;
    const char* why;
  } rows[] = {
      {"41\rp\r", MapFormat::Cc2, true, "CC2 with CR"},
      {"41\r\np\r\n", MapFormat::Cc2, true, "CC2 with CR LF"},
      {"41\tmap\np\n", MapFormat::Cc2, false, "CC2 with LF alone"},
      {"41\tmap\n" + block + "\n\r", MapFormat::Cc2, true,
       "a CR after the first block of the file"},
      {"41\tmap\n" + block + "\n", MapFormat::Cc2, false, "LF alone through more than a block"},
      {"41" + Digits(300) + "\n", MapFormat::Cc2, false,
       "the LF after a header line cut at 255 characters"},
      {"41\nmap\n\x1a\r", MapFormat::Cc2, false, "a CR after a Ctrl-Z is not in the text"},
      {"41", MapFormat::Cc2, true, "neither CR nor LF"},
      {"41 map\x1a\n\r", MapFormat::Cc2, true, "neither before the Ctrl-Z"},
      {"10\np\n", MapFormat::Cc3, true, "CC3 with LF"},
      {"10\r\np\r\n", MapFormat::Cc3, true, "CC3 with CR LF"},
      {"10 map\rp\r", MapFormat::Cc3, false, "CC3 with CR alone"},
      {"10 map\r" + block + "\r\n", MapFormat::Cc3, true, "an LF after the first block"},
      {"10 map\rp\r\x1a\n", MapFormat::Cc3, false, "an LF after a Ctrl-Z is not in the text"},
      {"10 map", MapFormat::Cc3, true, "neither CR nor LF"},
      {"41\np\n", MapFormat::OldEditorCc2, true, "the old editor's CC2: its header line holds LF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("map.txt", row.bytes);
    OpenTextForReading(file_, Text("map.txt"));
    ShortText headerLine;
    ReadFirstLine(file_, headerLine);
    EXPECT_EQ(row.fits, LineEndsFit(row.format, headerLine, file_));
    CloseText(file_);
  }
}

TEST_F(MapFileTest, WriteMapLineCases) {
  struct Row { MapFormat format; std::string line; std::string expected; const char* why; };
  const Row rows[] = {
      {MapFormat::Cc2, "", "\r", "an empty line is the line end alone"},
      {MapFormat::Cc3, "", "\r\n", "an empty line is the line end alone"},
      {MapFormat::Cc2, "A", "A\r", "CC2 ends a line with CR"},
      {MapFormat::Cc3, "A", "A\r\n", "CC3 ends a line with CR LF"},
      {MapFormat::OldEditorCc2, "A", "A\r\n", "any code but 2 ends with CR LF"},
      {MapFormat::Cc2, "a b\t\tc ", "a b\t\tc \r", "characters as they stand, no blanks added"},
      {MapFormat::Cc3, Digits(255), Digits(255) + "\r\n", "a full line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, WrittenBytes([&](TextFile& file) {
                WriteMapLine(file, row.format, Text(row.line));
              }));
  }
}

TEST_F(MapFileTest, WriteMapLineEndsLineWrittenPieceByPiece) {
  EXPECT_EQ("a\t12\r41\r", WrittenBytes([](TextFile& file) {
              WriteText(file, "a\t");
              WriteInteger(file, 12);
              WriteMapLine(file, MapFormat::Cc2, Text(""));
              WriteMapLine(file, MapFormat::Cc2, Text("41"));
            }));
}

TEST_F(MapFileTest, WrittenLinesReadBackInEveryLayout) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back(Digits(i % 256) + "\t" + std::to_string(i));
  for (const MapFormat format : {MapFormat::Cc2, MapFormat::Cc3}) {
    SCOPED_TRACE(format == MapFormat::Cc2 ? "code 2" : "code 3");
    std::string bytes = WrittenBytes([&](TextFile& file) {
      for (const std::string& line : lines) WriteMapLine(file, format, Text(line));
    });
    std::vector<std::string> expected;
    for (const std::string& line : lines) expected.push_back(line.substr(0, 255));
    // A CR LF file read by CR leaves the last LF as one more, empty, line.
    if (format == MapFormat::Cc3) {
      EXPECT_EQ(expected, MapLinesOf(bytes, MapFormat::Cc3));
      expected.push_back("");
      EXPECT_EQ(expected, MapLinesOf(bytes, MapFormat::Cc2));
    } else {
      EXPECT_EQ(expected, MapLinesOf(bytes, MapFormat::Cc2));
    }
  }
}

TEST(ExtractField, Cases) {
  std::string thirtyThree;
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
    int position = 0;
    for (size_t n = 1; n <= row.fields.size() + 2; ++n) {
      const std::string expected = n <= row.fields.size() ? row.fields[n - 1] : "";
      EXPECT_EQ(expected, std::string(NextField(line, position))) << "field " << n;
      EXPECT_EQ(expected, Field(row.line, static_cast<int16_t>(n))) << "field " << n;
    }
  }
}

TEST(NextNumberField, GivesNextFieldAndItsLooseNumber) {
  // Lines long enough for the word at a time, and the ends around it.
  struct Row { std::string line; size_t from; std::string field; int16_t value; const char* why; };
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
    int16_t value = 1;
    const std::string_view field = NextNumberField(row.line, position, value);
    EXPECT_EQ(row.field, std::string(field));
    EXPECT_EQ(row.value, value);
    size_t plainPosition = row.from;
    NextField(std::string_view(row.line), plainPosition);
    EXPECT_EQ(plainPosition, position);
    EXPECT_EQ(field.data(), row.line.data() + (position - field.size()));
  }
}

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
    EXPECT_EQ(row.end, position);
    if (field.empty()) continue;
    size_t plainPosition = row.from;
    const std::string_view plain = NextField(std::string_view(row.line), plainPosition);
    EXPECT_EQ(plain.data(), field.data());
    EXPECT_EQ(plainPosition, position);
  }
}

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
    int16_t value = 0;
    EXPECT_EQ(row.taken, NumberFieldAhead(row.line, position, value));
    EXPECT_EQ(row.value, value);
    EXPECT_EQ(row.end, position);
    if (!row.taken) continue;
    size_t plainPosition = row.from;
    int16_t plainValue = 0;
    NextNumberField(row.line, plainPosition, plainValue);
    EXPECT_EQ(plainPosition, position);
    EXPECT_EQ(plainValue, value);
  }
}

TEST(EndOfPlainFields, Cases) {
  struct Row { std::string line; int count; size_t end; const char* why; };
  const size_t none = std::string_view::npos;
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

TEST(ExtractField, ReplacesLongerPreviousContent) {
  ShortText field = Text(Digits(255));
  ExtractField(Text("ab\tcd"), 2, field);
  EXPECT_EQ("cd", AsString(field));
}

TEST(NextLineNumber, Cases) {
  struct Row { int16_t lineNumber; int16_t expected; const char* why; };
  const Row rows[] = {
      {1, 2, "counts up"},
      {32767, -32768, "wraps in 16 bits"},
      {-32768, -32767, "goes on counting up after the wrap"},
      {-1, 0, "reaches zero"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, NextLineNumber(row.lineNumber));
  }
}

TEST(ParseLooseInt, Cases) {
  struct Row { std::string text; int16_t expected; const char* why; };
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
    EXPECT_EQ(row.expected, ParseLooseInt(Text(row.text)));
  }
}

}  // namespace
