// Unit tests of the rescaling arithmetic: the linear mapping of one
// elevation from the existing range onto the new one.
#include "elevation/rescale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the rescaling at two levels: the arithmetic on one value, and the rebuilding of a whole
// line, which reaches that arithmetic through the table of ready texts. Both tests walk a table of
// rows whose expected results are written out by hand. Nothing is read from or written to a map
// file, and a failure shows the row's `why`.
TEST(RescaleElevation, Cases) {
  const struct Row {
    int16_t value;
    ElevationRange existing;
    ElevationRange target;
    // Depends on dividing before multiplying: 7 / 10 x 45 falls just short of 31.5 and gives 31,
    // while 7 x 45 / 10 would be exactly 31.5 and give 32.
    int16_t expected;
    const char* why;
  } rows[] = {
      {5, {0, 10}, {0, 100}, 50, "a plain widening"},
      {1, {0, 2}, {0, 1}, 1, "0.5 rounds away from zero"},
      {1, {0, 2}, {-1, 0}, 0, "the step 0.5 is rounded up before the minimum -1 is added"},
      {3, {0, 8}, {0, 3}, 1, "1.125 rounds down"},
      {7, {0, 10}, {0, 45}, 31, "7 x 45 / 10 is 31.499999999999996 in doubles"},
      {5, {0, 10}, {-20000, 20000}, 0, "a new width of 40000 does not wrap"},
      {10, {0, 10}, {-20000, 20000}, 20000, "the top of a wide range"},
      {4, {4, 4}, {-3, 9}, -3, "zero width: the new minimum"},
      {-25536, {3, 5}, {-20000, 20000}, -12416,
       "far below the range: -20000 - 510780000, taken in 16 bits"},
      {-32768, {32766, 32767}, {-32768, 32767}, 32766,
       "-32768 outside 32766 - 32767: -32768 - 4294770690, taken in 16 bits"},
      {10, {10, 20}, {10, 20}, 10, "equal ranges give the value itself"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, RescaleElevation(row.value, row.existing, row.target));
  }
}

// The pure routine of one line, in-process: fields 1 to 17 copied with
// single TABs, each elevation that counts rescaled, the others empty.
TEST(RescaleLine, Cases) {
  // Fields 2 to 17, without a TAB at either end; after "e" as field 1, the next field appended is
  // 18, the first elevation.
  const std::string codes = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16";
  const auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  // All three layouts divide by ten, so 50 gives 5, 9 gives 0.9 and so 1, and 4 gives 0.4 and so
  // 0.
  const Rescaling cc3{MapFormat::Cc3, MapFormat::Cc3, {0, 100}, {0, 10}};
  const Rescaling cc2{MapFormat::Cc2, MapFormat::Cc2, {0, 100}, {0, 10}};
  const Rescaling oldEditor{MapFormat::OldEditorCc2, MapFormat::Cc2, {0, 100}, {0, 10}};
  // 184 characters: 255 less one TAB, the 38 of `codes` and sixteen two-character elevation
  // fields.
  const std::string longKey(255 - 1 - 2 * 16 - codes.size(), 'K');
  const struct Row {
    const Rescaling& rescaling;
    std::string line;
    std::string rebuilt;
    const char* why;
  } rows[] = {
      {cc3, "e\t" + codes + repeat("\t50", 15) + "\t100",
       "e\t" + codes + repeat("\t5", 15) + "\t10\r\n", "CC3: 16 elevations, CR LF"},
      {cc3, "e\t" + codes + "\tx\t-5\t 5" + repeat("\t0", 12) + "\t7\t8",
       "e\t" + codes + "\t\t\t" + repeat("\t0", 12) + "\t1\r\n",
       "fields that do not begin with a digit are written empty; fields past 33 dropped"},
      {cc3, "e\t\t1\n2\t\t3" + repeat("\t4", 13) + "\t10", "e\t1\t2\t3" + repeat("\t4", 13) +
       "\t1" + repeat("\t", 15) + "\r\n", "runs of separators become single TABs; missing elevations empty"},
      {cc2, "e\t" + codes + "\t20\t30", "e\t" + codes + "\t2\r", "CC2: field 18 alone, CR"},
      {oldEditor, "e\t" + codes + repeat("\t100", 16), "e\t" + codes + repeat("\t10", 16) + "\r",
       "old-editor CC2: 16 elevations, written with CR"},
      {cc3, "", repeat("\t", 17 + 15) + "\r\n", "an empty line"},
      {cc3, longKey + "\t" + codes + repeat("\t9", 16), longKey + "\t" + codes + repeat("\t1", 16) + "\r\n",
       "a line of 255 characters"},
      {cc3, "e\t" + codes + "\t150\t-1\t1-0", "e\t" + codes + "\t15\t\t-1" + repeat("\t", 13) + "\r\n",
       "outside the existing range; a minus inside negates"},
      {cc3, "e\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t\t16" + repeat("\t50", 16),
       "e\t" + codes + repeat("\t5", 16) + "\r\n", "two TABs before the 16th code: one is written"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // On the heap because the table has 65536 entries. make_unique zeroes it, which matters: an
    // all-zero entry is how RescaleLine knows that a text has yet to be made.
    auto texts = std::make_unique<RescaledTexts>();
    char out[kMaxRebuiltLine];
    const size_t length = RescaleLine(MarkedLine(row.line), row.rescaling, *texts, out);
    // Only `length` characters belong to the line; the buffer behind them is not initialised.
    EXPECT_EQ(row.rebuilt, std::string(out, length));
  }
}

}  // namespace
