// Randomised whole-program runs: thousands of generated maps, translation
// tables and console answers, most of them well formed and some broken, go
// through the built programs. Whatever the input, every run must end by
// itself with a status the programs define, write nothing to the error
// output, create no name but the fixed output names and leave every input
// as it was (unless it was the output and the run completed). Runs on well
// formed input also check the laws of the output: Tarsel's result is known
// line for line, and Vennick, given the existing range as the new one,
// writes every counting elevation back with its own value.
//
// The runs are seeded and reproducible. MAPTEXT_RANDOM_SEED sets the seed,
// MAPTEXT_RANDOM_RUNS the runs of each shard, and MAPTEXT_RANDOM_ONLY
// replays one run of a shard by its number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

constexpr int kShards = 8;
constexpr uint64_t kDefaultSeed = 20261222;
constexpr int kDefaultRunsPerShard = 150;

uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// ---------------------------------------------------------------------------
// Random pieces.

using Rng = std::mt19937_64;

int Pick(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

bool Chance(Rng& rng, int percent) { return Pick(rng, 1, 100) <= percent; }

template <typename T>
const T& OneOf(Rng& rng, const std::vector<T>& choices) {
  return choices[static_cast<size_t>(Pick(rng, 0, static_cast<int>(choices.size()) - 1))];
}

std::string RandomBytes(Rng& rng, int length) {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>(Pick(rng, 0, 255));
  return bytes;
}

// A short text of letters, digits and blanks, without any byte that has a
// role in a map line; it never begins with "&" or "#".
std::string Word(Rng& rng, int maxLength = 8) {
  static const std::string first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string rest = first + "0123456789 .,;:!?()[]{}<>+-*/=_'\"%$@~^|\\";
  std::string word(1, first[static_cast<size_t>(Pick(rng, 0, static_cast<int>(first.size()) - 1))]);
  const int length = Pick(rng, 1, maxLength);
  while (static_cast<int>(word.size()) < length) {
    word += rest[static_cast<size_t>(Pick(rng, 0, static_cast<int>(rest.size()) - 1))];
  }
  return word;
}

int16_t Wrap16(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

// An elevation field as a map maker may write it, with what Vennick makes
// of it: whether it counts (it begins with a digit) and its value.
struct Elevation {
  std::string text;
  bool counts = true;
  int16_t value = 0;
};

Elevation RandomElevation(Rng& rng) {
  const int v = Pick(rng, 0, 300);
  switch (Pick(rng, 0, 11)) {
    case 0:
      return {"00" + std::to_string(v), true, Wrap16(v)};  // leading zeros
    case 1: {
      // Past 16 bits, and now and then past 32 bits as well.
      const int64_t times = Chance(rng, 50) ? Pick(rng, 1, 9) : Pick(rng, 70000, 900000);
      return {std::to_string(v + 65536 * times), true, Wrap16(v)};
    }
    case 2: {
      // A minus sign anywhere negates: 1-2 is -12.
      const std::string digits = std::to_string(v + 10);
      return {digits.substr(0, 1) + "-" + digits.substr(1), true, Wrap16(-(v + 10))};
    }
    case 3:
      return {std::to_string(v) + "x", true, Wrap16(v)};  // text after the digits
    case 4:
      return {std::to_string(v / 10) + "." + std::to_string(v % 10),  // 1.5 is 15
              true, Wrap16(std::stoi(std::to_string(v / 10) + std::to_string(v % 10)))};
    case 5:
      return {OneOf<std::string>(rng, {"abc", " 5", "+5", "-3", "x1", "-", "+"}), false, 0};
    default:
      return {std::to_string(v), true, Wrap16(v)};
  }
}

// A number answer at a prompt of Vennick: mostly well formed, some
// overflowing 16 or 32 bits, some malformed.
std::string RandomAnswer(Rng& rng) {
  switch (Pick(rng, 0, 14)) {
    case 0: return "$" + std::string(Chance(rng, 50) ? "1F" : "ffff");
    case 1: return "-" + std::to_string(Pick(rng, 0, 40000));
    case 2: return OneOf<std::string>(rng, {"65535", "65536", "70000", "2147483647", "-2147483648"});
    case 3: return OneOf<std::string>(rng, {"2147483648", "$100000000", "12x", "1.5", "$", "-", "+"});
    case 4: return "\n\n  " + std::to_string(Pick(rng, 0, 100));  // empty lines first
    case 5: return std::to_string(Pick(rng, 0, 100)) + " " + Word(rng);  // the rest is skipped
    case 6: return RandomBytes(rng, Pick(rng, 0, 12));
    default: return std::to_string(Pick(rng, -20, 200));
  }
}

std::string Join(const std::vector<std::string>& pieces, const std::string& between) {
  std::string text;
  for (size_t i = 0; i < pieces.size(); ++i) text += (i > 0 ? between : "") + pieces[i];
  return text;
}

// Breaks a well-formed file in one to three places.
std::string Break(Rng& rng, std::string bytes) {
  const int breaks = Pick(rng, 1, 3);
  for (int i = 0; i < breaks; ++i) {
    const size_t at = static_cast<size_t>(Pick(rng, 0, static_cast<int>(bytes.size())));
    switch (Pick(rng, 0, 8)) {
      case 0: bytes.insert(at, RandomBytes(rng, Pick(rng, 1, 40))); break;
      case 1: bytes.insert(at, 1, '\0'); break;
      case 2: bytes.insert(at, 1, static_cast<char>(26)); break;  // Ctrl-Z
      case 3: bytes.insert(at, std::string(100000, 'w') + (Chance(rng, 50) ? "\r\n" : "")); break;
      case 4: bytes.resize(at); break;
      case 5:
        for (char& c : bytes) {
          if (c == '\n') c = '\r';
        }
        break;
      case 6:
        for (char& c : bytes) {
          if (c == '\r') c = '\n';
        }
        break;
      case 7: bytes.erase(at, static_cast<size_t>(Pick(rng, 1, 200))); break;
      default: bytes.insert(at, bytes.substr(at / 2, static_cast<size_t>(Pick(rng, 1, 500)))); break;
    }
  }
  return bytes;
}

// A file that is not a map or a table at all.
std::string Junk(Rng& rng) {
  switch (Pick(rng, 0, 8)) {
    case 0: return "";
    case 1: return "\r";
    case 2: return "\n";
    case 3: return OneOf<std::string>(rng, {"41", "10", "4", "41\n", "10\r\n", "\x1a"});
    case 4: return std::string(100001, 'x');
    case 5: return "41\r" + std::string(100000, '\t') + "\r";
    default: return RandomBytes(rng, Pick(rng, 1, 3000));
  }
}

// ---------------------------------------------------------------------------
// What holds after every run.

struct Placement {
  Files files;                     // the directory before the run
  std::set<std::string> inputs;    // the names of files the answers name
  Prepare prepare;                 // a directory for a name, when wanted
};

const std::set<int> kFailureCodes = {2, 3, 5, 106};

// The output name of a completed run, from its closing message; empty when
// the run did not complete.
std::string CompletedOutput(const std::string& console) {
  const std::string done = "job done, result in ";
  const size_t at = console.find(done);
  if (at == std::string::npos) return "";
  const size_t end = console.find('\r', at);
  return console.substr(at + done.size(), end - at - done.size());
}

// Whether `errors` is one explanation: two lines, and one for the output
// when the run had begun it, each begun with the program's name.
bool IsExplanation(const std::string& errors) {
  int lines = 0;
  for (size_t start = 0; start < errors.size(); ++lines) {
    const size_t end = errors.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = errors.substr(start, end - start);
    if (!line.starts_with("Tarsel: ") && !line.starts_with("Vennick: ")) return false;
    start = end + 1;
  }
  return lines == 2 || lines == 3;
}

// The run's general rules; `outputNames` are the fixed names the program
// may create.
void ExpectGeneralRules(const Placement& placement, const RunResult& result,
                        const std::set<std::string>& outputNames) {
  EXPECT_LT(result.exitStatus, 1000) << "killed: the program crashed or hung";
  const std::string explanation = WithoutWarnings(result.errors);
  if (result.exitStatus == 0) {
    EXPECT_EQ("", explanation) << "a completed run wrote to its error output";
  } else {
    EXPECT_TRUE(IsExplanation(explanation)) << Visible(result.errors);
  }
  const std::string shown = CollapseProgress(result.console);
  // A completed conversion sums up the codes that became wrecks, as many
  // as the console showed.
  size_t wrecks = 0;
  for (size_t at = shown.find(" translated to 84 = wreck"); at != std::string::npos;
       at = shown.find(" translated to 84 = wreck", at + 1)) {
    ++wrecks;
  }
  if (result.exitStatus == 0 && wrecks > 0) {
    const std::string counted = wrecks == 1 ? ": 1 code lies outside" : ": " + std::to_string(wrecks) + " codes lie outside";
    EXPECT_NE(std::string::npos, result.errors.find(counted))
        << wrecks << " wrecks: " << Visible(result.errors);
  }
  const size_t failureAt = result.console.find("Runtime error ");
  const std::string completed = CompletedOutput(shown);
  if (result.exitStatus == 0 || result.exitStatus == 1) {
    EXPECT_EQ(std::string::npos, failureAt) << Visible(shown);
    // 0 is a completed run, 1 one that the program refused with a line
    // of its own: never a refusal reported as success.
    const size_t lastLine = shown.rfind("\r\n", shown.size() - 3);
    const std::string last = shown.substr(lastLine == std::string::npos ? 0 : lastLine + 2);
    EXPECT_EQ(result.exitStatus == 0, !completed.empty()) << Visible(shown);
    if (result.exitStatus == 1) {
      EXPECT_NE(std::string::npos, last.find("aborting")) << Visible(last);
    }
  } else {
    EXPECT_EQ(1u, kFailureCodes.count(result.exitStatus)) << "status " << result.exitStatus;
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at 000", result.exitStatus);
    ASSERT_NE(std::string::npos, failureAt) << Visible(shown);
    EXPECT_EQ(line, result.console.substr(failureAt, 24));
    // The operation that failed: opening, creating, reading ... the integer answer.
    EXPECT_NE(std::string::npos, std::string("1234567").find(result.console[failureAt + 24]));
    EXPECT_EQ(".\r\n", result.console.substr(result.console.size() - 3));
    EXPECT_EQ(failureAt + 33, result.console.size()) << "the failure line ends the console";
  }
  SCOPED_TRACE("console (as shown, cut at 3000 bytes):\n" + Visible(shown.substr(0, 3000)));
  for (const auto& [name, content] : result.files) {
    if (placement.files.count(name) == 0 && !(placement.prepare && name == "maps")) {
      EXPECT_EQ(1u, outputNames.count(name)) << "created " << Visible(name);
    }
  }
  for (const auto& [name, before] : placement.files) {
    const auto after = result.files.find(name);
    const bool isInput = placement.inputs.count(name) > 0;
    const bool mayChange = outputNames.count(name) > 0 &&
                           (!isInput || name == completed) && result.exitStatus == 0;
    if (mayChange) continue;
    ASSERT_NE(result.files.end(), after) << "removed " << name;
    // A refusal leaves an output that is no input empty, so that no
    // earlier result is taken for the run's.
    const bool mayBeEmptied = outputNames.count(name) > 0 && !isInput && result.exitStatus == 1;
    if (mayBeEmptied && after->second.empty()) continue;
    EXPECT_TRUE(before == after->second) << name << " changed: " << Difference(before, after->second);
  }
}

// Lines of an output file, each without its line end; false when a line
// end is not `lineEnd` or the file does not end with one.
bool SplitOutput(const std::string& bytes, const std::string& lineEnd,
                 std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(lineEnd, start);
    if (end == std::string::npos) return false;
    lines.push_back(bytes.substr(start, end - start));
    start = end + lineEnd.size();
  }
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return false;
  }
  return true;
}

