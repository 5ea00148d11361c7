// Dropping byte-order marks and turning UTF-16 into UTF-8.
#include "maptext/answerfile.h"

#include <cstring>

namespace {

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char kUtf16Mark[] = {0xFF, 0xFE};
constexpr unsigned char kUtf16BigEndianMark[] = {0xFE, 0xFF};
constexpr uint32_t kReplacement = 0xFFFD;  // for a surrogate without its partner

// Whether the first `count` bytes of `bytes` begin `mark` of `markSize`.
bool BeginsMark(const unsigned char* bytes, int count, const unsigned char* mark, int markSize) {
  return count <= markSize && std::memcmp(bytes, mark, static_cast<size_t>(count)) == 0;
}

// Writes `code` in UTF-8 at `out`; gives the number of bytes.
size_t PutUtf8(uint32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

// One UTF-16 unit; gives the bytes written at `out`.
size_t PutUnit(AnswerDecoder& decoder, uint16_t unit, unsigned char* out) {
  size_t written = 0;
  const bool high = unit >= 0xD800 && unit < 0xDC00;
  const bool low = unit >= 0xDC00 && unit < 0xE000;
  if (decoder.highSurrogate != 0) {
    if (low) {
      const uint32_t code =
          0x10000 + ((static_cast<uint32_t>(decoder.highSurrogate) - 0xD800) << 10) + (unit - 0xDC00u);
      decoder.highSurrogate = 0;
      return PutUtf8(code, out);
    }
    written += PutUtf8(kReplacement, out);
    decoder.highSurrogate = 0;
  }
  if (high) {
    decoder.highSurrogate = unit;
    return written;
  }
  return written + PutUtf8(low ? kReplacement : unit, out + written);
}

// One byte of UTF-16, in the order of `decoder.form`; gives the bytes
// written at `out`.
size_t PutUtf16Byte(AnswerDecoder& decoder, unsigned char byte, unsigned char* out) {
  if (decoder.firstByte < 0) {
    decoder.firstByte = byte;
    return 0;
  }
  const bool bigEndian = decoder.form == AnswerDecoder::Form::Utf16BigEndian;
  const int low = bigEndian ? byte : decoder.firstByte;
  const int high = bigEndian ? decoder.firstByte : byte;
  const uint16_t unit = static_cast<uint16_t>(low | (high << 8));
  decoder.firstByte = -1;
  return PutUnit(decoder, unit, out);
}

}  // namespace

// A byte of UTF-16 gives at most 3 bytes (a unit after a lone surrogate
// gives two characters of 3), and up to 3 bytes of the start come on top.
size_t RawRoomFor(size_t room) { return room > 12 ? (room - 12) / 3 : 1; }

size_t DecodeAnswers(AnswerDecoder& decoder, const unsigned char* raw, size_t size, bool end,
                     unsigned char* out) {
  size_t written = 0;
  if (decoder.form == AnswerDecoder::Form::Unknown) {
    while (decoder.startCount < 3 && size > 0) {
      decoder.start[decoder.startCount++] = *raw++;
      --size;
    }
    const int count = decoder.startCount;
    const bool utf8Mark = count == 3 && BeginsMark(decoder.start, count, kUtf8Mark, 3);
    const bool utf16Mark = count >= 2 && BeginsMark(decoder.start, 2, kUtf16Mark, 2);
    const bool bigEndianMark = count >= 2 && BeginsMark(decoder.start, 2, kUtf16BigEndianMark, 2);
    if (!utf8Mark && !utf16Mark && !bigEndianMark && !end &&
        (BeginsMark(decoder.start, count, kUtf8Mark, 3) ||
         BeginsMark(decoder.start, count, kUtf16Mark, 2) ||
         BeginsMark(decoder.start, count, kUtf16BigEndianMark, 2))) {
      return 0;  // too short to tell yet
    }
    int kept = 0;  // where the bytes after the mark begin
    if (utf8Mark) {
      decoder.form = AnswerDecoder::Form::Bytes;
      kept = 3;
    } else if (utf16Mark || bigEndianMark) {
      decoder.form = utf16Mark ? AnswerDecoder::Form::Utf16 : AnswerDecoder::Form::Utf16BigEndian;
      kept = 2;
    } else {
      decoder.form = AnswerDecoder::Form::Bytes;
    }
    for (int at = kept; at < count; ++at) {
      if (decoder.form != AnswerDecoder::Form::Bytes) {
        written += PutUtf16Byte(decoder, decoder.start[at], out + written);
      } else {
        out[written++] = decoder.start[at];
      }
    }
  }
  if (decoder.form == AnswerDecoder::Form::Bytes) {
    if (size > 0) std::memcpy(out + written, raw, size);
    return written + size;
  }
  for (size_t at = 0; at < size; ++at) written += PutUtf16Byte(decoder, raw[at], out + written);
  if (end && decoder.highSurrogate != 0) {
    written += PutUtf8(kReplacement, out + written);
    decoder.highSurrogate = 0;
  }
  return written;
}
