// Unit tests of the eight-characters-at-a-time helpers: the digit value of
// every length agrees with the plain decimal reading.
#include "maptext/wordscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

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

TEST(WordScan, DigitsValueOfEveryFieldOfUpToFourDigits) {
  for (int length = 1; length <= 4; ++length) {
    int limit = 1;
    for (int i = 0; i < length; ++i) limit *= 10;
    for (int value = 0; value < limit; ++value) {
      std::string text = std::to_string(value);
      text.insert(0, static_cast<size_t>(length) - text.size(), '0');
      text.resize(8, '\t');
      ASSERT_EQ(static_cast<uint32_t>(value), DigitsValue(LoadWord(text.data()), length)) << text;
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