int Count(const std::string& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

int Occurrences(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

struct Tally {
  int runs = 0;
  int completed = 0;
  int failures = 0;
  int refused = 0;
  int wellFormed = 0;
  int asOutput = 0;
  std::map<int, int> statuses;

  void Add(const RunResult& result) {
    ++runs;
    ++statuses[result.exitStatus];
    if (!CompletedOutput(CollapseProgress(result.console)).empty()) ++completed;
    if (result.exitStatus == 1) ++refused;
    if (result.exitStatus > 1) ++failures;
  }

  void Print(const char* program, int shard) const {
    std::cout << program << " shard " << shard << ": " << runs << " runs, " << wellFormed
              << " on well-formed input, " << asOutput << " with an input named as the output, "
              << completed << " completed, " << refused << " refused, " << failures
              << " ended by a failure; statuses";
    for (const auto& [status, count] : statuses) std::cout << " " << status << "x" << count;
    std::cout << "\n";
  }
};

struct Settings {
  uint64_t seed = EnvironmentNumber("MAPTEXT_RANDOM_SEED", kDefaultSeed);
  int runs = static_cast<int>(EnvironmentNumber("MAPTEXT_RANDOM_RUNS", kDefaultRunsPerShard));
  std::optional<int> only;

  Settings() {
    if (const char* value = std::getenv("MAPTEXT_RANDOM_ONLY"); value != nullptr && *value != '\0') {
      only = std::atoi(value);
    }
  }

  Rng RngFor(int program, int shard, int index) const {
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                           static_cast<uint32_t>(program), static_cast<uint32_t>(shard),
                           static_cast<uint32_t>(index)};
    return Rng(sequence);
  }

  std::string Replay(int shard, int index) const {
    return "replay with MAPTEXT_RANDOM_SEED=" + std::to_string(seed) +
           " MAPTEXT_RANDOM_ONLY=" + std::to_string(index) + " (shard " + std::to_string(shard) + ")";
  }
};

// Where the answers name a file that is missing, in a missing directory,
// a directory, or the console input.
std::string OddName(Rng& rng, Placement& placement) {
  switch (Pick(rng, 0, 4)) {
    case 0: return "missing.txt";
    case 1: return "nodir/missing.txt";
    case 2:
      placement.prepare = MakeDirectory("maps");
      return "maps";
    case 3: return RandomBytes(rng, Pick(rng, 1, 300));
    default: return std::string(Pick(rng, 80, 100000), 'n');
  }
}

// Removes every line end from an answer, so that it stays one line.
std::string OneLine(std::string answer) {
  for (char& c : answer) {
    if (c == '\r' || c == '\n') c = '_';
  }
  return answer;
}

// The console input of a run: its answers, one piece each (a file read
// from the console input is a piece of its own), now and then broken in one
// piece: cut short there, or a Ctrl-Z or random bytes put in. The pieces
// before the broken one reach the program as written; after it, nothing
// is known, since a Ctrl-Z ends the console input and a line end shifts
// every later answer.
struct Script {
  std::string text;
  size_t intact = 0;  // pieces that reach the program as written
};

Script MakeScript(Rng& rng, const std::vector<std::string>& pieces) {
  Script script;
  script.intact = pieces.size();
  if (!pieces.empty() && Chance(rng, 9)) {
    script.intact = static_cast<size_t>(Pick(rng, 0, static_cast<int>(pieces.size()) - 1));
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string piece = pieces[i];
    if (i == script.intact) {
      const size_t at = static_cast<size_t>(Pick(rng, 0, static_cast<int>(piece.size())));
      switch (Pick(rng, 0, 2)) {
        case 0:
          script.text += piece.substr(0, at);
          return script;
        case 1: piece.insert(at, 1, static_cast<char>(26)); break;
        default: piece.insert(at, RandomBytes(rng, Pick(rng, 1, 30))); break;
      }
    }
    script.text += piece;
  }
  return script;
}

// ---------------------------------------------------------------------------
// Tarsel.

struct TarselElement {
  std::string key;
  std::vector<int16_t> codes;  // the 16 terrain element codes
  std::string elevation;       // field 18, copied as text
  std::string rest;            // the CC3 elevations 2 to 16, not copied
  bool empty = false;          // an empty element line
};

struct TarselMap {
  bool cc3 = true;
  std::string lineEnd;
  std::string headerRest;
  std::vector<std::string> prologue;  // lines 2 to 4
  std::vector<std::string> cc3Only;   // three lines
  std::vector<std::string> freeLines;
  std::string sectionStart;
  std::vector<TarselElement> elements;
  std::optional<std::string> endLine;
  std::vector<std::string> trailing;
  bool finalLineEnd = true;
};

// A free text of a prologue line: words, TABs and blanks.
std::string PrologueText(Rng& rng) {
  std::vector<std::string> words;
  for (int i = Pick(rng, 0, 4); i > 0; --i) words.push_back(Word(rng));
  return Join(words, Chance(rng, 50) ? "\t" : " ");
}

TarselMap RandomTarselMap(Rng& rng, int tableSize) {
  TarselMap map;
  map.cc3 = Chance(rng, 70);
  map.lineEnd = map.cc3 ? (Chance(rng, 50) ? "\n" : "\r\n") : "\r";
  map.headerRest = Chance(rng, 50) ? "" : Word(rng);
  for (int i = 0; i < 3; ++i) map.prologue.push_back(PrologueText(rng));
  for (int i = 0; i < 3; ++i) map.cc3Only.push_back(PrologueText(rng));
  for (int i = Pick(rng, 0, 3); i > 0; --i) {
    map.freeLines.push_back(Chance(rng, 30) ? "" : (Chance(rng, 30) ? "#" : "") + Word(rng));
  }
  map.sectionStart = "&" + (Chance(rng, 50) ? "" : Word(rng));
  for (int i = Pick(rng, 0, Chance(rng, 10) ? 400 : 25); i > 0; --i) {
    TarselElement element;
    element.empty = Chance(rng, 3);
    element.key = (Chance(rng, 50) ? "" : "&") + Word(rng, 5);
    for (int k = 0; k < 16; ++k) {
      int16_t code = static_cast<int16_t>(Pick(rng, 0, tableSize - 1));
      if (Chance(rng, 3)) code = OneOf<int16_t>(rng, {-1, -32768, 32767, 1001, 1500});
      if (Chance(rng, 2)) code = static_cast<int16_t>(tableSize);
      element.codes.push_back(code);
    }
    element.elevation = Chance(rng, 80) ? std::to_string(Pick(rng, 0, 50)) : Word(rng, 4);
    if (map.cc3) {
      std::vector<std::string> rest;
      for (int k = 0; k < 15; ++k) rest.push_back(std::to_string(Pick(rng, 0, 50)));
      element.rest = Join(rest, "\t");
    }
    map.elements.push_back(element);
  }
  if (Chance(rng, 80)) map.endLine = "#" + (Chance(rng, 50) ? "" : Word(rng));
  if (map.endLine && Chance(rng, 40)) {
    for (int i = Pick(rng, 1, 4); i > 0; --i) {
      map.trailing.push_back(Chance(rng, 20) ? "" : PrologueText(rng));
    }
  }
  map.finalLineEnd = Chance(rng, 85);
  return map;
}

std::string ElementText(const TarselElement& element, bool cc3) {
  if (element.empty) return "";
  std::string line = element.key;
  for (const int16_t code : element.codes) line += "\t" + std::to_string(code);
  line += "\t" + element.elevation;
  if (cc3) line += "\t" + element.rest;
  return line;
}

std::string Bytes(const TarselMap& map) {
  std::vector<std::string> lines = {(map.cc3 ? "10" : "41") + map.headerRest};
  if (map.cc3) lines.push_back(map.cc3Only[0]);
  lines.push_back(map.prologue[0]);
  lines.push_back(map.prologue[1]);
  if (map.cc3) {
    lines.push_back(map.cc3Only[1]);
    lines.push_back(map.cc3Only[2]);
  }
  lines.push_back(map.prologue[2]);
  for (const std::string& line : map.freeLines) lines.push_back(line);
  lines.push_back(map.sectionStart);
  for (const TarselElement& element : map.elements) lines.push_back(ElementText(element, map.cc3));
  if (map.endLine) lines.push_back(*map.endLine);
  for (const std::string& line : map.trailing) lines.push_back(line);
  std::string bytes = Join(lines, map.lineEnd);
  // An empty last line exists only when a line end comes before it.
  if (map.finalLineEnd || lines.back().empty()) bytes += map.lineEnd;
  return bytes;
}

// What Tarsel writes for `map` through `table` (CC2 codes by CC3 code),
// and how many codes it finds outside the table.
std::string ExpectedTarselOutput(const TarselMap& map, const std::vector<int16_t>& table,
                                 int& wrecks) {
  wrecks = 0;
  std::string out = "41" + map.headerRest + "\r";
  for (const std::string& line : map.prologue) out += line + "\r";
  out += map.sectionStart + "\r";
  for (size_t i = 0; i < map.elements.size(); ++i) {
    const TarselElement& element = map.elements[i];
    // An empty last line of a map without an end line is what follows the
    // last line end, and is not converted.
    if (element.empty && !map.endLine && i + 1 == map.elements.size()) break;
    out += element.empty ? "" : element.key;
    for (int k = 0; k < 16; ++k) {
      const int16_t code = element.empty ? 0 : element.codes[static_cast<size_t>(k)];
      const bool inTable = code >= 0 && code < static_cast<int>(table.size());
      if (!inTable) ++wrecks;
      out += "\t" + std::to_string(inTable ? table[static_cast<size_t>(code)] : 84);
    }
    out += "\t" + (element.empty ? "" : element.elevation) + "\r";
  }
  out += map.endLine.value_or("#") + "\r";
  if (!map.trailing.empty() && !map.trailing[0].empty()) {
    for (const std::string& line : map.trailing) out += line + "\r";
  }
  return out;
}

struct TarselTable {
  std::string bytes;
  std::vector<int16_t> cc2;  // the loaded table, when it is well formed
  bool wellFormed = true;
};

TarselTable RandomTable(Rng& rng) {
  TarselTable table;
  const bool identity = Chance(rng, 60);
  int entries = Pick(rng, 1, 80);
  if (Chance(rng, 10)) entries = OneOf<int>(rng, {1001, 1002, 2000});
  const std::string lineEnd = Chance(rng, 90) ? "\r\n" : "\r";
  std::string bytes = Word(rng, 30) + lineEnd;
  for (int i = Pick(rng, 0, 3); i > 0; --i) bytes += Word(rng) + lineEnd;
  bytes += "&" + (Chance(rng, 50) ? "" : Word(rng)) + lineEnd;
  for (int i = 0; i < entries; ++i) {
    int16_t cc2 = static_cast<int16_t>(identity ? i : Pick(rng, -5, 1100));
    if (!identity && Chance(rng, 2)) cc2 = OneOf<int16_t>(rng, {-32768, 32767});
    bytes += Word(rng, 25) + "\t" + std::to_string(i) + "\t" + std::to_string(cc2) + "\t" +
             Word(rng, 25) + lineEnd;
    if (i < 1001) table.cc2.push_back(cc2);
  }
  if (Chance(rng, 80)) bytes += "#" + lineEnd + (Chance(rng, 30) ? Word(rng) + lineEnd : "");
  if (Chance(rng, 15)) {
    table.wellFormed = false;
    bytes = Chance(rng, 20) ? Junk(rng) : Break(rng, bytes);
  }
  table.bytes = bytes;
  return table;
}

void TarselRun(const Settings& settings, int shard, int index, Tally& tally) {
  Rng rng = settings.RngFor(1, shard, index);
  SCOPED_TRACE(settings.Replay(shard, index));
  const TarselTable table = RandomTable(rng);
  const TarselMap map = RandomTarselMap(rng, static_cast<int>(std::max<size_t>(table.cc2.size(), 1)));
  bool wellFormedMap = Chance(rng, 80);
  const std::string mapBytes = wellFormedMap ? Bytes(map) : (Chance(rng, 30) ? Junk(rng) : Break(rng, Bytes(map)));
  const std::string lineEnd = Chance(rng, 70) ? "\n" : "\r\n";

  Placement placement;
  std::string tableName = "table.txt";
  if (Chance(rng, 4)) tableName = "MAP-CC2";  // the table under the output name
  std::string typedTable = tableName;
  std::vector<std::string> pieces;
  bool tableFromConsole = false;
  if (Chance(rng, 3)) {
    typedTable = OddName(rng, placement);
  } else if (Chance(rng, 3)) {
    typedTable = "";
    tableFromConsole = true;
  }
  if (!tableFromConsole) placement.files[tableName] = table.bytes;
  pieces.push_back(OneLine(typedTable) + lineEnd);
  if (tableFromConsole) pieces.push_back(table.bytes);
  const size_t tableAnswer = 0;

  std::string mapName = "map.txt";
  std::string typedMap = mapName;
  const bool asOutput = tableName != "MAP-CC2" && Chance(rng, 15);
  if (asOutput) {
    mapName = "MAP-CC2";
    typedMap = Chance(rng, 50) ? "MAP-CC2" : "./MAP-CC2";
  }
  bool mapFromConsole = false;
  if (Chance(rng, 3)) {
    typedMap = OddName(rng, placement);
  } else if (Chance(rng, 3)) {
    typedMap = "";
    mapFromConsole = true;
  }
  if (!mapFromConsole) placement.files[mapName] = mapBytes;
  if (!asOutput && tableName != "MAP-CC2" && Chance(rng, 10)) {
    placement.files["MAP-CC2"] = "an earlier result\r";
  }
  const size_t mapAnswer = pieces.size();
  pieces.push_back(OneLine(typedMap) + lineEnd);
  if (mapFromConsole) pieces.push_back(mapBytes);
  pieces.push_back(OneLine(OneOf<std::string>(rng, {"yes", "no", "", "y", "No", " no", Word(rng)})) + lineEnd);
  const Script script = MakeScript(rng, pieces);
  const std::string& brokenScript = script.text;
  const bool scriptIntact = script.intact == pieces.size();
  // A file is an input of the run when its name reaches the program. A
  // table read from the console input can hold a Ctrl-Z or lack its end
  // line, and then takes the answers after it for its own.
  if (script.intact > tableAnswer && typedTable == tableName) placement.inputs.insert(tableName);
  if (script.intact > mapAnswer && !tableFromConsole &&
      (typedMap == mapName || (asOutput && typedMap == "./MAP-CC2"))) {
    placement.inputs.insert(mapName);
  }

  SCOPED_TRACE("answers (cut at 500 bytes): " + Visible(brokenScript.substr(0, 500)));
  const RunResult result =
      Run(ProgramRun{TARSEL_PATH, placement.files, brokenScript, placement.prepare, ""});
  tally.Add(result);
  if (asOutput) ++tally.asOutput;
  ExpectGeneralRules(placement, result, {"MAP-CC2"});

  // Whatever the input, MAP-CC2 is in the CC2 layout: lines ended by CR,
  // no LF anywhere.
  const std::string shown = CollapseProgress(result.console);
  const auto output = result.files.find("MAP-CC2");
  const bool written = output != result.files.end() &&
                       (placement.files.count("MAP-CC2") == 0 ||
                        placement.files.at("MAP-CC2") != output->second);
  if (written) {
    EXPECT_EQ(std::string::npos, output->second.find('\n')) << "an LF in MAP-CC2";
    if (!output->second.empty()) {
      EXPECT_EQ('\r', output->second.back());
    }
  }

  // Well-formed input read from files gives a result known line for line.
  const bool knownResult = table.wellFormed && wellFormedMap && scriptIntact &&
                           typedTable == tableName && typedMap != "" &&
                           placement.inputs.count(mapName) > 0;
  if (!knownResult) return;
  ++tally.wellFormed;
  EXPECT_EQ(0, result.exitStatus);
  int wrecks = 0;
  const std::string expected = ExpectedTarselOutput(map, table.cc2, wrecks);
  ASSERT_NE(result.files.end(), output);
  EXPECT_BYTES(expected, output->second);
  EXPECT_EQ(wrecks, Occurrences(shown, " translated to 84 = wreck\r\n"));
  EXPECT_EQ(map.endLine ? 0 : 1, Occurrences(shown, "unexpected end of input file\r\n"));
  EXPECT_EQ("MAP-CC2", CompletedOutput(shown));
}

// ---------------------------------------------------------------------------
// Vennick.

// One line of a generated map: its fields, all of them non-empty, and for
// element lines the elevation fields from field 18 on.
struct VennickLine {
  std::vector<std::string> fields;      // fields 1 to 17, or fewer
  std::vector<Elevation> elevations;    // fields 18 and later
};

enum class Layout { Cc2, Cc3, OldEditor };

struct VennickMap {
  Layout layout = Layout::Cc2;
  std::vector<VennickLine> lines;
  std::string bytes;
};

size_t LineLength(const VennickLine& line) {
  size_t length = line.fields.size() + line.elevations.size();
  for (const std::string& field : line.fields) length += field.size();
  for (const Elevation& elevation : line.elevations) length += elevation.text.size();
  return length;
}

VennickMap RandomVennickMap(Rng& rng) {
  VennickMap map;
  map.layout = OneOf<Layout>(rng, {Layout::Cc2, Layout::Cc2, Layout::Cc3, Layout::Cc3, Layout::OldEditor});
  const int elevationCount = map.layout == Layout::Cc2 ? 1 : 16;
  VennickLine header;
  header.fields.push_back(map.layout == Layout::Cc3 ? "10" : "41");
  map.lines.push_back(header);
  for (int i = Pick(rng, 0, 8); i > 0; --i) {
    VennickLine line;
    for (int k = Pick(rng, 0, 4); k > 0; --k) line.fields.push_back(Word(rng, 6));
    map.lines.push_back(line);
  }
  for (int i = Pick(rng, 0, Chance(rng, 10) ? 600 : 30); i > 0; --i) {
    VennickLine line;
    line.fields.push_back(Word(rng, 4));
    const int codes = Chance(rng, 10) ? Pick(rng, 0, 15) : 16;
    for (int k = 0; k < codes; ++k) line.fields.push_back(std::to_string(Pick(rng, 0, 999)));
    if (codes == 16) {
      const int elevations = Chance(rng, 10) ? Pick(rng, 0, 22) : elevationCount;
      for (int k = 0; k < elevations; ++k) line.elevations.push_back(RandomElevation(rng));
      // The line must stay within 255 characters to be read whole.
      while (!line.elevations.empty() && LineLength(line) > 255) line.elevations.pop_back();
    }
    map.lines.push_back(line);
  }
  const std::string lineEnd = map.layout == Layout::Cc2 ? "\r" : (map.layout == Layout::Cc3 && Chance(rng, 50) ? "\r\n" : "\n");
  std::vector<std::string> texts;
  for (const VennickLine& line : map.lines) {
    std::vector<std::string> fields = line.fields;
    for (const Elevation& elevation : line.elevations) fields.push_back(elevation.text);
    texts.push_back(Join(fields, "\t"));
  }
  // A lone "41" without its LF would be a CC2 header, and an empty last
  // line exists only when a line end comes before it.
  const bool finalLineEnd = Chance(rng, 85) || texts.back().empty() ||
                            (map.layout == Layout::OldEditor && map.lines.size() == 1);
  map.bytes = Join(texts, lineEnd) + (finalLineEnd ? lineEnd : "");
  return map;
}

// The rescaled output of `map` for an equal new range: fields 1 to 17 as
// they are, every counting elevation as its own value (or as `zeroWidth`
// when the range has no width).
std::string ExpectedSameRange(const VennickMap& map, std::optional<int16_t> zeroWidth) {
  const int last = map.layout == Layout::Cc2 ? 18 : 33;
  std::string out;
  for (const VennickLine& line : map.lines) {
    for (size_t k = 0; k < 17; ++k) out += (k < line.fields.size() ? line.fields[k] : "") + "\t";
    for (int k = 18; k <= last; ++k) {
      const size_t i = static_cast<size_t>(k - 18);
      if (i < line.elevations.size() && line.elevations[i].counts) {
        out += std::to_string(zeroWidth.value_or(line.elevations[i].value));
      }
      if (k < last) out += "\t";
    }
    out += map.layout == Layout::Cc3 ? "\r\n" : "\r";
  }
  return out;
}

// The existing range from the console: "existing elevation range is: A - B".
bool ParseRange(const std::string& shown, int& low, int& high) {
  const std::string label = "existing elevation range is: ";
  const size_t at = shown.find(label);
  if (at == std::string::npos) return false;
  return std::sscanf(shown.c_str() + at + label.size(), "%d - %d", &low, &high) == 2;
}

// The rules of every completed Vennick output: one line per line read, each
// with 17 TABs (CC2 input) or 32 (CC3 and old-editor input), ended by CR
// or, in NEWE-CC3.txt, by CR LF.
void ExpectOutputLayout(const RunResult& result, const std::string& outputName) {
  const std::string shown = CollapseProgress(result.console);
  const auto output = result.files.find(outputName);
  ASSERT_NE(result.files.end(), output);
  const bool cc3 = outputName == "NEWE-CC3.txt";
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitOutput(output->second, cc3 ? "\r\n" : "\r", lines))
      << "a line end out of place in " << outputName;
  if (!cc3) {
    EXPECT_EQ(std::string::npos, output->second.find('\n'));
  }
  const int tabs = shown.find("valid CC2-header found") != std::string::npos ? 17 : 32;
  for (const std::string& line : lines) {
    ASSERT_EQ(tabs, Count(line, '\t')) << Visible(line);
  }
  const size_t done = shown.find("job done");
  const size_t counter = shown.rfind("processing line ", done);
  ASSERT_NE(std::string::npos, counter);
  const int shownLines = std::atoi(shown.c_str() + counter + 16);
  EXPECT_EQ(Wrap16(static_cast<int64_t>(lines.size())), Wrap16(shownLines)) << "lines written";
}

