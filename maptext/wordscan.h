// Eight characters at a time in plain 64-bit arithmetic: a word holds
// them with the first in its lowest byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline constexpr uint64_t kEveryByte = 0x0101010101010101u;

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

// The number written by the first `count` characters of `word`, which are
// decimal digits, `count` from 1 to 4: the most a code or an elevation
// mostly has.
inline uint32_t ShortDigitsValue(uint32_t word, int count) {
  // The digits move to the top bytes, the ones below become leading
  // zeros. Each byte then gains ten times the one below it, so that the
  // second and the fourth hold the two pairs; a product of those two
  // bytes with 1 and 100 adds them.
  static constexpr uint8_t kShifts[5] = {0, 24, 16, 8, 0};
  const uint32_t digits = (word - 0x30303030u) << kShifts[count];
  const uint32_t pairs = (digits * (1 + (10u << 8))) & 0xFF00FF00u;
  return static_cast<uint32_t>((uint64_t{pairs} * (1 + (100u << 16))) >> 24) & 0xFFFFu;
}

// The same for `count` from 1 to 7.
inline uint32_t DigitsValue(uint64_t word, int count) {
  if (count <= 4) [[likely]] return ShortDigitsValue(static_cast<uint32_t>(word), count);
  // The digits move to the top bytes; the bytes below them become leading
  // zeros. Then neighbours combine: pairs, then fours, then all eight.
  uint64_t digits = (word - kEveryByte * '0') << (64 - 8 * count);
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
  return static_cast<uint32_t>(digits);
}
