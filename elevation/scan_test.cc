// Unit tests of the scan for the existing elevation range.
#include "elevation/scan.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/textfile_test.h"
#include "tests/vennick_fixtures.h"

namespace {

using namespace vennick;

// Checks the scan for the existing range at two levels. For whole files, the parent writes
// "map.txt", a child process scans it and exits with its result as text, and the parent compares
// that text once the child has ended. For single lines, ScanElevationLine is called directly, with
// a chosen range from before the line.
class ScanTest : public ConsoleDeathTest {};

// In the child: scans "map.txt" in `format` and hands over the range and
// whether an elevation counted, as "min max found".
[[noreturn]] void Scan(MapFormat format) {
  RedirectConsoleToFiles();
  OpenConsoleFiles("Test");
  TextFile map;
  // The header test of ScanMap is left out, so the scan starts at the first byte and a header line
  // is read like any other; with a single field it has no elevation to count.
  OpenTextForReading(map, Text("map.txt"));
  ScanResult scan;
  // Takes the place of the layout that the header line would have named.
  scan.format = format;
  ScanElevationRange(map, scan);
  // The last word is needed because "-1 -1" alone is ambiguous: an elevation that reads as -1
  // leaves the same two ends as no elevation at all.
  ExitWithResult(std::to_string(scan.existingRange.min) + " " +
                 std::to_string(scan.existingRange.max) + " " +
                 (scan.elevationFound ? "found" : "none"));
}

TEST_F(ScanTest, ExistingRangeCases) {
  const std::string cc3 = "e\t" + kCodes + "\t";
  const struct Row {
    std::string map;
    MapFormat format;
    std::string result;
    const char* why;
  } rows[] = {
      {Cc2Map({"3", "1", "2"}), MapFormat::Cc2, "1 3 found", "CC2: field 18"},
      {Cc2Map({"40000", "50000", "32768"}), MapFormat::Cc2, "-32768 -32768 found",
       "every value 32768 or more reads negative and replaces both ends"},
      {Cc2Map({"5", "1-2", "7"}), MapFormat::Cc2, "7 7 found",
       "a negative value is an end not yet seen"},
      {Cc2Map({"x", " 5", ""}), MapFormat::Cc2, "-1 -1 none", "no field counts"},
      {"10\n" + cc3 + SixteenTimes("4") + "\t99\n" + cc3 + SixteenTimes("2") + "\n",
       MapFormat::Cc3, "2 4 found", "CC3: fields 18 to 33, not 34"},
      {"41\n" + cc3 + SixteenTimes("4") + "\n" + cc3 + "9\n", MapFormat::OldEditorCc2, "4 9 found",
       "old-editor CC2: LF line ends, fields 18 to 33"},
      {Cc2Map({"3"}) + "\x1a" + Cc2Element("9") + "\r", MapFormat::Cc2, "3 3 found",
       "a Ctrl-Z ends the scan"},
  };
  // For 5, 1-2, 7 the range goes from 5 5 to -12 5, then 7 replaces the negative minimum and
  // raises the maximum: 7 7, with the 5 forgotten.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteWhole("map.txt", row.map);
    EXPECT_EXIT(RunToEnd([&] { Scan(row.format); }), testing::ExitedWithCode(0), "");
    EXPECT_EQ(row.result, Result());
  }
}

// The scan's counting of one line, in-process.
TEST(ScanElevationLine, Cases) {
  const std::string front = "e\t" + kCodes + "\t";
  const struct Row {
    std::string line;
    MapFormat format;
    // The range left by earlier lines; -1 at both ends means that nothing has been seen.
    ElevationRange before;
    int16_t min;
    int16_t max;
    bool found;
    const char* why;
  } rows[] = {
      {front + "7", MapFormat::Cc2, {-1, -1}, 7, 7, true, "a first value takes both ends"},
      {front + "7\t1", MapFormat::Cc2, {3, 5}, 3, 7, true, "CC2: field 18 alone widens"},
      {front + SixteenTimes("4") + "\t99", MapFormat::Cc3, {-1, -1}, 4, 4, true,
       "CC3: fields 18 to 33, not 34"},
      {front + "9" + Tabs(15) + "2", MapFormat::OldEditorCc2, {-1, -1}, 2, 9, true,
       "runs of TABs count as one: 9 and 2 are fields 18 and 19"},
      {front + "x\t 5\t-3", MapFormat::Cc3, {-1, -1}, -1, -1, false, "no field begins with a digit"},
      {front + "40000", MapFormat::Cc2, {3, 5}, -25536, 5, true,
       "a value read negative lowers the minimum; the maximum stays"},
      {"e\t1", MapFormat::Cc3, {-1, -1}, -1, -1, false, "no elevation at all"},
      {front + "5\t1-2\t7" + "\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6",
       MapFormat::Cc3, {-1, -1}, 6, 7, true,
       "all 16 count, one negative (-12): value by value, not the line's minimum and maximum"},
      {front + "5\t12\t7" + "\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6", MapFormat::Cc3, {-4, 9}, 5, 12, true,
       "all 16 count, none negative, after a negative minimum"},
  };
  // In the row with -12 the range goes 5 5, -12 5, 7 7, then 6 7. Widening by the lowest and then
  // the highest value would end at 7 7, which is why the shortcut is closed to negative values.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ElevationRange range = row.before;
    // Reset for each row, since ScanElevationLine can set it but does not clear it.
    bool found = false;
    ScanElevationLine(MarkedLine(row.line), row.format, range, found);
    EXPECT_EQ(row.min, range.min);
    EXPECT_EQ(row.max, range.max);
    EXPECT_EQ(row.found, found);
  }
}

}  // namespace
