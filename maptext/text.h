// Text as the programs hold it: the characters with a role of their own,
// the short text of at most 255 characters that every line, field and name
// is, and a file name as typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Characters with a role of their own.
inline constexpr char kTab = 9;
inline constexpr char kLf = 10;
inline constexpr char kCr = 13;
inline constexpr char kCtrlZ = 26;  // ends the text wherever it stands
inline constexpr char kBackspace = 8;
inline constexpr char kBlank = 32;

inline constexpr int kMaxTextLength = 255;  // characters of a ShortText

// A text of 0 to 255 single-byte characters. Stores past the limit are
// dropped.
struct ShortText {
  uint8_t length = 0;
  char chars[kMaxTextLength];
};

// Copies the `size` bytes at `from` (at least one Piece, at most two) to
// `out` as two pieces that overlap: the first and the last.
template <typename Piece>
inline void CopyTwoPieces(char* out, const char* from, size_t size) {
  Piece first;
  Piece last;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, from + size - sizeof last, sizeof last);
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + size - sizeof last, &last, sizeof last);
}

// Copies `text` to `out`. A text of up to 16 characters, as a field mostly
// is, is copied as two overlapping pieces, without a call of the library.
inline void CopyText(char* out, std::string_view text) {
  const char* from = text.data();
  const size_t size = text.size();
  if (size > 16) {
    std::memcpy(out, from, size);
  } else if (size >= 8) {
    CopyTwoPieces<uint64_t>(out, from, size);
  } else if (size >= 4) {
    CopyTwoPieces<uint32_t>(out, from, size);
  } else if (size > 0) {
    out[0] = from[0];
    out[size / 2] = from[size / 2];
    out[size - 1] = from[size - 1];
  }
}

// The characters of `text`, valid while `text` lives and is unchanged.
inline std::string_view View(const ShortText& text) {
  return {text.chars, text.length};
}

// Appends `c` unless `text` already holds 255 characters.
inline void AppendChar(ShortText& text, char c) {
  if (text.length < kMaxTextLength) text.chars[text.length++] = c;
}

// Appends `part` to `text` as far as it has room.
inline void AppendPart(ShortText& text, std::string_view part) {
  const size_t room = static_cast<size_t>(kMaxTextLength - text.length);
  const size_t size = part.size() < room ? part.size() : room;
  if (size > 0) std::memcpy(text.chars + text.length, part.data(), size);
  text.length = static_cast<uint8_t>(text.length + size);
}

// Makes a ShortText of the first 255 characters of `text`.
inline ShortText Text(std::string_view text) {
  ShortText result;
  for (const char c : text) AppendChar(result, c);
  return result;
}

// Whether `text` is wholly enclosed in one pair of double quotes, as a
// path copied from Windows' Explorer is.
inline bool EnclosedInQuotes(std::string_view text) {
  return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// What `text` names inside one pair of single or double quotes that
// enclose it whole, blanks around them aside, into `inside`: as a terminal
// types a file dragged onto it ('/home/me/map.txt' with a blank after it),
// or a file manager copies its name, where inside single quotes '\'' stands
// for an apostrophe ('it'\''s.txt'). False when it is not so enclosed.
inline bool Unquote(std::string_view text, ShortText& inside) {
  inside.length = 0;
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kBlank) - first + 1);
  const bool quoted = text.size() >= 3 && (text.front() == '"' || text.front() == '\'') &&
                      text.back() == text.front();
  if (!quoted) return false;
  const bool single = text.front() == '\'';
  text = text.substr(1, text.size() - 2);
  constexpr std::string_view kApostrophe = "'\\''";
  for (size_t at = 0; at < text.size();) {
    if (single && text.substr(at, kApostrophe.size()) == kApostrophe) {
      AppendChar(inside, '\'');
      at += kApostrophe.size();
    } else {
      AppendChar(inside, text[at++]);
    }
  }
  return true;
}

// The length of the character at the start of `text` that a terminal takes
// as a control: a C0 control or DEL (1 byte), or a C1 control, U+0080 to
// U+009F in UTF-8 (2 bytes); 0 for any other.
inline size_t ControlLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x20 || first == 0x7F) return 1;
  if (first == 0xC2 && text.size() > 1) {
    const auto second = static_cast<unsigned char>(text[1]);
    if (second >= 0x80 && second <= 0x9F) return 2;
  }
  return 0;
}

// Whether `text` holds a control character (see ControlLength).
inline bool HoldsControl(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (ControlLength(text.substr(at)) > 0) return true;
  }
  return false;
}

// Calls `put` with the pieces of `text`, escaped as the shell writes it
// inside $'...': each control character as \n, \t, \r, \E and the like or
// in octal, a backslash and a quote with a backslash before them.
template <typename Put>
void PutEscaped(std::string_view text, Put put) {
  constexpr std::string_view kNamed = "\a\b\t\n\v\f\r\x1b";
  constexpr std::string_view kLetters = "abtnvfrE";
  for (size_t at = 0; at < text.size();) {
    const size_t control = ControlLength(text.substr(at));
    if (control == 0) {
      const char c = text[at++];
      if (c == '\\' || c == '\'') put(std::string_view("\\", 1));
      put(std::string_view(&c, 1));
      continue;
    }
    for (size_t k = 0; k < control; ++k, ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      const size_t named = control == 1 ? kNamed.find(static_cast<char>(byte)) : std::string_view::npos;
      char escape[4] = {'\\', 0, 0, 0};
      size_t length = 2;
      if (named != std::string_view::npos) {
        escape[1] = kLetters[named];
      } else {
        escape[1] = static_cast<char>('0' + (byte >> 6));
        escape[2] = static_cast<char>('0' + ((byte >> 3) & 7));
        escape[3] = static_cast<char>('0' + (byte & 7));
        length = 4;
      }
      put(std::string_view(escape, length));
    }
  }
}

// Whether `start`, the first bytes of a file, look like text saved as
// Unicode (UTF-16): a byte-order mark of either order, or a NUL as the
// second byte, as after each letter of ASCII text in UTF-16 LE.
inline bool LooksUtf16(std::string_view start) {
  return start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") ||
         (start.size() >= 2 && start[1] == '\0');
}

// Whether `text` begins or ends with a blank.
inline bool HasBlankAround(std::string_view text) {
  return !text.empty() && (text.front() == kBlank || text.back() == kBlank);
}

// A file name typed at a prompt: the whole answer. An answer longer than a
// ShortText holds keeps its first 255 characters and is marked too long;
// it names no file.
struct FileName {
  ShortText text;
  bool tooLong = false;
  // Empty because the console input had ended where the name was due.
  bool answersEnded = false;
  // Typed at a prompt, where quotes around it can be a terminal's; a name
  // from the command line has had its quotes taken away by the shell.
  bool typed = true;
};
