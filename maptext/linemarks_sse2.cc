// The marks of a line with SSE2, which every x86-64 processor has: sixteen
// characters compared at once, so that no field waits for the one before
// it. The line is never read past its end: its last sixteen characters are
// read as one piece, overlapping the piece before, and a line shorter than
// that is copied first.
#include <emmintrin.h>

#include <cstring>

#include "maptext/linemarks.h"

namespace {

// Puts the 16 marks of piece `piece` into `words`: x86-64 keeps the low
// byte of a word first, so the piece's 16 bits are its 16-bit part there.
inline void PutPiece(uint64_t (&words)[4], int piece, uint32_t bits) {
  const uint16_t part = static_cast<uint16_t>(bits);
  std::memcpy(reinterpret_cast<char*>(words) + 2 * piece, &part, sizeof part);
}

}  // namespace

void MarkLineFast(std::string_view line, LineMarks& marks, int words) {
  const size_t size = line.size();
  const char* text = line.data();
  alignas(16) char shortLine[16] = {};
  if (size < 16) {
    // An empty view may hold no pointer at all.
    if (size > 0) std::memcpy(shortLine, text, size);
    text = shortLine;
  }
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i ten = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  const int wanted = (static_cast<int>(size) + 15) / 16;
  const int pieces = wanted < 4 * words ? wanted : 4 * words;
  for (int piece = 0; piece < pieces; ++piece) {
    const size_t at = static_cast<size_t>(piece) * 16;
    // The last piece is read where the line ends, moved down to its place.
    const bool inside = at + 16 <= size || size < 16;
    const char* from = inside ? text + at : text + size - 16;
    const unsigned shift = inside ? 0 : static_cast<unsigned>(at + 16 - size);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i lineFeeds = _mm_cmpeq_epi8(block, lf);
    const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(block, tab), lineFeeds);
    // A digit less '0' is 0 to 9: below 10 as an unsigned byte, which the
    // signed comparison sees once 128 is added to both sides.
    const __m128i digits = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(block, zero), bias), ten);
    PutPiece(marks.separators, piece, static_cast<uint32_t>(_mm_movemask_epi8(separators)) >> shift);
    PutPiece(marks.lineFeeds, piece, static_cast<uint32_t>(_mm_movemask_epi8(lineFeeds)) >> shift);
    PutPiece(marks.digits, piece, static_cast<uint32_t>(_mm_movemask_epi8(digits)) >> shift);
  }
  for (int piece = pieces; piece < 4 * words; ++piece) {
    PutPiece(marks.separators, piece, 0);
    PutPiece(marks.lineFeeds, piece, 0);
    PutPiece(marks.digits, piece, 0);
  }
  // Past the end nothing is an LF or a digit, and every position separates;
  // in a line shorter than 16 the copy's zero bytes are neither either.
  for (int word = 0; word < words; ++word) {
    const size_t first = static_cast<size_t>(word) * 64;
    if (size <= first) {
      marks.separators[word] = ~uint64_t{0};
    } else if (size < first + 64) {
      marks.separators[word] |= ~uint64_t{0} << (size - first);
    }
  }
}
