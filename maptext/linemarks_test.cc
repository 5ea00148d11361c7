// Unit tests of the block marks: the vector path marks a block as the
// plain one does, the words after it are zero, and a line's marks taken
// from its block's are those of the line marked alone, wherever it starts.
#include "maptext/linemarks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A block of every kind of character the marks tell apart, and the bytes
// next to them, at and across the words' edges.
std::string MixedBlock(size_t size) {
  static const char kinds[] = {'\t', '\n', '\r', '0', '9', '/', ':', 'a', '\0', '\x1a', '\x80', ' '};
  std::string block(size, 'x');
  uint32_t state = 12345;
  for (char& c : block) {
    state = state * 1103515245u + 12345u;
    c = kinds[(state >> 16) % sizeof kinds];
  }
  return block;
}

std::unique_ptr<BlockMarks> MarksOf(const std::string& block, bool fast) {
  auto marks = std::make_unique<BlockMarks>();
  // What an earlier block left must not show.
  std::memset(marks.get(), 0xFF, sizeof(BlockMarks));
  const auto* text = reinterpret_cast<const unsigned char*>(block.data());
  if (fast) {
    MarkBlockFast(text, block.size(), *marks);
  } else {
    MarkBlockPlain(text, block.size(), *marks);
  }
  return marks;
}

TEST(BlockMarks, TheVectorPathMarksAsThePlainOneAndZeroesTheWordsAfter) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{63}, size_t{64}, size_t{65},
                            size_t{200}, kMarkedBlockSize - 1, kMarkedBlockSize}) {
    SCOPED_TRACE(size);
    const std::string block = MixedBlock(size);
    const auto fast = MarksOf(block, true);
    const auto plain = MarksOf(block, false);
    const size_t words = (size + 63) / 64 + 6;
    for (size_t word = 0; word < words; ++word) {
      ASSERT_EQ(plain->separators[word], fast->separators[word]) << "separators, word " << word;
      ASSERT_EQ(plain->lineFeeds[word], fast->lineFeeds[word]) << "LFs, word " << word;
      ASSERT_EQ(plain->carriageReturns[word], fast->carriageReturns[word]) << "CRs, word " << word;
      ASSERT_EQ(plain->digits[word], fast->digits[word]) << "digits, word " << word;
    }
    for (size_t word = (size + 63) / 64; word < words; ++word) {
      EXPECT_EQ(0u, plain->separators[word] | plain->lineFeeds[word] | plain->carriageReturns[word] |
                        plain->digits[word]);
    }
    for (size_t at = 0; at < size; ++at) {
      EXPECT_EQ(block[at] == '\r', IsMarked(plain->carriageReturns, at)) << "at " << at;
    }
  }
}

TEST(BlockMarks, ALinesMarksFromItsBlockAreItsOwn) {
  const std::string block = MixedBlock(700);
  const auto marks = MarksOf(block, true);
  for (size_t start = 0; start < 140; ++start) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{128},
                              size_t{200}, size_t{255}}) {
      MarkedLine line;
      line.TakeFromBlock(std::string_view(block).substr(start, size), *marks, start);
      LineMarks fromBlock;
      LineMarks alone;
      MarksOfLine(line, fromBlock);
      MarkLinePlain(std::string_view(block).substr(start, size), alone);
      ASSERT_EQ(0, std::memcmp(&alone, &fromBlock, sizeof alone)) << "start " << start << ", size " << size;
    }
  }
  // The last line of a full block reads the zero words after it.
  const std::string full = MixedBlock(kMarkedBlockSize);
  const auto fullMarks = MarksOf(full, true);
  MarkedLine line;
  line.TakeFromBlock(std::string_view(full).substr(kMarkedBlockSize - 255), *fullMarks, kMarkedBlockSize - 255);
  LineMarks fromBlock;
  LineMarks alone;
  MarksOfLine(line, fromBlock);
  MarkLinePlain(std::string_view(full).substr(kMarkedBlockSize - 255), alone);
  EXPECT_EQ(0, std::memcmp(&alone, &fromBlock, sizeof alone));
}

TEST(BlockMarks, TheNextMarkOfEitherKindIsFoundUpToTheLimitOnly) {
  const std::string block = std::string(130, 'x') + "\r" + std::string(70, 'x') + "\n" + std::string(3, 'x') + "\r";
  const auto marks = MarksOf(block, true);
  const auto next = [&](size_t from, size_t to) {
    return NextMarkedOfEither(marks->carriageReturns, marks->lineFeeds, from, to);
  };
  EXPECT_EQ(130u, next(0, block.size()));
  EXPECT_EQ(130u, next(130, block.size()));
  EXPECT_EQ(201u, next(131, block.size()));
  EXPECT_EQ(205u, next(202, block.size()));
  EXPECT_EQ(120u, next(5, 120));
  EXPECT_EQ(130u, next(5, 130));
  EXPECT_EQ(block.size(), NextMarkedOfEither(marks->digits, marks->digits, 0, block.size()));
}

}  // namespace
