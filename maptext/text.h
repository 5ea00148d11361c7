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
