// End-to-end tests of Vennick: the built program runs in a fresh directory
// with scripted console input, and the console bytes, the exit status and
// every file left behind are compared exactly.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vennick_fixtures.h"
#include "tests/program_run.h"

namespace {

using namespace vennick;

// Field 18 of a CC2 line holds the elevation, and a line is rebuilt as 18 fields with 17 TABs. The
// counting values are 0, 5, 10 and 7, so 0 - 10 goes onto 0 - 100 and multiplies by ten. The 99
// stands in field 19; if it counted, the range line would show it.
TEST(Vennick, RescalesCc2Map) {
  const std::string map =
      "41\r"
      "prologue text\r"
      "\r" +
      std::string("&\r") + Cc2Element("0") + "\r" + Cc2Element("5") + "\r" +
      "\te3\t\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t\t10\r" +
      Cc2Element("x") + "\r" + Cc2Element("7") + "\t99\r" + "#\r" + "trailing line\r";
  const std::string rescaled = "41" + Tabs(17) + "\r" +           // the header line rebuilt
                               "prologue text" + Tabs(17) + "\r" +  // a blank is part of a field
                               Tabs(17) + "\r" +                    // the empty line
                               "&" + Tabs(17) + "\r" +              //
                               Cc2Element("0") + "\r" +             //
                               Cc2Element("50") + "\r" +            //
                               "e3\t" + kCodes + "\t100\r" +        // separators become single TABs
                               "e\t" + kCodes + "\t\r" +            // x does not count: nothing written
                               Cc2Element("70") + "\r" +            // field 19 is never written
                               "#" + Tabs(17) + "\r" +              //
                               "trailing line" + Tabs(17) + "\r";
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n0\n100\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(Completed(kCc2Found, 11, "0 - 10", "MAPE-CC2"), CollapseProgress(result.console));
  EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
}

// CC3 has its elevations in fields 18 to 33, hence 32 TABs to a line. The highest counting value
// is the 30 of k2, so 0 - 30 onto 0 - 300 multiplies by ten. The input mixes LF and CR LF, while
// the expected output has CR LF throughout.
TEST(Vennick, RescalesCc3Map) {
  const std::string elevations = "0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15";
  const std::string times10 = "0\t10\t20\t30\t40\t50\t60\t70\t80\t90\t100\t110\t120\t130\t140\t150";
  const std::string map =
      "10\n"
      "prologue text\r\n"  // CR is dropped wherever it stands
      "\n"
      "&\n"
      "k1\t" + kCodes + "\t" + elevations + "\n" +
      "k2\t" + kCodes + "\t30\t29\tx\t27\t26\t25\t24\t23\t22\t21\t20\t19\t18\t17\t16\t15\n" +
      "k3\t" + kCodes + "\t" + elevations + "\t99\t98\t97\t96\t95\t94\t93\n" +
      "k4\t1\t2\t3\t4\t5\t6\t7\t8\t9\n" +
      "#\n" +
      "trailing line";  // the last line needs no line end
  const std::string rescaled =
      "10" + Tabs(32) + "\r\n" +
      "prologue text" + Tabs(32) + "\r\n" +
      Tabs(32) + "\r\n" +
      "&" + Tabs(32) + "\r\n" +
      "k1\t" + kCodes + "\t" + times10 + "\r\n" +
      // Field 20 does not count: two TABs in a row where its value would stand.
      "k2\t" + kCodes + "\t300\t290\t\t270\t260\t250\t240\t230\t220\t210\t200\t190\t180\t170\t160\t150\r\n" +
      // Fields 34 to 40 are neither counted nor written.
      "k3\t" + kCodes + "\t" + times10 + "\r\n" +
      // Ten fields: fields 11 to 17 are written empty, each with its TAB.
      "k4\t1\t2\t3\t4\t5\t6\t7\t8\t9" + Tabs(23) + "\r\n" +
      "#" + Tabs(32) + "\r\n" +
      "trailing line" + Tabs(32) + "\r\n";
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n0\n300\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(Completed(kCc3Found, 10, "0 - 30", "NEWE-CC3.txt"),
               CollapseProgress(result.console));
  EXPECT_FILES((Files{{"NEWE-CC3.txt", rescaled}, {"map.txt", map}}), result.files);
}

// A 41 directly followed by LF selects a mixed layout: lines are split at LF and hold elevations
// in fields 18 to 33 as in CC3, but the output has CR line ends and the name MAPE-CC2. Both ranges
// are 15 wide, so each elevation gains 100. The CR inside the second line is dropped.
TEST(Vennick, RescalesOldEditorCc2MapAtCc3Positions) {
  const std::string map =
      "41\n"
      "prologue\r text\n"
      "\n"
      "e\t" + kCodes + "\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\n" +
      "e\t" + kCodes + "\t" + SixteenTimes("15") + "\n";
  const std::string rescaled =
      "41" + Tabs(32) + "\r" +
      "prologue text" + Tabs(32) + "\r" +
      Tabs(32) + "\r" +
      "e\t" + kCodes +
      "\t100\t101\t102\t103\t104\t105\t106\t107\t108\t109\t110\t111\t112\t113\t114\t115\r" +
      "e\t" + kCodes + "\t" + SixteenTimes("115") + "\r";
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n100\n115\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(Completed(kOldEditorFound, 5, "0 - 15", "MAPE-CC2"),
               CollapseProgress(result.console));
  EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
}

// CC2 lines end at CR, so an LF after it falls to the next line and does not reach the output. The
// LF after the last CR forms a line of its own, which makes 4 lines of 3 and adds a closing line
// of 17 TABs. The 41 is followed by CR here, so this is not the old-editor layout.
TEST(Vennick, Cc2MapWithCrLfLineEndsGivesOneMoreLine) {
  const std::string map = "41\r\n" + Cc2Element("0") + "\r\n" + Cc2Element("10") + "\r\n";
  const std::string rescaled = "41" + Tabs(17) + "\r" + Cc2Element("0") + "\r" +
                               Cc2Element("20") + "\r" + Tabs(17) + "\r";
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n0\n20\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(Completed(kCc2Found, 4, "0 - 10", "MAPE-CC2"), CollapseProgress(result.console));
  EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
}

// The raw bytes, without CollapseProgress. The counter prints five blanks, then for each line five
// backspaces and the number right-aligned in five columns. It runs in both passes and reaches 3 in
// each: the header and two elements. The two prompts stand side by side because the scripted
// answers are not part of the output.
TEST(Vennick, ProgressCounterRawBytes) {
  const std::string map = Cc2Map({"0", "10"});
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n0\n10\n");
  EXPECT_EQ(0, result.exitStatus);
  const std::string expected =
      kIntroduction +
      "valid CC2-header found - processing line      "
      "\b\b\b\b\b    1\b\b\b\b\b    2\b\b\b\b\b    3\r\n"
      "existing elevation range is: 0 - 10\r\n"
      "enter new elevation minimum: enter new elevation maximum: "
      " - processing line      \b\b\b\b\b    1\b\b\b\b\b    2\b\b\b\b\b    3"
      "job done, result in MAPE-CC2\r\n";
  EXPECT_BYTES(expected, result.console);
}

// The first two characters choose the layout, and for 41 also whether an LF follows at once. No
// map here has an elevation, so the range reads -1 - -1 without a zero-width notice although its
// ends are equal, and the new range is still asked for. Both 41 layouts write MAPE-CC2 but differ
// in their TABs, 17 against 32.
TEST(Vennick, HeaderTestRecognisesLayouts) {
  struct Row {
    std::string map;
    std::string header;
    std::string outputName;
    std::string output;
    const char* why;
  };
  const Row rows[] = {
      {"41", kCc2Found, "MAPE-CC2", "41" + Tabs(17) + "\r", "exactly 41: CC2, one line, nothing counts"},
      {"410\r", kCc2Found, "MAPE-CC2", "410" + Tabs(17) + "\r", "41 followed by a digit"},
      {"41 x\r", kCc2Found, "MAPE-CC2", "41 x" + Tabs(17) + "\r", "41 followed by a blank"},
      {"41\n", kOldEditorFound, "MAPE-CC2", "41" + Tabs(32) + "\r", "41 directly followed by LF"},
      {"10", kCc3Found, "NEWE-CC3.txt", "10" + Tabs(32) + "\r\n", "exactly 10"},
      {"10\r\n", kCc3Found, "NEWE-CC3.txt", "10" + Tabs(32) + "\r\n", "10 followed by CR LF"},
      {"105\n", kCc3Found, "NEWE-CC3.txt", "105" + Tabs(32) + "\r\n", "10 followed by a digit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", row.map}}, "map.txt\n0\n10\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(Completed(row.header, 1, "-1 - -1", row.outputName),
                 CollapseProgress(result.console));
    EXPECT_FILES((Files{{row.outputName, row.output}, {"map.txt", row.map}}), result.files);
  }
}

