// Unit tests of the eight-characters-at-a-time helpers: every byte value
// at every place of a word is marked right, and the digit value of every
// length agrees with the plain decimal reading.
#include "maptext/wordscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A word of eight `filler` characters with `c` at byte `place`.
std::string WordText(char filler, int place, char c) {
  std::string text(8, filler);
  text[static_cast<size_t>(place)] = c;
  return text;
}

bool Marked(uint64_t marks, int place) { return (marks >> (8 * place + 7) & 1) != 0; }

TEST(WordScan, EveryByteValueIsMarkedRightAtEveryPlace) {
  // The fillers are the neighbours that could carry or borrow into a byte.
  for (const char filler : {'\0', '0', '9', '\t', '\x7f', '\x80', '\xff'}) {
    for (int place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const uint64_t word = LoadWord(WordText(filler, place, c).data());
        SCOPED_TRACE(testing::Message() << "filler " << int(filler) << " place " << place
                                        << " byte " << value);
        EXPECT_EQ(c >= '0' && c <= '9', Marked(DigitMarks(word), place));
        const std::string text = WordText(filler, place, c);
        size_t digits = 0;
        while (digits < 8 && text[digits] >= '0' && text[digits] <= '9') ++digits;
        EXPECT_EQ(static_cast<int>(digits), LeadingDigits(word));
        EXPECT_EQ(c == '\t', Marked(MarksOf(word, '\t'), place));
        EXPECT_EQ(c == '\n', Marked(MarksOf(word, '\n'), place));
        EXPECT_EQ(c == '\t' || c == '\n', Marked(TabOrLfMarks(word), place));
        EXPECT_EQ(c == '\xff', Marked(MarksOf(word, '\xff'), place));
        EXPECT_EQ(c == '\0', Marked(MarksOf(word, '\0'), place));
      }
    }
  }
}

TEST(WordScan, FirstMark) {
  EXPECT_EQ(8, FirstMarked(0));
  EXPECT_EQ(0, FirstMarked(kMarkBits));
  const uint64_t word = LoadWord("a\tb\t\t c\t");
  EXPECT_EQ(1, FirstMarked(MarksOf(word, '\t')));
  EXPECT_EQ(6, FirstMarked(MarksOf(word, 'c')));
}

TEST(WordScan, CountsOfMarks) {
  const uint64_t tabs = MarksOf(LoadWord("a\tb\t\t c\t"), '\t');
  EXPECT_EQ(0x0403030302010100u, MarkCountsUpTo(tabs));
  EXPECT_EQ(0, CountMarked(0));
  EXPECT_EQ(8, CountMarked(kMarkBits));
  EXPECT_EQ(4, CountMarked(tabs));
  const int places[] = {1, 3, 4, 7};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(places[n - 1], FirstMarked(FromNthMark(tabs, n))) << n;
  EXPECT_EQ(0u, FromNthMark(tabs, 5));
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(n - 1, FirstMarked(FromNthMark(kMarkBits, n))) << n;
}

TEST(WordScan, DigitsValueOfEveryLength) {
  const char* const texts[] = {"0000000x", "9999999x", "1234567x", "7654321x",
                               "1000000x", "0000001x", "3276889x", "6553699x"};
  for (const char* text : texts) {
    for (int length = 1; length <= 7; ++length) {
      SCOPED_TRACE(testing::Message() << text << " length " << length);
      const std::string digits(text, static_cast<size_t>(length));
      EXPECT_EQ(std::stoul(digits), DigitsValue(LoadWord(text), length));
    }
  }
}

TEST(WordScan, DigitsValueIgnoresTheCharactersAfterTheDigits) {
  // A character below '0' borrows when '0' is taken from every byte; the
  // borrow must not reach the digits.
  for (const char after : {'\0', '\t', '/', ':', '\xff'}) {
    for (int length = 1; length <= 7; ++length) {
      std::string text = std::string("98765432").substr(0, static_cast<size_t>(length));
      text.resize(8, after);
      SCOPED_TRACE(testing::Message() << "after " << int(after) << " length " << length);
      EXPECT_EQ(std::stoul(text.substr(0, static_cast<size_t>(length))),
                DigitsValue(LoadWord(text.data()), length));
    }
  }
}

}  // namespace