void VennickRun(const Settings& settings, int shard, int index, Tally& tally) {
  Rng rng = settings.RngFor(2, shard, index);
  SCOPED_TRACE(settings.Replay(shard, index));
  const VennickMap map = RandomVennickMap(rng);
  const bool wellFormed = Chance(rng, 80);
  const std::string bytes = wellFormed ? map.bytes : (Chance(rng, 30) ? Junk(rng) : Break(rng, map.bytes));
  const std::string lineEnd = Chance(rng, 70) ? "\n" : "\r\n";

  Placement placement;
  std::string mapName = "map.txt";
  std::string typed = mapName;
  const bool asOutput = Chance(rng, 15);
  if (asOutput) {
    const bool cc3 = wellFormed ? map.layout == Layout::Cc3 : Chance(rng, 50);
    mapName = cc3 ? "NEWE-CC3.txt" : "MAPE-CC2";
    typed = Chance(rng, 50) ? mapName : "./" + mapName;
  }
  bool fromConsole = false;
  if (Chance(rng, 3)) {
    typed = OddName(rng, placement);
  } else if (Chance(rng, 3)) {
    typed = "";
    fromConsole = true;
  }
  if (!fromConsole) placement.files[mapName] = bytes;
  if (!asOutput && Chance(rng, 10)) {
    placement.files[Chance(rng, 50) ? "MAPE-CC2" : "NEWE-CC3.txt"] = "an earlier result\r\n";
  }
  std::vector<std::string> pieces = {OneLine(typed) + lineEnd};
  if (fromConsole) pieces.push_back(bytes);
  for (int i = Chance(rng, 10) ? 4 : 2; i > 0; --i) pieces.push_back(RandomAnswer(rng) + lineEnd);
  const Script script = MakeScript(rng, pieces);
  const std::string& brokenScript = script.text;
  const bool scriptIntact = script.intact == pieces.size();
  if (script.intact > 0 && (typed == mapName || typed == "./" + mapName)) placement.inputs.insert(mapName);

  SCOPED_TRACE("answers (cut at 500 bytes): " + Visible(brokenScript.substr(0, 500)));
  const RunResult result =
      Run(ProgramRun{VENNICK_PATH, placement.files, brokenScript, placement.prepare, ""});
  tally.Add(result);
  if (asOutput) ++tally.asOutput;
  ExpectGeneralRules(placement, result, {"MAPE-CC2", "NEWE-CC3.txt"});
  const std::string shown = CollapseProgress(result.console);
  const std::string completed = CompletedOutput(shown);
  if (!completed.empty()) ExpectOutputLayout(result, completed);

  // A well-formed map run again with its own range as the new one.
  int low = 0;
  int high = 0;
  if (!wellFormed || !scriptIntact || fromConsole || placement.inputs.count(mapName) == 0 ||
      !ParseRange(shown, low, high)) {
    return;
  }
  ++tally.wellFormed;
  const std::string again = OneLine(typed) + lineEnd + std::to_string(low) + lineEnd +
                            std::to_string(high) + lineEnd;
  const RunResult same = Run(ProgramRun{VENNICK_PATH, placement.files, again, placement.prepare, ""});
  tally.Add(same);
  if (asOutput) ++tally.asOutput;
  ExpectGeneralRules(placement, same, {"MAPE-CC2", "NEWE-CC3.txt"});
  EXPECT_EQ(0, same.exitStatus);
  const std::string outputName = map.layout == Layout::Cc3 ? "NEWE-CC3.txt" : "MAPE-CC2";
  ASSERT_EQ(outputName, CompletedOutput(CollapseProgress(same.console)));
  ExpectOutputLayout(same, outputName);
  bool anyCounts = false;
  for (const VennickLine& line : map.lines) {
    const size_t usable = map.layout == Layout::Cc2 ? 1 : 16;
    for (size_t i = 0; i < line.elevations.size() && i < usable; ++i) {
      anyCounts = anyCounts || line.elevations[i].counts;
    }
  }
  const std::optional<int16_t> zeroWidth =
      anyCounts && low == high ? std::optional<int16_t>(Wrap16(low)) : std::nullopt;
  EXPECT_BYTES(ExpectedSameRange(map, zeroWidth), same.files.at(outputName));
}

// ---------------------------------------------------------------------------

class RandomRuns : public testing::TestWithParam<int> {};

TEST_P(RandomRuns, Tarsel) {
  const Settings settings;
  Tally tally;
  for (int index = settings.only.value_or(0);
       index < (settings.only ? *settings.only + 1 : settings.runs); ++index) {
    TarselRun(settings, GetParam(), index, tally);
    if (HasFatalFailure()) break;
  }
  tally.Print("Tarsel", GetParam());
  EXPECT_GT(tally.runs, 0);
}

TEST_P(RandomRuns, Vennick) {
  const Settings settings;
  Tally tally;
  for (int index = settings.only.value_or(0);
       index < (settings.only ? *settings.only + 1 : settings.runs); ++index) {
    VennickRun(settings, GetParam(), index, tally);
    if (HasFatalFailure()) break;
  }
  tally.Print("Vennick", GetParam());
  EXPECT_GT(tally.runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomRuns, testing::Range(0, kShards));

}  // namespace