// The refusal comes before any counter or prompt for a number, so the answers 0 and 10 in the
// input are not asked for, and no output file appears.
TEST(Vennick, HeaderWithoutSignatureAborts) {
  struct Row {
    std::string map;
    std::string shown;
    const char* why;
  };
  // Some literals are split after a hexadecimal escape, because \x1a0 or \xBF41 in one piece would
  // be read as a single longer escape.
  const Row rows[] = {
      {"01\r" + Cc2Element("5") + "\r", "01", "01 is no signature"},
      {"14\r", "14", "14 is no signature"},
      {"4", "4", "a single character"},
      {"\r41\r", "", "an empty first line"},
      {"", "", "an empty file"},
      {" 41\r", " 41", "nothing is trimmed"},
      {"ab\ncd\n10\r41\r", "ab\ncd\n10", "LF line ends: the header line runs up to the first CR"},
      {"1\x1a" "0\r", "1", "Ctrl-Z ends the text"},
      {std::string(300, 'x') + "\r", std::string(255, 'x'), "at most 255 characters"},
      {"\xEF\xBB\xBF" "41\r", "\xEF\xBB\xBF" "41", "a UTF-8 byte-order mark before the signature"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", row.map}}, "map.txt\n0\n10\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kIntroduction + "aborting: no CC-header: " + row.shown + "\r\n",
                 CollapseProgress(result.console));
    EXPECT_FILES((Files{{"map.txt", row.map}}), result.files);
    // The console text has the same form with and without the mark; the explanation on the error
    // stream is what differs.
    const bool marked = row.map.starts_with("\xEF\xBB\xBF");
    ExpectExplained(result, {"map.txt: ", marked ? "byte-order mark" : "must begin with 10"});
  }
}

