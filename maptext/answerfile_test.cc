// Answers files in the encodings Windows tools write.
#include "maptext/answerfile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

// Decodes `raw` handed over in pieces of `piece` bytes, then the end.
std::string Decode(const std::string& raw, size_t piece) {
  // One decoder serves all pieces, because it carries a half-read mark, unit or surrogate pair
  // from one call to the next.
  AnswerDecoder decoder;
  std::string text;
  unsigned char out[256];
  // `at` may equal the size, where substr gives an empty part. Six bytes in pieces of 3 take calls
  // at 0, 3 and 6, the last one empty. `piece` must be above 0, or the loop would not advance.
  for (size_t at = 0; at <= raw.size(); at += piece) {
    const std::string part = raw.substr(at, piece);
    // True for exactly one call, the last. Five bytes in pieces of 3 end at 3, since 3 + 3 > 5;
    // six bytes reach the end only with the empty part at 6.
    const bool end = at + piece > raw.size();
    // For 256 bytes of output RawRoomFor gives (256 - 12) / 3 = 81, so the largest piece used
    // below, 64, fits.
    EXPECT_LE(part.size(), RawRoomFor(sizeof out));
    const size_t size = DecodeAnswers(decoder, reinterpret_cast<const unsigned char*>(part.data()),
                                      part.size(), end, out);
    // The size must be passed: `out` has no terminator, and a call can give 0 bytes while a
    // possible mark is held back.
    text.append(reinterpret_cast<const char*>(out), size);
  }
  return text;
}

// `text` in UTF-16 LE with its mark, or BE; `text` holds only ASCII and the
// units given in `units` at the places of '@'.
std::string Utf16(const std::string& text, std::vector<uint16_t> units = {}, bool bigEndian = false) {
  std::string raw = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  size_t next = 0;
  for (const char c : text) {
    // Each '@' takes the next unit in order, so `units` needs at least as many entries as `text`
    // has '@'. 0x20AC splits into low AC and high 20, written AC 20 in little-endian order and 20
    // AC in big-endian order.
    const uint16_t unit = c == '@' ? units[next++] : static_cast<unsigned char>(c);
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    raw += bigEndian ? high : low;
    raw += bigEndian ? low : high;
  }
  return raw;
}

std::string Utf16BigEndian(const std::string& text, std::vector<uint16_t> units = {}) {
  return Utf16(text, units, true);
}

TEST(DecodeAnswers, Cases) {
  // `raw` is a std::string because UTF-16 text of ASCII letters is full of zero bytes, which a
  // plain C string would stop at. The pair D83D DDFA gives 0x10000 + (0x3D << 10) + 0x1FA =
  // 0x1F5FA, hence the four bytes F0 9F 97 BA.
  const struct Row {
    std::string raw;
    std::string text;
    const char* why;
  } rows[] = {
      {"table.txt\r\nmap.txt\r\n", "table.txt\r\nmap.txt\r\n", "ASCII passes unchanged"},
      {"\xEF\xBB\xBFtable.txt\r\n", "table.txt\r\n", "a UTF-8 mark is dropped"},
      {"\xEF\xBB\xBF", "", "a UTF-8 mark alone"},
      {"m\xC3\xA4p.txt\n", "m\xC3\xA4p.txt\n", "UTF-8 without a mark passes unchanged"},
      {"\x84p.txt\r\n", "\x84p.txt\r\n", "a code-page byte passes unchanged"},
      {"\xEF\xBB", "\xEF\xBB", "the start of a mark at the end is text"},
      {"\xEF" "x", "\xEF" "x", "a byte that only begins a mark is text"},
      {"\xFF", "\xFF", "a lone FF at the end is text"},
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF", "a mark after the start is text"},
      {Utf16("table.txt\r\nmap.txt\r\n"), "table.txt\r\nmap.txt\r\n", "UTF-16 LE becomes UTF-8"},
      {Utf16("m@p.txt\r\n", {0xE4}), "m\xC3\xA4p.txt\r\n", "a letter of two UTF-8 bytes"},
      {Utf16("@\r\n", {0x20AC}), "\xE2\x82\xAC\r\n", "a character of three UTF-8 bytes"},
      {Utf16("@@.txt", {0xD83D, 0xDDFA}), "\xF0\x9F\x97\xBA.txt", "a surrogate pair"},
      {Utf16("@x", {0xD83D}), "\xEF\xBF\xBDx", "a lone high surrogate"},
      {Utf16("@", {0xD83D}), "\xEF\xBF\xBD", "a high surrogate at the end"},
      {Utf16("@x", {0xDC00}), "\xEF\xBF\xBDx", "a lone low surrogate"},
      {Utf16("@@x", {0xDC00, 0xDC01}), "\xEF\xBF\xBD\xEF\xBF\xBDx",
       "a lone low surrogate followed by another"},
      {Utf16("@", {0x7F}), "\x7F", "U+007F, the last of one byte"},
      {Utf16("@", {0x80}), "\xC2\x80", "U+0080, the first of two bytes"},
      {Utf16("@", {0x7FF}), "\xDF\xBF", "U+07FF, the last of two bytes"},
      {Utf16("@", {0x800}), "\xE0\xA0\x80", "U+0800, the first of three bytes"},
      {Utf16("@", {0xFFFF}), "\xEF\xBF\xBF", "U+FFFF, the last of three bytes"},
      {Utf16("@@", {0xD800, 0xDC00}), "\xF0\x90\x80\x80", "U+10000, the first of four bytes"},
      {Utf16("ab") + "c", "ab", "half a unit at the end is dropped"},
      {Utf16("\x1a" "z"), "\x1a" "z", "Ctrl-Z stays, for the text layer to stop at"},
      {Utf16BigEndian("table.txt\r\nmap.txt\r\n"), "table.txt\r\nmap.txt\r\n",
       "UTF-16 BE becomes UTF-8 too"},
      {Utf16BigEndian("m@p.txt", {0xE4}), "m\xC3\xA4p.txt", "a letter of two UTF-8 bytes, BE"},
      {Utf16BigEndian("@@", {0xD83D, 0xDDFA}), "\xF0\x9F\x97\xBA", "a surrogate pair, BE"},
      {"\xFE", "\xFE", "a lone FE at the end is text"},
  };
  for (const Row& row : rows) {
    // The result must not depend on where the input is cut. Pieces of 1 split every mark and unit,
    // 2 cuts a UTF-8 mark before its last byte, 3 leaves half a unit behind a UTF-16 mark, and 64
    // hands over each row whole.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{64}}) {
      SCOPED_TRACE(std::string(row.why) + ", in pieces of " + std::to_string(piece));
      EXPECT_EQ(Visible(row.text), Visible(Decode(row.raw, piece)));
    }
  }
}

}  // namespace
