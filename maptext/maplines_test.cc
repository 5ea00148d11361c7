// Unit tests of the map line toolkit: header signatures, marker lines,
// reading and writing map lines by layout.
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
      // While the text has not ended, a call consumes at least one character, so a right reader
      // needs no more than bytes.size() calls and the bound never cuts its result short. A reader
      // that gets stuck leaves bytes.size() + 1 lines, which then fail the caller's comparison.
      ReadMapLine(file_, format, line);
      lines.push_back(AsString(line));
    }
    // The line is filled first, so that an empty result shows that the call at the end cleared it
    // and did not merely leave an old empty value in place.
    line = Text("not read");
    ReadMapLine(file_, format, line);
    EXPECT_EQ("", AsString(line)) << "a call at the end of the text";
    EXPECT_TRUE(AtEndOfText(file_));
    CloseText(file_);
    return lines;
  }

};

// The signature is compared as a view of at most two characters. A line of one character or none
// gives a shorter view, which equals neither signature, so short headers need no length check of
// their own.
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

// The third character matters only after "41": "10\n" stays Cc3, and in "41 \n" the third
// character is the blank, so the LF behind it is not looked at. For "41" alone the length test
// comes first, so chars[2] is not read beyond the end of the line.
TEST(DetectMapFormat, Cases) {
  const struct Row {
    const char* header;
    std::optional<MapFormat> expected;
    const char* why;
  } rows[] = {
      {"10 map", MapFormat::Cc3, "10: CC3, CC4, CC5"},
      {"41\tmap", MapFormat::Cc2, "41: CC2"},
      {"41", MapFormat::Cc2, "41 alone"},
      {"41\nx\ny", MapFormat::OldEditorCc2, "41 then LF: the old editor's CC2"},
      {"41 \n", MapFormat::Cc2, "the LF must follow the signature at once"},
      {"10\n", MapFormat::Cc3, "10 then LF is CC3"},
      {"\xEF\xBB\xBF" "41\n", std::nullopt, "a byte-order mark hides the signature"},
      {"4", std::nullopt, "too short"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, DetectMapFormat(Text(row.header)));
  }
}

// The calls pass the line as Text gives it and so go through the ShortText overloads, which hand a
// view to the string_view ones; one table thus exercises both. The empty row needs their emptiness
// test, as line[0] of an empty view must not be read.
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

// One row of the two ReadMapLine tables. The bytes are a std::string and not a const char*, so
// that a row can hold a NUL; such a literal needs the s suffix, or it would end at the NUL.
struct MapLineRow {
  std::string bytes;
  std::vector<std::string> lines;
  const char* why;
};

TEST_F(MapFileTest, ReadMapLineCc2Cases) {
  // Dropped characters take no room in the line: 100 times "abcd\n" leaves 400 characters, of
  // which 63 whole groups (252) and "abc" make up the 255 kept. Literals are split after \x1a
  // because a following C, D or other hex digit would be read as part of the escape.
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
    // The trace also labels failures of the checks inside MapLinesOf, which do not know which row
    // they run for.
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.lines, MapLinesOf(row.bytes, MapFormat::Cc2));
  }
}

// The old-editor CC2 layout reads exactly like the CC3 layout.
TEST_F(MapFileTest, ReadMapLineLfLayoutCases) {
  // LineEndOf and DroppedOf single out Cc2 alone, so both formats tested here end a line at LF and
  // drop CR. A CR LF pair is therefore used up within one call, and "A\r\n" gives one line where
  // the Cc2 layout gives two.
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

// In the Cc2 layout a call consumes up to and including the CR, here two of the three bytes. The
// LF stays pending, so a loop on AtEndOfText must expect one more, empty, line from a CR LF file.
TEST_F(MapFileTest, ReadMapLineCc2LeavesFinalLfUntilNextCall) {
  WriteWhole("map.txt", "A\r\n");
  OpenTextForReading(file_, Text("map.txt"));
  ShortText line;
  ReadMapLine(file_, MapFormat::Cc2, line);
  EXPECT_EQ("A", AsString(line));
  EXPECT_FALSE(AtEndOfText(file_));
  // This call finds no CR: it drops the LF, consumes it and comes to the end of the text with
  // nothing kept.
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
  // At the Ctrl-Z no text is pending, so ReadMapLine only empties the line and does not move. The
  // calls are repeated to show that neither they nor AtEndOfText step over it; a reader that did
  // would give "CD".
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
  // Both readers work on the same pending text, so they can take turns on one file. ReadTextLine
  // also takes the LF after its CR, so the map lines start right at the "A".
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
  // A stretch as long as the file buffer, without CR or LF, pushes whatever follows it out of the
  // first block. The search must then go on through a further block and remember an unfit
  // character seen earlier.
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
    // LineEndsFit needs the header read this way, as it looks at the kept line and then at the
    // text from where the reading stopped. ReadFirstLine leaves the ending CR unread. Of "41" and
    // 300 digits it keeps 255 characters, so 47 digits and the LF are left for the search.
    ReadFirstLine(file_, headerLine);
    EXPECT_EQ(row.fits, LineEndsFit(row.format, headerLine, file_));
    // The search may stop anywhere in the text, and the next row writes map.txt anew and opens the
    // same file_ again.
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
    // The comparison takes in everything written, so a missing or an additional byte after the
    // line end fails the row too.
    EXPECT_EQ(row.expected, WrittenBytes([&](TextFile& file) {
                WriteMapLine(file, row.format, Text(row.line));
              }));
  }
}

TEST_F(MapFileTest, WriteMapLineEndsLineWrittenPieceByPiece) {
  EXPECT_EQ("a\t12\r41\r", WrittenBytes([](TextFile& file) {
              WriteText(file, "a\t");
              WriteInteger(file, 12);
              // WriteText and WriteInteger add no line end, so an empty map line finishes the line
              // built so far: "a\t12" gets its CR here, and "41" starts a new line.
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
      // Here each LF is left to the call after its CR and dropped at the start of the next line,
      // so the lines themselves come out unchanged.
      EXPECT_EQ(expected, MapLinesOf(bytes, MapFormat::Cc2));
    } else {
      // Cc2 lines are written with CR alone, so nothing is left after the last one and no empty
      // line is added.
      EXPECT_EQ(expected, MapLinesOf(bytes, MapFormat::Cc2));
    }
  }
}

}  // namespace