// The header is recognised first and the line ends are refused after it, before the counter
// appears. The first row is not old-editor CC2, since a TAB follows its 41 and the LF comes later.
// The last row does hold an LF, but behind the Ctrl-Z that ends the text, so it is still refused
// as a map with CR line ends.
TEST(Vennick, LineEndsThatDoNotFitTheLayoutAreRefused) {
  const std::string cc2Refused =
      "\r\naborting: this CC2 map has LF line ends, CC2 lines end with CR\r\n";
  const std::string cc3Refused =
      "\r\naborting: this CC3 map has CR line ends, CC3 lines end with LF\r\n";
  struct Row {
    std::string map;
    std::string console;  // after the file prompt
    const char* why;
  };
  const Row rows[] = {
      {"41\tExample map\n" + Cc2Element("5") + "\n" + Cc2Element("7") + "\n",
       kCc2Found + cc2Refused, "a CC2 map with LF line ends"},
      {"10 map\re\t" + kCodes + "\t" + SixteenTimes("4") + "\r", kCc3Found + cc3Refused,
       "a CC3 map with CR line ends"},
      {"10 map\r" + std::string(100000, 'x') + "\r\x1a\n", kCc3Found + cc3Refused,
       "over more than one block, up to a Ctrl-Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", row.map}}, "map.txt\n0\n10\n");
    EXPECT_EQ(1, result.exitStatus) << "refused";
    EXPECT_BYTES(kIntroduction + row.console, result.console);
    EXPECT_FILES((Files{{"map.txt", row.map}}), result.files);
    const bool cc2 = row.console.ends_with(cc2Refused);
    ExpectExplained(result, {cc2 ? "map.txt: this CC2 map has LF line ends"
                                 : "map.txt: this CC3 map has CR line ends"});
  }
}

