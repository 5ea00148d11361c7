// The explanations: every cause has its own words, and each names the
// facts it is given.
#include "maptext/explanation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <string>

namespace {

// Checks the text that FormatExplanation makes of an Explanation and of the reports on the
// outputs. Format lets it fill a local buffer of kMaxExplanation characters and gives back a
// string of the length it reports, with LF line ends and no outputs unless a test asks for others.
// The program name is "Tarsel" throughout, so each line opens with the eight characters "Tarsel:
// ", which several tests skip by number. The table tests look for phrases or count line ends, not
// whole texts. Format has no Windows switch, so the test of the Windows words calls
// FormatExplanation itself.
std::string Format(const Explanation& why, std::string_view lineEnd = "\n",
                   const std::vector<OutputReport>& outputs = {}) {
  char text[kMaxExplanation];
  return {text, FormatExplanation("Tarsel", why, outputs.data(), static_cast<int>(outputs.size()),
                                  {lineEnd, false}, text)};
}

TEST(ExplanationTest, EveryCauseHasTwoLinesOfItsOwn) {
  std::set<std::string> advice;
  // AnswersEnded bounds the loop by its number: a cause placed after it in the enum is not tried
  // here. A new cause with two lines of its own therefore belongs before it.
  const int last = static_cast<int>(Cause::AnswersEnded);
  for (int cause = 0; cause <= last; ++cause) {
    const std::string text = Format({static_cast<Cause>(cause), "map.txt"});
    SCOPED_TRACE(text);
    const size_t firstEnd = text.find('\n');
    ASSERT_NE(std::string::npos, firstEnd);
    EXPECT_EQ(0u, text.find("Tarsel: "));
    // The search starts at the first line end, so the second prefix has to stand directly behind
    // it. The next check wants the second line end to be the last character; together they allow
    // exactly two lines, with nothing between or after them.
    EXPECT_EQ(firstEnd + 1, text.find("Tarsel: ", firstEnd));
    EXPECT_EQ(text.size() - 1, text.find('\n', firstEnd + 1));
    // A cause missing from the table would borrow another one's advice.
    EXPECT_TRUE(advice.insert(text.substr(firstEnd)).second);
  }
}

// A name with a control character is shown quoted as the shell quotes
// it, everything else as it is; a name cut in its middle keeps its quotes
// around both parts.
TEST(ExplanationTest, NamesShownSafelyCases) {
  const struct Row {
    std::string name;
    std::string shown;
    const char* why;
  } rows[] = {
      {"north ridge.txt", "north ridge.txt", "blanks are no controls"},
      {"it's\\here.txt", "it's\\here.txt", "quotes and backslashes alone stay"},
      {"north\nridge.txt", "$'north\\nridge.txt'", "a line end"},
      {"a\r\t\x1b[31mb", "$'a\\r\\t\\E[31mb'", "CR, TAB and an escape sequence"},
      {"it's\\\n", "$'it\\'s\\\\\\n'", "quotes and backslashes escaped inside"},
      {"x\x01\x7f", "$'x\\001\\177'", "other C0 controls and DEL in octal"},
      {"c1\xC2\x9B", "$'c1\\302\\233'", "a C1 control in UTF-8"},
      {"caf\xC3\xA9-\xC4\x81.txt", "caf\xC3\xA9-\xC4\x81.txt", "letters outside ASCII stay"},
      {"cut\xC2", "cut\xC2", "the first byte of a character alone at the end is no control"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.shown, ShownName(row.name));
    // The 8 skips "Tarsel: "; the 29 is the length of ": no such file (failure 002)" with its line
    // end, 28 + 1. What is compared is thus the rest of the first line, without the advice below
    // it.
    EXPECT_EQ(row.shown + ": no such file (failure 002)\n",
              Format({Cause::NoSuchFile, row.name, 2}).substr(8, row.shown.size() + 29));
  }
  // The line end in front forces the quoted form on a name of 2001 characters, so that the cut
  // falls between the quotes. The checks then look for the opening quote, the "..." between
  // letters, and the closing quote before the colon.
  const std::string longName = "\n" + std::string(2000, 'a');
  const std::string shown = Format({Cause::NoSuchFile, longName, 2});
  EXPECT_EQ(0u, shown.find("Tarsel: $'\\naaa"));
  EXPECT_NE(std::string::npos, shown.find("aaa...aaa"));
  EXPECT_NE(std::string::npos, shown.find("aaa': no such file"));
}

TEST(ExplanationTest, FactsNamedCases) {
  // In the rows without field names the number is the failure, shown with three digits: 2 gives
  // "(failure 002)". The sequence rows derive their codes: with 5 due and 7 found, the missing
  // ones run from 5 to 7 - 1 = 6; with 6 due and 5 found, 5 comes twice.
  const struct Row {
    Explanation why;
    std::vector<std::string> facts;
  } rows[] = {
      {{Cause::NoSuchFile, "mpa.txt", 2}, {"mpa.txt: no such file (failure 002)"}},
      {{Cause::QuotedName, "\"my map.txt\"", 2}, {"\"my map.txt\": ", "quotes"}},
      {{Cause::ReadOnly, "MAP-CC2", 5}, {"MAP-CC2: ", "read-only", "(failure 005)"}},
      {{Cause::DiskFull, "NEWE-CC3.txt", 101}, {"NEWE-CC3.txt: ", "full", "(failure 101)"}},
      {{Cause::NotANumber, "1O", 106}, {"\"1O\" is not a whole number (failure 106)"}},
      {{.cause = Cause::SequenceBlankSeparated, .subject = "table.txt", .line = 4, .codeFound = 0, .codeDue = 2},
       {"table.txt, line 4: the CC3 code is 0 where 2 is due", "blanks", "TABs"}},
      {{.cause = Cause::SequenceGap, .subject = "table.txt", .line = 9, .codeFound = 7, .codeDue = 5},
       {"line 9: the CC3 code is 7 where 5 is due", "codes 5 to 6 are missing"}},
      {{.cause = Cause::SequenceTwice, .subject = "table.txt", .line = 8, .codeFound = 5, .codeDue = 6}, {"code 5 comes twice"}},
      {{Cause::MapWithByteOrderMark, "map.txt"}, {"map.txt: ", "byte-order mark"}},
      {{Cause::Cc2MapWithLfLineEnds, "old.txt"}, {"old.txt: ", "LF line ends", "CR LF"}},
  };
  for (const Row& row : rows) {
    const std::string text = Format(row.why);
    // Each fact is searched from the start of the text, so neither the order of the facts nor the
    // words between them are checked.
    for (const std::string& fact : row.facts) {
      EXPECT_NE(std::string::npos, text.find(fact)) << text << "\nlacks: " << fact;
    }
  }
}

// The warnings after the explanations' causes: one line each, but for the
// wreck summary, which says what to do.
TEST(ExplanationTest, WarningsCases) {
  const struct Row {
    Cause cause;
    // Counted in line ends, so a last line lacking its end would show as one line too few.
    int lines;
  } rows[] = {
      {Cause::CodesBecameWrecks, 2},
      {Cause::CodesBecameWrecksAfterEarlyEnd, 2},
      {Cause::AnswerWrapped, 1},
      {Cause::RangeAskedAgain, 1},
      {Cause::ReadingFromConsole, 1},
      {Cause::FolderNotSynced, 1},
  };
  for (const Row& row : rows) {
    const std::string text = Format({row.cause, "x"});
    EXPECT_EQ(row.lines, std::count(text.begin(), text.end(), '\n')) << text;
  }
}

// What became of each output follows the explanation, a line each.
TEST(ExplanationTest, OutputFatesCases) {
  // AsItWas stands here twice because `existed` changes its words: a file that was there before is
  // as it was, one that was not has not been made.
  const std::vector<OutputReport> outputs = {{"MAP-CC2", OutputFate::InPlace, true},
                                             {"MAPE-CC2", OutputFate::AsItWas, true},
                                             {"NEWE-CC3.txt", OutputFate::AsItWas, false},
                                             {"A", OutputFate::LeftEmpty, false},
                                             {"B", OutputFate::NotDurable, true}};
  // Each output is formatted alone, which makes its line the one right after the explanation.
  for (const OutputReport& output : outputs) {
    const std::string text = Format({Cause::ConsoleGone, ""}, "\n", {output});
    // Just past the second line end. This counts on the explanation of ConsoleGone taking two
    // lines; with another number of lines, `line` would begin at the wrong place.
    const size_t third = text.find('\n', text.find('\n') + 1) + 1;
    const std::string line = text.substr(third);
    EXPECT_EQ(0u, line.find("Tarsel: ")) << line;
    // The blanks on both sides make the name a word of its own; without them "A" or "B" could be
    // found inside another word.
    EXPECT_NE(std::string::npos, line.find(" " + std::string(output.name) + " ")) << line;
    // The last branch can spell out NEWE-CC3.txt because only that row is AsItWas without having
    // existed. A second such row would need the name taken from `output`. The facts ending in a
    // line end also check that nothing follows them on the line.
    const char* fact = output.fate == OutputFate::InPlace      ? "is complete and in place\n"
                       : output.fate == OutputFate::NotDurable ? "not yet safe on the disk"
                       : output.fate == OutputFate::LeftEmpty  ? "is left empty"
                       : output.existed                        ? "is as it was before this run\n"
                                                               : "no NEWE-CC3.txt was made\n";
    EXPECT_NE(std::string::npos, line.find(fact)) << line;
  }
}

// Windows users are given Windows' tools and keys.
TEST(ExplanationTest, WindowsWordsCases) {
  char text[kMaxExplanation];
  const auto format = [&text](Cause cause, bool windows) {
    // The string copies the characters out of the shared buffer, so the next call may overwrite
    // it. The copy is made after FormatExplanation has returned, since its result is the length.
    return std::string(text, FormatExplanation("Tarsel", {cause, "map.txt"}, nullptr, 0,
                                               {windows ? "\r\n" : "\n", windows}, text));
  };
  for (const Cause cause : {Cause::Cc2MapWithLfLineEnds, Cause::Cc3MapWithCrLineEnds}) {
    EXPECT_NE(std::string::npos, format(cause, true).find("(Get-Content 'map.txt') | Set-Content 'map.txt'\r\n"));
    // Finding the Windows command is not enough: the advice must not offer the other system's tool
    // beside it.
    EXPECT_EQ(std::string::npos, format(cause, true).find("sed"));
    EXPECT_NE(std::string::npos, format(cause, false).find("sed -i"));
  }
  EXPECT_NE(std::string::npos, format(Cause::ReadingFromConsole, true).find("Ctrl-Z, then Enter"));
  EXPECT_NE(std::string::npos, format(Cause::ReadingFromConsole, false).find("Ctrl-D"));
}

// A fact too long to show whole (a path of many long folders) is cut in
// its middle; every line stays whole, with its advice and the outputs.
TEST(ExplanationTest, LinesEndAsAskedAndALongFactIsCutInItsMiddle) {
  const std::string crLf = Format({Cause::NoSuchFile, "a.txt", 2}, "\r\n");
  EXPECT_EQ(crLf.size() - 2, crLf.rfind("\r\n"));
  EXPECT_NE(std::string::npos, crLf.find(")\r\nTarsel: "));

  std::string path;
  // Twenty folders of 201 characters with the slash, and "end", make 4023 characters. Each folder
  // has its own letter, a to t, so a piece of the path shows which end it came from.
  for (int folder = 0; folder < 20; ++folder) path += std::string(200, 'a' + folder % 26) + "/";
  path += "end";
  Explanation why{Cause::OthersLink, "MAP-CC2", 5};
  why.detail = path;
  why.owner = "nobody";
  const std::string text = Format(why, "\n", {{"MAP-CC2", OutputFate::AsItWas, true}});
  // Two lines of explanation and one for the output: cutting the path must not cost a line or its
  // end.
  EXPECT_EQ(3, std::count(text.begin(), text.end(), '\n')) << text;
  EXPECT_EQ(text.size() - 1, text.rfind('\n'));
  // These 300 characters are 200 times "a", a slash and 99 times "b", so the beginning kept must
  // reach into the second folder.
  EXPECT_NE(std::string::npos, text.find("the link " + path.substr(0, 300))) << "its beginning";
  EXPECT_NE(std::string::npos, text.find("...")) << "what is left out";
  // The last 40 characters are 36 times "t", a slash and "end". Searched together with the words
  // after them, they show that the sentence goes on behind the cut path.
  EXPECT_NE(std::string::npos,
            text.find(path.substr(path.size() - 40) + " on the way to it belongs to the user nobody"))
      << "its end";
  EXPECT_NE(std::string::npos, text.find("remove the link"));
  EXPECT_NE(std::string::npos, text.find("MAP-CC2 is as it was before this run\n"));
  EXPECT_LT(text.size(), 2 * kMaxFactShown);
}

// A fact of exactly kMaxFactShown characters is shown whole; one past it
// is cut to exactly kMaxFactShown, "..." included, keeping its two ends.
TEST(ExplanationTest, FactsAtTheLimitOfWhatIsShown) {
  for (const size_t size : {kMaxFactShown, kMaxFactShown + 1}) {
    SCOPED_TRACE(size);
    // The two brackets count towards `size` and mark the ends, so losing even one character at
    // either end would show.
    const std::string name = "<" + std::string(size - 2, 'n') + ">";
    const std::string text = Format({Cause::NoSuchFile, name, 2});
    const std::string shown = text.substr(8, text.find(": no such file") - 8);
    // Both sizes give the same length. The longer name loses four characters to the three of
    // "...": kMaxFactShown + 1 - 4 + 3 = kMaxFactShown.
    EXPECT_EQ(kMaxFactShown, shown.size());
    EXPECT_EQ(size > kMaxFactShown, shown.find("...") != std::string::npos);
    EXPECT_EQ('<', shown.front());
    EXPECT_EQ('>', shown.back());
  }
}

}  // namespace
