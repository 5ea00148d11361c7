// The entry points of the page: its script hands the user's files over,
// runs the programs' own main on a command line, reads back what they
// wrote and said, and asks the routines of the table and of the scan what
// the page shows. Each run is a fresh instance of the module, as each run
// of a program is a fresh process; the page makes one for every run.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "converter/conversion.h"
#include "converter/table.h"
#include "elevation/scan.h"
#include "maptext/elementline.h"
#include "maptext/maplines.h"
#include "web/memory_files.h"

// The programs' own main, built under these names for the page.
int TarselMain(int argc, char** argv);
int VennickMain(int argc, char** argv);

namespace {

// Text that the page reads back: kept until the next call that gives one.
std::string answer;

const char* Answer(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

// `text` as a JSON string, every byte kept: bytes outside ASCII are taken
// one for one as characters U+0080 to U+00FF, which the page turns back
// into bytes, so that nothing of a name or a line is lost or taken for
// markup.
std::string Json(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// One entry of a table as JSON, appended to the list in `json`.
void AddEntry(std::string& json, int16_t code, const ShortText& name, int16_t cc2, const ShortText& description) {
  json += (json.back() == '[' ? "" : ",") + std::string("{\"code\":") + std::to_string(code) +
          ",\"name\":" + Json(View(name)) + ",\"cc2\":" + std::to_string(cc2) +
          ",\"description\":" + Json(View(description)) + "}";
}

// Runs `main` as a program runs: to its end, which comes back as RunOver.
int RunToItsEnd(int (*main)(int, char**), int argc, char** argv) {
  try {
    main(argc, argv);
  } catch (const memfiles::RunOver& over) {
    return over.status;
  }
  return 0;
}

// Opens the console files as a program does at its start, for the calls
// that use the routines of a program outside its main.
void StartAsAProgram(std::string_view name) {
  static bool started = false;
  if (!started) OpenConsoleFiles(name);
  started = true;
}

EM_JS(void, ReportReading, (double read, double size), {
  if (typeof postMessage === "function") postMessage({progress: read, size: size});
});

void OnReading(int64_t read, int64_t size) {
  // Only a map worth a progress bar reports, every megabyte or so.
  static int64_t shown = 0;
  if (size < (int64_t{1} << 20) || (read < size && read - shown < (int64_t{1} << 20))) return;
  shown = read;
  ReportReading(static_cast<double>(read), static_cast<double>(size));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_put_file(const char* name, const char* bytes, int size) {
  memfiles::PutFile(name, std::string_view(bytes, static_cast<size_t>(size)));
}

EMSCRIPTEN_KEEPALIVE void web_make_folder(const char* name) { memfiles::MakeFolder(name); }

// Runs Tarsel (program 0) or Vennick (1) on `argc` arguments, the first
// of them the program's name; gives its exit status.
EMSCRIPTEN_KEEPALIVE int web_run(int program, int argc, char** argv) {
  memfiles::WatchReading(OnReading);
  return RunToItsEnd(program == 0 ? TarselMain : VennickMain, argc, argv);
}

EMSCRIPTEN_KEEPALIVE const char* web_console() { return memfiles::ConsoleOutput().data(); }
EMSCRIPTEN_KEEPALIVE int web_console_size() { return static_cast<int>(memfiles::ConsoleOutput().size()); }
EMSCRIPTEN_KEEPALIVE const char* web_errors() { return memfiles::ErrorStream().data(); }
EMSCRIPTEN_KEEPALIVE int web_errors_size() { return static_cast<int>(memfiles::ErrorStream().size()); }

// The bytes of the file `name`, and their count (-1 when there is none).
EMSCRIPTEN_KEEPALIVE const char* web_file(const char* name) {
  const std::string* file = memfiles::FileNamed(name);
  return file == nullptr ? nullptr : file->data();
}
EMSCRIPTEN_KEEPALIVE int web_file_size(const char* name) {
  const std::string* file = memfiles::FileNamed(name);
  return file == nullptr ? -1 : static_cast<int>(file->size());
}

// The layout of the map `name`, its existing elevation range as Vennick
// finds it, and how often each counting elevation stands in it, as JSON:
// {"refused":true} when Vennick refuses the map, its words on the error
// stream.
EMSCRIPTEN_KEEPALIVE const char* web_scan(const char* name) {
  StartAsAProgram("Vennick");
  static TextFile mapFile;
  try {
    const ScanResult scan = ScanMap(mapFile, NameOfArgument(name));
    std::map<int16_t, int64_t> counts;
    RewindText(mapFile);
    ShortText copy;
    MarkedLine line;
    while (!AtEndOfText(mapFile)) {
      Elevations elevations;
      ReadMarkedMapLine(mapFile, scan.format, copy, line);
      TakeElevations(line, scan.format, elevations);
      for (int k = 0; k < elevations.count; ++k) {
        if ((elevations.counting >> k & 1u) != 0) ++counts[elevations.values[k]];
      }
    }
    CloseText(mapFile);
    const char* layout = scan.format == MapFormat::Cc3 ? "CC3" : scan.format == MapFormat::Cc2 ? "CC2" : "old-editor CC2";
    std::string json = "{\"layout\":" + Json(layout) + ",\"found\":" + (scan.elevationFound ? "true" : "false") +
                       ",\"min\":" + std::to_string(scan.existingRange.min) +
                       ",\"max\":" + std::to_string(scan.existingRange.max) + ",\"counts\":[";
    for (const auto& [value, count] : counts) {
      json += (json.back() == '[' ? "[" : ",[") + std::to_string(value) + "," + std::to_string(count) + "]";
    }
    return Answer(json + "]}");
  } catch (const RunEnded&) {
    return Answer("{\"refused\":true}");
  }
}

// The entries of the table `name` as the loader keeps them, as JSON:
// {"refused":true} when Tarsel refuses it, its words on the error stream.
EMSCRIPTEN_KEEPALIVE const char* web_table(const char* name) {
  StartAsAProgram("Tarsel");
  try {
    LoadTranslationTable(NameOfArgument(name));
    std::string json = "{\"entries\":[";
    ForEachTableEntry([&json](int16_t code, const ShortText& entryName, int16_t cc2, const ShortText& description) {
      AddEntry(json, code, entryName, cc2, description);
    });
    return Answer(json + "]}");
  } catch (const RunEnded&) {
    return Answer("{\"refused\":true}");
  }
}

// How often each code stands in the element lines of the `count` maps
// `names`, as a draft counts them, as JSON: {"status":N,"counts":[[code,
// times],...]}; a map that cannot be read is explained on the error stream
// and left out.
EMSCRIPTEN_KEEPALIVE const char* web_code_counts(int count, char** names) {
  StartAsAProgram("Tarsel");
  HideDialogueForCommandLine();
  std::vector<MapJob> jobs;
  for (int i = 0; i < count; ++i) jobs.push_back({names[i], NameOfArgument(names[i]), {}});
  static CodeCounts counts;
  std::vector<bool> done;
  int status = 0;
  try {
    status = CountCodesOfMaps(jobs, counts, done);
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  std::string json = "{\"status\":" + std::to_string(status) + ",\"counts\":[";
  for (int bits = 0; bits < (1 << 16); ++bits) {
    if (counts.counts[bits] == 0) continue;
    const int code = static_cast<int16_t>(static_cast<uint16_t>(bits));
    json += (json.back() == '[' ? "[" : ",[") + std::to_string(code) + "," + std::to_string(counts.counts[bits]) + "]";
  }
  return Answer(json + "]}");
}

// The translations that changed a code when the map `map` is converted
// through the table `table`, in table order, as JSON: {"translations":
// [{"code":..,"name":..,"cc2":..,"description":..},...]}, or
// {"refused":true} when Tarsel refuses the table or the map.
EMSCRIPTEN_KEEPALIVE const char* web_statistics(const char* table, const char* map) {
  StartAsAProgram("Tarsel");
  HideDialogueForCommandLine();
  try {
    LoadTranslationTable(NameOfArgument(table));
    const std::unique_ptr<Conversion> conversion = ConvertMap(NameOfArgument(map), Text("statistics.part"), false);
    std::string json = "{\"translations\":[";
    ForEachTranslationThatChanged(
        CodesTranslatedBy(*conversion),
        [&json](int16_t code, const ShortText& name, int16_t cc2, const ShortText& description) {
          AddEntry(json, code, name, cc2, description);
        });
    return Answer(json + "]}");
  } catch (const RunEnded&) {
    return Answer("{\"refused\":true}");
  }
}

// What the cell `text` of `column` (0 the CC2 code, 1 the name, 2 the
// description) would do in a table, as JSON: {"refused":..,"words":..}.
EMSCRIPTEN_KEEPALIVE const char* web_judge_cell(int column, const char* text) {
  const CellVerdict verdict = JudgeTableCell(static_cast<TableColumn>(column), text);
  return Answer(std::string("{\"refused\":") + (verdict.refused ? "true" : "false") +
                ",\"words\":" + Json(verdict.words) + "}");
}

// Writes the table file `name` from the title and the `count` entries
// whose name, CC2 code and description follow each other in `cells`.
EMSCRIPTEN_KEEPALIVE void web_write_table(const char* name, const char* title, int count, char** cells) {
  std::vector<TableEntryText> entries;
  for (int i = 0; i < count; ++i) entries.push_back({cells[3 * i], cells[3 * i + 1], cells[3 * i + 2]});
  memfiles::PutFile(name, TableFileText(title, entries));
}

}  // extern "C"