// Both ends start as -1, and a negative end counts as not yet seen. For 5, 1-2, 7: the 5 sets both
// ends, 1-2 begins with a digit, reads as -12 and lowers the minimum, and 7 replaces that negative
// minimum and exceeds the maximum 5, which gives 7 - 7. For 40000, 3, 4: 40000 - 65536 = -25536,
// so 3 replaces both ends and 4 raises the maximum.
TEST(Vennick, ExistingRange) {
  struct Row {
    std::string map;
    std::string header;
    int lines;
    std::string range;
    bool zeroWidth;
    const char* why;
  };
  const Row rows[] = {
      {Cc2Map({"3", "1", "2"}), kCc2Found, 4, "1 - 3", false, "lowest and highest"},
      {Cc2Map({"5", "1-2", "7"}), kCc2Found, 4, "7 - 7", true,
       "a negative value is an end not yet seen, which 7 replaces"},
      {Cc2Map({"5", "1-2"}), kCc2Found, 3, "-12 - 5", false, "a negative value becomes the minimum"},
      {Cc2Map({"40000", "3", "4"}), kCc2Found, 4, "3 - 4", false, "40000 wraps to -25536"},
      {Cc2Map({}), kCc2Found, 1, "-1 - -1", false, "nothing counts: no zero-width notice"},
      {Cc2Map({"x", " 5", "+5", "-5", ""}), kCc2Found, 6, "-1 - -1", false,
       "a field beginning with a letter, blank, plus or minus does not count"},
      {Cc2Map({"0", "007"}), kCc2Found, 3, "0 - 7", false, "0 counts, 007 is 7"},
      {Cc2Map({"12x", "1.5"}), kCc2Found, 3, "12 - 15", false, "every digit of the field counts"},
      {"41\r" + Cc2Element("4") + "\t9\r" + Cc2Element("2") + "\r", kCc2Found, 3, "2 - 4", false,
       "CC2: field 19 never counts"},
      {"41\r" + Cc2Element("3") + "\r" + Cc2Element("5") + "\r\x1a" + Cc2Element("9") + "\r",
       kCc2Found, 3, "3 - 5", false, "a Ctrl-Z ends the scan"},
      {"10\ne\t" + kCodes + "\t" + SixteenTimes("4") + "\t99\ne\t" + kCodes + "\t" +
           SixteenTimes("2") + "\n",
       kCc3Found, 3, "2 - 4", false, "CC3: field 34 never counts"},
      {"41\ne\t" + kCodes + "\t" + SixteenTimes("4") + "\ne\t" + kCodes + "\t9\n", kOldEditorFound,
       3, "4 - 9", false, "old-editor CC2: fields 18 to 33 count"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", row.map}}, "map.txt\n0\n10\n");
    EXPECT_EQ(0, result.exitStatus);
    const std::string outputName = row.header == kCc3Found ? "NEWE-CC3.txt" : "MAPE-CC2";
    EXPECT_BYTES(Completed(row.header, row.lines, row.range, outputName, row.zeroWidth),
                 CollapseProgress(result.console));
  }
}

// The rows fit new minimum + round((old - old minimum) / old width * new width), cut to 16 bits.
// The division has to come first: 7 / 10 * 45 falls just below 31.5 in doubles and gives the
// expected 31, while a product of 315 divided by 10 would be exactly 31.5 and give 32. On 0 - 8
// onto 0 - 3, 4 gives 1.5 and becomes 2, and 6 gives 2.25 and also becomes 2.
TEST(Vennick, Rescaling) {
  struct Row {
    std::vector<std::string> values;
    std::string range;
    bool zeroWidth;
    std::string answers;
    std::vector<std::string> expected;  // "x": the field does not count and stays empty
    const char* why;
  };
  // A value outside the old range is computed like the others and wraps. 40000 reads as -25536;
  // (-25536 - 3) / 2 * 40000 is -510780000, the minimum -20000 makes it -510800000, and adding
  // 7794 times 65536 leaves -12416. A zero old width allows no division, so the counting fields
  // take the new minimum and the new maximum has no effect.
  const Row rows[] = {
      {{"0", "1", "2"}, "0 - 2", false, "0\n1\n", {"0", "1", "1"}, "0.5 rounds away from zero"},
      {{"0", "1", "2", "3", "4", "5", "6", "7", "8"}, "0 - 8", false, "0\n3\n",
       {"0", "0", "1", "1", "2", "2", "2", "3", "3"}, "0 - 8 onto 0 - 3"},
      {{"10", "11", "15", "20"}, "10 - 20", false, "0\n100\n", {"0", "10", "50", "100"}, "widening"},
      {{"0", "5", "10"}, "0 - 10", false, "-10\n0\n", {"-10", "-5", "0"}, "onto negative values"},
      {{"0", "5", "10"}, "0 - 10", false, "-20000\n20000\n", {"-20000", "0", "20000"},
       "a new width of 40000 does not wrap"},
      {{"40000", "3", "4", "5"}, "3 - 5", false, "-20000\n20000\n",
       {"-12416", "-20000", "0", "20000"},
       "-25536 lies far outside the range that replaced it: -20000 - 510780000 in 16 bits"},
      {{"32768", "32766", "32767"}, "32766 - 32767", false, "-32768\n32767\n",
       {"32766", "-32768", "32767"},
       "-32768 outside 32766 - 32767 onto 65535: -32768 - 4294770690 in 16 bits"},
      {{"0", "3", "10"}, "0 - 10", false, "5\n5\n", {"5", "5", "5"}, "a new range 5 - 5"},
      {{"0", "007", "1.5", "20"}, "0 - 20", false, "0\n20\n", {"0", "7", "15", "20"},
       "equal ranges give the value itself"},
      {{"0", "1", "5", "7", "10"}, "0 - 10", false, "0\n45\n", {"0", "5", "23", "31", "45"},
       "4.5 and 22.5 round up; 7 x 45 / 10 is 31.499999999999996 in doubles"},
      {{"0", "x", "10"}, "0 - 10", false, "0\n1\n", {"0", "x", "1"}, "a field that does not count is dropped"},
      {{"4", "4", "x", "4"}, "4 - 4", true, "-3\n9\n", {"-3", "-3", "x", "-3"},
       "zero width: every counting field becomes the new minimum"},
      {{"5", "1-2", "7"}, "7 - 7", true, "2\n9\n", {"2", "2", "2"},
       "zero width after a negative value: the negative field too"},
      {{"40000", "50000", "32768"}, "-32768 - -32768", true, "2\n9\n", {"2", "2", "2"},
       "every elevation 32768 or more reads negative: each replaces both ends"},
      {{"0", std::string(214, '0') + "5", "10"}, "0 - 10", false, "0\n10\n", {"0", "0", "10"},
       "a line of exactly 256 characters loses its last, the 5 of its elevation"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Cc2Element puts 41 characters before the elevation, so the 215 digits of the last row make a
    // line of 256. Its final 5 is lost and the field reads as 0.
    const std::string map = Cc2Map(row.values);
    std::string rescaled = "41" + Tabs(17) + "\r";
    for (const std::string& value : row.expected) {
      rescaled += Cc2Element(value == "x" ? "" : value) + "\r";
    }
    const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n" + row.answers);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(Completed(kCc2Found, static_cast<int>(row.values.size()) + 1, row.range,
                            "MAPE-CC2", row.zeroWidth), CollapseProgress(result.console));
    EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
  }
}

