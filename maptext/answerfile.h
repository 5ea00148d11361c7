// The bytes of an answers file as the programs read them. Windows tools
// save text with a UTF-8 byte-order mark (Notepad, PowerShell 5.1
// `Set-Content -Encoding UTF8`), as UTF-16 LE (PowerShell 5.1 `>` and
// `Out-File`, Notepad's "Unicode") or as UTF-16 BE (Notepad's "Unicode big
// endian"): the mark is dropped, and UTF-16 becomes UTF-8, the first code
// page a name is tried in. Any other bytes pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// What an answers file has shown of itself so far.
struct AnswerDecoder {
  enum class Form : uint8_t { Unknown, Bytes, Utf16, Utf16BigEndian };
  Form form = Form::Unknown;
  unsigned char start[3] = {};  // the first bytes, while they may be a mark
  int startCount = 0;
  int firstByte = -1;           // UTF-16: the first byte of a unit
  uint16_t highSurrogate = 0;   // UTF-16: the first unit of a pair
};

// The raw bytes to read at most so that their decoding fits `room` bytes.
size_t RawRoomFor(size_t room);

// Decodes the `size` raw bytes at `raw` into `out`, which has room for what
// RawRoomFor promised; gives the number of bytes written. `end` says that
// the input has ended: nothing is held back then. Without `end` a start
// that may still become a mark is held back, and 0 can come with bytes
// read.
size_t DecodeAnswers(AnswerDecoder& decoder, const unsigned char* raw, size_t size, bool end,
                     unsigned char* out);
