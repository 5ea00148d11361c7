// Eight characters at a time in plain 64-bit arithmetic: a word holds
// them with the first in its lowest byte, and a mark is bit 7 of a byte.
// Every mark is exact: no carry or borrow crosses from one byte into the
// next.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline constexpr uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr uint64_t kMarkBits = 0x8080808080808080u;
inline constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Fu;

// The eight characters from `at` on as one word.
inline uint64_t LoadWord(const char* at) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, sizeof word);
  } else {
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(at[i]);
  }
  return word;
}

// Marks the characters of `word` that are `c`.
inline uint64_t MarksOf(uint64_t word, char c) {
  const uint64_t zeroWhereC = word ^ (kEveryByte * static_cast<unsigned char>(c));
  // Bit 7 of a byte ends up clear only where all of its bits are clear.
  return ~(((zeroWhereC & kLowSevenBits) + kLowSevenBits) | zeroWhereC) & kMarkBits;
}

// Marks the characters of `word` from `first` to `last`, both below 128.
inline uint64_t RangeMarks(uint64_t word, char first, char last) {
  const uint64_t low = word & kLowSevenBits;
  const uint64_t atLeastFirst = low + kEveryByte * static_cast<uint64_t>(0x80 - first);
  const uint64_t aboveLast = low + kEveryByte * static_cast<uint64_t>(0x80 - last - 1);
  return atLeastFirst & ~aboveLast & ~word & kMarkBits;
}

// Marks the decimal digits of `word`.
inline uint64_t DigitMarks(uint64_t word) { return RangeMarks(word, '0', '9'); }

// Marks the TABs and LFs of `word` (9 and 10).
inline uint64_t TabOrLfMarks(uint64_t word) { return RangeMarks(word, '\t', '\n'); }

// The byte index of the lowest mark of `marks`; 8 when there is none.
inline int FirstMarked(uint64_t marks) { return std::countr_zero(marks) / 8; }

// How many decimal digits `word` starts with, 0 to 8.
inline int LeadingDigits(uint64_t word) {
  // The digits become 0 to 9, and adding 0x76 sets bit 7 of every other
  // byte below 0x8A; the bytes from 0x80 on have it already. Only the
  // lowest mark is needed, and it is exact: a carry moves up, and no byte
  // below the first non-digit carries.
  const uint64_t fromZero = word ^ (kEveryByte * '0');
  return FirstMarked(((fromZero + kEveryByte * 0x76) | fromZero) & kMarkBits);
}

// For every byte, how many bytes of `marks` up to it are marked: one
// multiplication adds them up (the machine may lack a population count).
inline uint64_t MarkCountsUpTo(uint64_t marks) { return (marks >> 7) * kEveryByte; }

// How many bytes `marks` marks.
inline int CountMarked(uint64_t marks) { return static_cast<int>(MarkCountsUpTo(marks) >> 56); }

// Marks the byte of the n-th mark of `marks` (`n` from 1 to 8) and the
// bytes after it; nothing when there are fewer marks.
inline uint64_t FromNthMark(uint64_t marks, int n) {
  return (MarkCountsUpTo(marks) + kEveryByte * static_cast<uint64_t>(0x80 - n)) & kMarkBits;
}

// The number written by the first `count` characters of `word`, which are
// decimal digits, `count` from 1 to 7.
inline uint32_t DigitsValue(uint64_t word, int count) {
  // Up to four digits, the most a code or an elevation mostly has, take the
  // same steps in the low half of the word with one product fewer.
  if (count <= 4) [[likely]] {
    uint32_t digits = (static_cast<uint32_t>(word) - 0x30303030u) << (32 - 8 * count);
    digits = digits * 10 + (digits >> 8);
    return ((digits & 0x00FF00FFu) * (1 + (100u << 16))) >> 16;
  }
  // The digits move to the top bytes; the bytes below them become leading
  // zeros. Then neighbours combine: pairs, then fours, then all eight.
  uint64_t digits = (word - kEveryByte * '0') << (64 - 8 * count);
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
  return static_cast<uint32_t>(digits);
}