// The sixteen fields all hold 6, so the old range has no width and each field becomes the new
// minimum -4. The maximum 4 is asked for but does not show in the output.
TEST(Vennick, ZeroWidthRangeOfCc3Map) {
  const std::string map = "10\ne\t" + kCodes + "\t" + SixteenTimes("6") + "\n";
  const std::string rescaled = "10" + Tabs(32) + "\r\ne\t" + kCodes + "\t" + SixteenTimes("-4") + "\r\n";
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n-4\n4\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(Completed(kCc3Found, 2, "6 - 6", "NEWE-CC3.txt", true),
               CollapseProgress(result.console));
  EXPECT_FILES((Files{{"NEWE-CC3.txt", rescaled}, {"map.txt", map}}), result.files);
}

// A map of more than two blocks whose element line ends on the last byte
// of the first block, with its LF there or its CR there and its LF the
// first byte of the next block: both passes read it as any other line.
TEST(Vennick, LineEndOnTheLastByteOfARead) {
  const size_t block = kFileBufferSize;
  // `lastByte` is the index of the LF that ends the padded line: the last byte of the first block,
  // the byte before it, or the first byte of the next block, which leaves the CR as the last of
  // the first.
  for (const size_t lastByte : {block - 1, block - 2, block}) {
    SCOPED_TRACE(lastByte);
    std::string map = "10\n";
    std::string output = "10" + Tabs(32) + "\r\n";
    int lines = 1;
    // Adds a line to the map and its rescaled form to the expected output, and keeps `lines` as
    // the count the console should show. It starts at 1 for the header, so `lines % 2 == 0` gives
    // 0 and 10 in turn and both ends of the range occur.
    auto add = [&](const std::string& key, bool high) {
      map += key + "\t" + kCodes + "\t" + SixteenTimes(high ? "10" : "0") + "\r\n";
      output += key + "\t" + kCodes + "\t" + SixteenTimes(high ? "100" : "0") + "\r\n";
      ++lines;
    };
    // The size of a line of tens with a one-letter key: 1 + 1 + 38 + 1 + 47 + 2 = 90; a line of
    // zeros is 16 shorter. The loop below stops with more than 90 bytes left before `lastByte`,
    // which leaves room for the padded line.
    const size_t lineSize = 1 + 1 + kCodes.size() + 1 + SixteenTimes("10").size() + 2;
    while (map.size() + 2 * lineSize < lastByte) add("e", lines % 2 == 0);
    // Without its key this line takes lineSize - 1 = 89 bytes, but just with tens as values, hence
    // `true`. If 120 bytes are left up to and including `lastByte`, the key gets 31 letters.
    add(std::string(lastByte + 1 - map.size() - (lineSize - 1), 'p'), true);
    // Guards the arithmetic above: with the LF elsewhere the runs could pass without testing the
    // block edge.
    ASSERT_EQ(lastByte, map.size() - 1);
    while (map.size() < 2 * block + 100) add("e", lines % 2 == 0);
    const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n0\n100\n");
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(Completed(kCc3Found, lines, "0 - 10", "NEWE-CC3.txt"),
                 CollapseProgress(result.console));
    EXPECT_FILES((Files{{"map.txt", map}, {"NEWE-CC3.txt", output}}), result.files);
  }
}

