// The explanations: every cause has its own words, and each names the
// facts it is given.
#include "maptext/explanation.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

namespace {

std::string Format(const Explanation& why, std::string_view lineEnd = "\n",
                   const std::vector<OutputReport>& outputs = {}) {
  char text[kMaxExplanation];
  return {text, FormatExplanation("Tarsel", why, outputs.data(), static_cast<int>(outputs.size()),
                                  {lineEnd, false}, text)};
}

TEST(ExplanationTest, EveryCauseHasTwoLinesOfItsOwn) {
  std::set<std::string> advice;
  const int last = static_cast<int>(Cause::MapWithoutSectionStart);
  for (int cause = 0; cause <= last; ++cause) {
    const std::string text = Format({static_cast<Cause>(cause), "map.txt"});
    SCOPED_TRACE(text);
    const size_t firstEnd = text.find('\n');
    ASSERT_NE(std::string::npos, firstEnd);
    EXPECT_EQ(0u, text.find("Tarsel: "));
    EXPECT_EQ(firstEnd + 1, text.find("Tarsel: ", firstEnd));
    EXPECT_EQ(text.size() - 1, text.find('\n', firstEnd + 1));
    // A cause missing from the table would borrow another one's advice.
    EXPECT_TRUE(advice.insert(text.substr(firstEnd)).second);
  }
}

TEST(ExplanationTest, FactsNamedCases) {
  const struct Row {
    Explanation why;
    std::vector<std::string> facts;
  } rows[] = {
      {{Cause::NoSuchFile, "mpa.txt", 2}, {"mpa.txt: no such file (failure 002)"}},
      {{Cause::QuotedName, "\"my map.txt\"", 2}, {"\"my map.txt\": ", "quotes"}},
      {{Cause::ReadOnly, "MAP-CC2", 5}, {"MAP-CC2: ", "read-only", "(failure 005)"}},
      {{Cause::DiskFull, "NEWE-CC3.txt", 101}, {"NEWE-CC3.txt: ", "full", "(failure 101)"}},
      {{Cause::NotANumber, "1O", 106}, {"\"1O\" is not a whole number (failure 106)"}},
      {{Cause::SequenceBlankSeparated, "table.txt", 0, 4, 0, 2},
       {"table.txt, line 4: the CC3 code is 0 where 2 is due", "blanks", "TABs"}},
      {{Cause::SequenceGap, "table.txt", 0, 9, 7, 5},
       {"line 9: the CC3 code is 7 where 5 is due", "codes 5 to 6 are missing"}},
      {{Cause::SequenceTwice, "table.txt", 0, 8, 5, 6}, {"code 5 comes twice"}},
      {{Cause::MapWithByteOrderMark, "map.txt"}, {"map.txt: ", "byte-order mark"}},
      {{Cause::Cc2MapWithLfLineEnds, "old.txt"}, {"old.txt: ", "LF line ends", "CR LF"}},
  };
  for (const Row& row : rows) {
    const std::string text = Format(row.why);
    for (const std::string& fact : row.facts) {
      EXPECT_NE(std::string::npos, text.find(fact)) << text << "\nlacks: " << fact;
    }
  }
}

TEST(ExplanationTest, LinesEndAsAskedAndALongNameIsCutShort) {
  const std::string crLf = Format({Cause::NoSuchFile, "a.txt", 2}, "\r\n");
  EXPECT_EQ(crLf.size() - 2, crLf.rfind("\r\n"));
  EXPECT_NE(std::string::npos, crLf.find(")\r\nTarsel: "));

  const std::string longName(2 * kMaxExplanation, 'x');
  EXPECT_EQ(kMaxExplanation, Format({Cause::NoSuchFile, longName, 2}).size());
}

}  // namespace
