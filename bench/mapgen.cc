// Writes the synthetic inputs of the benchmark to standard output: a map
// text file of the CC2 or CC3 layout of about a given size, or the
// translation table that goes with it. The same arguments always give the
// same bytes. A CC3 map has LF line ends, or CR LF ones when asked for.
//
//   mapgen table
//   mapgen cc3 BYTES [SEED [lf|crlf]]
//   mapgen cc2 BYTES [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Codes 0 to kTableEntries - 1 have an entry; every code a map holds has
// one, so no run reports a wreck.
constexpr int kTableEntries = 300;

// The CC2 code that replaces a CC3 code: most codes keep their number, the
// rest fold onto a smaller set.
int Cc2CodeOf(int cc3Code) {
  if (cc3Code % 7 == 3) return cc3Code / 2;
  return cc3Code;
}

// A small, fixed generator, so that the maps do not depend on the
// standard library's choice of engine.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  }
  int Below(int limit) { return static_cast<int>(Next() % static_cast<uint32_t>(limit)); }
};

void WriteTable() {
  // CR LF line ends, as the table is read with the standard line input.
  std::printf("Benchmark translation table, CC3 to CC2, %d codes\r\n", kTableEntries);
  std::printf("name\tCC3\tCC2\tdescription\r\n&\r\n");
  for (int code = 0; code < kTableEntries; ++code) {
    std::printf("terrain %d\t%d\t%d\tkind %d\r\n", code, code, Cc2CodeOf(code), code % 40);
  }
  std::printf("#\r\n");
}

// One terrain code: mostly the few common kinds, sometimes any.
int TerrainCode(Random& random) {
  if (random.Below(4) != 0) return random.Below(24);
  return random.Below(kTableEntries);
}

// Terrain rises and falls slowly across a row, so the 16 elevations of an
// element lie close to the ones of its neighbour.
int NextHeight(Random& random, int height) {
  height += random.Below(7) - 3;
  if (height < 0) height = 0;
  if (height > 400) height = 400;
  return height;
}

void AppendNumber(std::string& line, int value) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  line.append(digits, static_cast<size_t>(length));
}

// The element key names the element's place: a column letter pair and a
// row number.
void AppendKey(std::string& line, long index) {
  const long columns = 26 * 26;
  line += static_cast<char>('A' + index % columns / 26);
  line += static_cast<char>('A' + index % 26);
  AppendNumber(line, static_cast<int>(index / columns));
}

void WriteMap(bool cc3, bool crLf, long bytes, uint64_t seed) {
  const char* end = !cc3 ? "\r" : crLf ? "\r\n" : "\n";
  Random random{seed * 2654435761u + 1};
  std::string text;
  auto line = [&](const std::string& content) {
    text += content;
    text += end;
  };
  line(std::string(cc3 ? "10" : "41") + "\tBenchmark map, seed " + std::to_string(seed));
  if (cc3) line("CC3 only: editor settings 1 0 0");
  line("Benchmark terrain");
  line("2048\t2048");
  if (cc3) {
    line("CC3 only: first extra line");
    line("CC3 only: second extra line");
  }
  line("4");
  line("free line: generated for timing the map tools");
  line("&\telements");
  long written = static_cast<long>(text.size());
  std::fwrite(text.data(), 1, text.size(), stdout);
  int height = 120;
  std::string element;
  for (long index = 0; written < bytes; ++index) {
    element.clear();
    AppendKey(element, index);
    for (int k = 0; k < 16; ++k) {
      element += '\t';
      AppendNumber(element, TerrainCode(random));
    }
    // CC2 keeps one elevation per element, CC3 sixteen.
    for (int k = 0; k < (cc3 ? 16 : 1); ++k) {
      height = NextHeight(random, height);
      element += '\t';
      AppendNumber(element, height);
    }
    element += end;
    std::fwrite(element.data(), 1, element.size(), stdout);
    written += static_cast<long>(element.size());
  }
  std::fputs("#", stdout);
  std::fputs(end, stdout);
}

[[noreturn]] void Usage() {
  std::fputs("usage: mapgen table | mapgen cc3 BYTES [SEED [lf|crlf]] | mapgen cc2 BYTES [SEED]\n",
             stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "table") == 0) {
    WriteTable();
    return 0;
  }
  if (argc < 3 || argc > 5) Usage();
  const bool cc3 = std::strcmp(argv[1], "cc3") == 0;
  if (!cc3 && std::strcmp(argv[1], "cc2") != 0) Usage();
  const long bytes = std::strtol(argv[2], nullptr, 10);
  const uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const bool crLf = argc == 5 && std::strcmp(argv[4], "crlf") == 0;
  if (argc == 5 && (!cc3 || (!crLf && std::strcmp(argv[4], "lf") != 0))) Usage();
  WriteMap(cc3, crLf, bytes, seed);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