// Answers are cut to 16 bits before they are compared: 65536 with $a is accepted at once because
// it is 0 by then, and 32768 with -32767 because it is -32768. In that row 5 / 10 * 1 = 0.5 rounds
// to 1 before the minimum is added and gives -32767; rounding the sum -32767.5 away from zero
// would give -32768. For +$1F and $ff, 5 / 10 * 224 = 112, and 31 + 112 = 143.
TEST(Vennick, NewRangeAnswers) {
  struct Row {
    std::string answers;
    std::vector<std::string> expected;
    const char* why;
  };
  const Row rows[] = {
      {"0\n10\n", {"0", "5", "10"}, "plain answers"},
      {"5\n5\n", {"5", "5", "5"}, "5 and 5 are accepted"},
      {"65535\n$FFFF\n", {"-1", "-1", "-1"}, "65535 and $FFFF are -1"},
      {"65536\n$a\n", {"0", "5", "10"}, "65536 is 0, $a is 10"},
      {"\n\n  \n0\n\n\t\n10\n", {"0", "5", "10"}, "empty lines before an answer are skipped"},
      {"-10 5\n  0 x\n", {"-10", "-5", "0"}, "the rest of an answer's line is skipped"},
      {"+$1F\n$ff\n", {"31", "143", "255"}, "hexadecimal with a sign"},
      {"32768\n-32767\n", {"-32768", "-32767", "-32767"}, "32768 is -32768"},
      {"-2147483648\n0\n", {"0", "0", "0"}, "the lowest 32-bit value; its low 16 bits are 0"},
  };
  const std::string map = Cc2Map({"0", "5", "10"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string rescaled = "41" + Tabs(17) + "\r";
    for (const std::string& value : row.expected) rescaled += Cc2Element(value) + "\r";
    const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n" + row.answers);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(Completed(kCc2Found, 4, "0 - 10", "MAPE-CC2"), CollapseProgress(result.console));
    EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
  }
}

// The file name gets the CR LF ending too: a CR kept in it would name a file that is not there.
// Both ranges are 10 wide, so each elevation loses 5.
TEST(Vennick, AnswersEndedByLfOrCrLfReadAlike) {
  const std::string map = Cc2Map({"0", "10"});
  const std::string rescaled =
      "41" + Tabs(17) + "\r" + Cc2Element("-5") + "\r" + Cc2Element("5") + "\r";
  for (const std::string input : {"map.txt\n-5\n5\n", "map.txt\r\n-5\r\n5\r\n"}) {
    SCOPED_TRACE(Visible(input));
    const RunResult result = RunVennick({{"map.txt", map}}, input);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_BYTES(Completed(kCc2Found, 3, "0 - 10", "MAPE-CC2"), CollapseProgress(result.console));
    EXPECT_FILES((Files{{"MAPE-CC2", rescaled}, {"map.txt", map}}), result.files);
  }
}

// 10 and 5 are not swapped: both answers are dropped and both prompts come again without a
// message, so the console holds kAskRange twice and 0 - 100 applies.
TEST(Vennick, MinimumAboveMaximumAsksBothAgain) {
  const std::string map = Cc2Map({"0", "10"});
  const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n10\n5\n0\n100\n");
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_BYTES(UpToRange(kCc2Found, 3, "0 - 10") + kAskRange + kAskRange + Counter(3) +
                    "job done, result in MAPE-CC2\r\n", CollapseProgress(result.console));
  EXPECT_FILES((Files{{"MAPE-CC2", "41" + Tabs(17) + "\r" + Cc2Element("0") + "\r" +
                                    Cc2Element("100") + "\r"},
                   {"map.txt", map}}),
            result.files);
}

// A malformed answer and a missing one end alike with status 106, and the error stream tells them
// apart. The map is the one file left, so no output may appear before both answers are accepted.
// 2147483648 is refused here, while NewRangeAnswers accepts -2147483648, the lower end of the
// signed 32-bit range.
TEST(Vennick, MalformedOrMissingAnswerEndsWithoutOutput) {
  struct Row {
    std::string answers;
    std::string prompts;
    std::string explained;  // the answer as the error stream shows it
    const char* why;
  };
  const std::string endedMin = "the answers ended where the minimum was due";
  const std::string endedMax = "the answers ended where the maximum was due";
  const Row rows[] = {
      {"12x\n", kAskMinimum, "\"12x\" is not a whole number", "a letter after the digits"},
      {"1A\n", kAskMinimum, "\"1A\" is not a whole number", "a hexadecimal digit without the $"},
      {"1.5\n", kAskMinimum, "\"1.5\" is not", "a decimal point"},
      {"$\n", kAskMinimum, "\"$\" is not", "a lone $"},
      {"-\n", kAskMinimum, "\"-\" is not", "a lone sign"},
      {"2147483648\n", kAskMinimum, "\"2147483648\" is not", "beyond the signed 32-bit range"},
      {"$100000000\n", kAskMinimum, "\"$100000000\" is not", "hexadecimal beyond 32 bits"},
      {"0\nabc\n", kAskRange, "\"abc\" is not", "at the maximum prompt"},
      {"10\n5\n7x\n", kAskRange + kAskMinimum, "\"7x\" is not", "when both prompts come again"},
      {"", kAskMinimum, endedMin, "the console input ends before the minimum"},
      {"\n  \n\t\n", kAskMinimum, endedMin, "only blank lines before the end"},
      {"0\n", kAskRange, endedMax, "the console input ends before the maximum"},
      {"0\n\x1a" "10\n", kAskRange, endedMax,
       "a Ctrl-Z ends the console input before the maximum"},
      {"10\n5\n", kAskRange + kAskMinimum, endedMin,
       "the end comes when both prompts come again"},
  };
  const std::string map = Cc2Map({"0", "10"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick({{"map.txt", map}}, "map.txt\n" + row.answers);
    EXPECT_EQ(106, result.exitStatus);
    EXPECT_BYTES(UpToRange(kCc2Found, 3, "0 - 10") + row.prompts +
                      "Runtime error 106 at 0007:0000.\r\n", CollapseProgress(result.console));
    EXPECT_FILES((Files{{"map.txt", map}}), result.files);
    ExpectExplained(result, {row.explained});
  }
}

TEST(Vennick, EmptyFileNameReadsTheConsoleInput) {
  // The header test reads the first line of the console input; the scan
  // goes on where it stands and reads the console input to its end, so no
  // answer is left for the new range.
  const RunResult result = RunVennick({}, "\n10\n");
  EXPECT_EQ(106, result.exitStatus);
  EXPECT_BYTES(UpToRange(kCc3Found, 0, "-1 - -1") + kAskMinimum +
                   "Runtime error 106 at 0007:0000.\r\n",
               CollapseProgress(result.console));
  EXPECT_FILES(Files{}, result.files);
}

TEST(Vennick, TheWholeAnswerIsTheName) {
  const std::string map = Cc2Map({"0", "10"});
  // A shortened name would show in each row. Where the name opens and there is a decoy, the
  // decoy's header 01 would abort the run; where it must not open, `file` is a good map under the
  // shortened name and would be rescaled with status 0 instead of 2.
  for (const TypedName& name : TypedNameCases()) {
    SCOPED_TRACE(name.why);
    Files files = {{name.file, map}};
    if (!name.decoy.empty()) files[name.decoy] = "01 decoy\r";
    const RunResult result = RunVennick(files, name.typed + "\n0\n5\n");
    if (name.opens) {
      const std::string rescaled =
          "41" + Tabs(17) + "\r" + Cc2Element("0") + "\r" + Cc2Element("5") + "\r";
      EXPECT_EQ(0, result.exitStatus);
      EXPECT_BYTES(Completed(kCc2Found, 3, "0 - 10", "MAPE-CC2"),
                   CollapseProgress(result.console));
      Files left = files;
      left["MAPE-CC2"] = rescaled;
      EXPECT_FILES(left, result.files);
    } else {
      EXPECT_EQ(2, result.exitStatus);
      EXPECT_BYTES(kIntroduction + "Runtime error 002 at 0001:0000.\r\n", result.console);
      EXPECT_FILES(files, result.files);
    }
  }
}

TEST(Vennick, RunTimeFailures) {
  struct Row {
    Files files;
    Prepare prepare;
    std::string input;
    std::string console;
    int exitStatus;
    Files left;
    std::string explained;  // what the error stream names
    const char* why;
  };
  // The first three rows fail when the map is opened, right after the name is typed. The last two
  // fail when the output is opened, after both answers but before the second counter appears.
  // `left` equals the directory before the run in each row, so a failure may leave nothing behind.
  const std::string map = Cc2Map({"0", "10"});
  const std::string afterRange = UpToRange(kCc2Found, 3, "0 - 10") + kAskRange;
  const Row rows[] = {
      {{}, {}, "map.txt\n", kIntroduction + "Runtime error 002 at 0001:0002.\r\n", 2, {},
       "map.txt: no such file", "a missing map file"},
      {{}, {}, "maps/map.txt\n",
       kIntroduction + "Runtime error 003 at 0001:" + PlatformError("0002", "0003") + ".\r\n", 3,
       {},
       "maps/map.txt: a folder in the name does not exist", "a missing directory in the name"},
      {{}, MakeDirectory("maps"), "maps\n",
       kIntroduction + "Runtime error 005 at 0001:" + PlatformError("0015", "0005") + ".\r\n", 5,
       {{"maps", "<directory>"}}, "maps: is a folder", "a directory named as the map"},
      {{{"map.txt", map}}, MakeDirectory("MAPE-CC2"), "map.txt\n0\n10\n",
       afterRange + "Runtime error 005 at 0002:" + PlatformError("0015", "0005") + ".\r\n", 5,
       {{"MAPE-CC2", "<directory>"}, {"map.txt", map}}, "MAPE-CC2: is a folder", "a directory under the output name"},
      {{{"map.txt", map}}, MakeSymbolicLink("/dev/full", "MAPE-CC2"), "map.txt\n0\n10\n",
       afterRange + "Runtime error 005 at 0002:" + PlatformError("000D", "0005") + ".\r\n", 5,
       {{"MAPE-CC2", "-> /dev/full"}, {"map.txt", map}},
       "MAPE-CC2: is not a plain file", "a device under the output name is refused before anything is written"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const RunResult result = RunVennick(row.files, row.input, row.prepare);
    EXPECT_EQ(row.exitStatus, result.exitStatus);
    EXPECT_BYTES(row.console, CollapseProgress(result.console));
    EXPECT_FILES(row.left, result.files);
    ExpectExplained(result, {row.explained});
  }
}

// A map that is not a regular file is refused at its first opening, at
// once: a FIFO would wait for a writer, /dev/zero never ends, and neither
// can be read again from the start.
TEST(Vennick, MapThatIsNotARegularFile) {
  for (const SpecialFile& special : SpecialFiles()) {
    SCOPED_TRACE(special.why);
    // Filled in by hand because RunVennick takes no time limit. The limit keeps a program that
    // waits for a FIFO's writer or reads /dev/zero from holding up the tests.
    ProgramRun run;
    run.program = VENNICK_PATH;
    run.input = special.name + "\n0\n10\n";
    run.prepare = special.prepare;
    run.timeLimit = std::chrono::seconds(10);
    // The leading :: is needed, since inside a TEST body the plain name would find the member
    // testing::Test::Run.
    const RunResult result = ::Run(run);
    EXPECT_EQ(5, result.exitStatus);
    EXPECT_BYTES(kIntroduction + "Runtime error 005 at 0001:" + special.platformError + ".\r\n",
                 result.console);
    EXPECT_FILES(special.shown, result.files);
  }
}

// The input named as the output file.
TEST(Vennick, InputNamedAsOutput) {
  for (const InputAsOutput& row : InputNamedAsOutputRows()) {
    SCOPED_TRACE(row.why);
    const std::string outputName = row.header == kCc3Found ? "NEWE-CC3.txt" : "MAPE-CC2";
    // The 11 lines are the header, eight long lines and two elements holding 0 and 10.
    const std::string upToRange = UpToRange(row.header, 11, "0 - 10");
    {
      SCOPED_TRACE("a complete run");
      const RunResult result = RunVennick(row.files, row.typed + "\n0\n100\n", row.prepare);
      EXPECT_EQ(0, result.exitStatus);
      EXPECT_BYTES(Completed(row.header, 11, "0 - 10", outputName),
                   CollapseProgress(result.console));
      // `after` also settles how the output reaches its name: a symbolic link stays and the file
      // it leads to gets the new content, while the hard link "other" keeps the old bytes, so the
      // old file must not be overwritten in place.
      EXPECT_FILES(row.after, result.files);

      // The same run on a copy of the input shows the same and leaves the
      // same content under the output name, or in the file its link names.
      Files withCopy = row.files;
      withCopy["copy"] = row.files.begin()->second;
      RunResult onCopy = RunVennick(withCopy, "copy\n0\n100\n", row.prepare);
      EXPECT_EQ(0, onCopy.exitStatus);
      EXPECT_BYTES(onCopy.console, result.console);
      EXPECT_BYTES(withCopy["copy"], onCopy.files["copy"]);
      // Follows one symbolic link: where MAPE-CC2 shows as "-> map.txt", substr(3) leaves
      // "map.txt", and that file's content is compared. The map is taken by value because
      // operator[] may insert and cannot be used on a const one.
      const auto through = [&outputName](Files files) {
        std::string output = files[outputName];
        return output.rfind("-> ", 0) == 0 ? files[output.substr(3)] : output;
      };
      EXPECT_BYTES(through(onCopy.files), through(result.files));
    }
    {
      SCOPED_TRACE("a malformed answer");
      // The answer x fails at the maximum prompt, after the first pass has read the map. The input
      // bears the output's name in some rows and must still keep its bytes.
      const RunResult result = RunVennick(row.files, row.typed + "\n0\nx\n", row.prepare);
      EXPECT_EQ(106, result.exitStatus);
      EXPECT_BYTES(upToRange + kAskRange + "Runtime error 106 at 0007:0000.\r\n",
                   CollapseProgress(result.console));
      EXPECT_FILES(row.before, result.files);
    }
    {
      SCOPED_TRACE("a write failure while the copy is written");
      // The cap lies between the console output, which must get through, and the rescaled copy,
      // whose eight long lines alone take at least 8 * 218 = 1744 bytes. The input, with at least
      // 8 * 201 = 1608, is above it too, so the cap is applied from the prepare function and not
      // here.
      FileSizeCap cap(1500);
      const RunResult result = RunVennick(row.files, row.typed + "\n0\n100\n",
                                          [&](const std::string& directory) {
                                            // Several rows have no prepare function, and calling
                                            // an empty std::function throws.
                                            if (row.prepare) row.prepare(directory);
                                            cap.Apply();
                                          });
      // Past the cap a write fails with EFBIG (27), taken for a full disk;
      // Wine passes it on to the Windows programs as a general failure
      // (31), code 162.
      EXPECT_EQ(RunsUnderWine() ? 162 : 101, result.exitStatus);
      EXPECT_BYTES(upToRange + kAskRange + Counter(11) + "Runtime error " +
                        PlatformError("101", "162") + " at 0004:" +
                        PlatformError("001B", "001F") + ".\r\n", CollapseProgress(result.console));
      // Neither a part of the new file nor a changed input may remain, so the old content has to
      // last until the copy is completely written.
      EXPECT_FILES(row.before, result.files);
    }
  }
}

}  // namespace
