// The marks with SSE2, which every x86-64 processor has: sixteen
// characters compared at once. A line is never read past its end: its
// last sixteen characters are read as one piece, overlapping the piece
// before, and a line shorter than that is copied first. A block is marked
// the same way, its last few characters from a copy.
#include <emmintrin.h>

#include <cstring>

#include "maptext/linemarks.h"

namespace {

// Puts the 16 marks of piece `piece` into `words`: x86-64 keeps the low
// byte of a word first, so the piece's 16 bits are its 16-bit part there.
inline void PutPieceAt(uint64_t* words, size_t piece, uint32_t bits) {
  const uint16_t part = static_cast<uint16_t>(bits);
  std::memcpy(reinterpret_cast<char*>(words) + 2 * piece, &part, sizeof part);
}

// Which of the 16 characters of `block` are decimal digits: a digit less
// '0' is 0 to 9, below 10 as an unsigned byte; moved by 128 more, it is
// below 10 - 128 as a signed byte, which the signed comparison sees.
inline __m128i Digits(__m128i block) {
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i ten = _mm_set1_epi8(static_cast<char>(10 - 0x80));
  return _mm_cmplt_epi8(_mm_add_epi8(block, shift), ten);
}

}  // namespace

void MarkLineFast(std::string_view line, LineMarks& marks) {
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
  const int wanted = (static_cast<int>(size) + 15) / 16;
  const int pieces = wanted < 16 ? wanted : 16;
  for (int piece = 0; piece < pieces; ++piece) {
    const size_t at = static_cast<size_t>(piece) * 16;
    // The last piece is read where the line ends, moved down to its place.
    const bool inside = at + 16 <= size || size < 16;
    const char* from = inside ? text + at : text + size - 16;
    const unsigned shift = inside ? 0 : static_cast<unsigned>(at + 16 - size);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i lineFeeds = _mm_cmpeq_epi8(block, lf);
    const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(block, tab), lineFeeds);
    const __m128i digits = Digits(block);
    PutPieceAt(marks.separators, static_cast<size_t>(piece), static_cast<uint32_t>(_mm_movemask_epi8(separators)) >> shift);
    PutPieceAt(marks.lineFeeds, static_cast<size_t>(piece), static_cast<uint32_t>(_mm_movemask_epi8(lineFeeds)) >> shift);
    PutPieceAt(marks.digits, static_cast<size_t>(piece), static_cast<uint32_t>(_mm_movemask_epi8(digits)) >> shift);
  }
  for (int piece = pieces; piece < 16; ++piece) {
    PutPieceAt(marks.separators, piece, 0);
    PutPieceAt(marks.lineFeeds, piece, 0);
    PutPieceAt(marks.digits, piece, 0);
  }
  // Past the end nothing is an LF or a digit; in a line shorter than 16
  // the copy's zero bytes are neither either.
  SeparateFromEnd(marks, size);
}

void MarkBlockFast(const unsigned char* text, size_t size, BlockMarks& marks) {
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  // The marks of piece `piece`, 16 bits in each kind, in their place.
  const auto markPiece = [&](const unsigned char* from, size_t piece) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i lineFeeds = _mm_cmpeq_epi8(block, lf);
    const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(block, tab), lineFeeds);
    PutPieceAt(marks.separators, piece, static_cast<uint32_t>(_mm_movemask_epi8(separators)));
    PutPieceAt(marks.lineFeeds, piece, static_cast<uint32_t>(_mm_movemask_epi8(lineFeeds)));
    PutPieceAt(marks.carriageReturns, piece, static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr))));
    PutPieceAt(marks.digits, piece, static_cast<uint32_t>(_mm_movemask_epi8(Digits(block))));
  };
  const size_t whole = size / 16;
  // Four pieces a turn, one word of each kind, spend less on the loop.
  size_t piece = 0;
  for (; piece + 4 <= whole; piece += 4) {
    for (size_t i = 0; i < 4; ++i) markPiece(text + 16 * (piece + i), piece + i);
  }
  for (; piece < whole; ++piece) markPiece(text + 16 * piece, piece);
  size_t pieces = whole;
  if (size % 16 != 0) {
    // Zero bytes are none of the marked characters.
    alignas(16) unsigned char tail[16] = {};
    std::memcpy(tail, text + 16 * whole, size % 16);
    markPiece(tail, pieces++);
  }
  // The rest of the last word, and the words after it.
  const size_t end = ((pieces + 3) / 4 + 6) * 4;
  for (size_t at = pieces; at < end; ++at) {
    PutPieceAt(marks.separators, at, 0);
    PutPieceAt(marks.lineFeeds, at, 0);
    PutPieceAt(marks.carriageReturns, at, 0);
    PutPieceAt(marks.digits, at, 0);
  }
}
