// The command line: reading it, answering --help and --version, refusing
// what cannot run, where each map's result goes, and a run over many maps.
#include "maptext/commandline.h"

#include <map>

#include "maptext/outputs.h"
#include "maptext/platform.h"

namespace {

// The parts of both programs' usage text that depend on the system.
constexpr std::string_view kPosixOptions[] = {
    "  -h, --help  show this text and end",
    "  --version   show the version and end",
};
constexpr std::string_view kWindowsOptions[] = {
    "  /?, -h, --help  show this text and end",
    "  --version       show the version and end",
};
constexpr std::string_view kPosixReadme[] = {
    "More in the README: /usr/share/doc/maptext-tools/README.md (Debian",
    "package), or README.txt beside the program (Windows zip).",
};
constexpr std::string_view kWindowsReadme[] = {
    "More in README.txt, beside the program.",
};

constexpr std::string_view kUsage = "usage: ";
constexpr std::string_view kUsageIndent = "       ";

bool OnWindows() { return platform::Conventions().windows; }

// The program's name as its users call it: "Tarsel.exe" on Windows.
std::string CalledName(const ProgramHelp& program) {
  return std::string(program.name) + (OnWindows() ? ".exe" : "");
}

// The usage lines: the answers to --help and --version, then each form.
std::vector<std::string> UsageLines(const ProgramHelp& program) {
  const std::string called = CalledName(program);
  std::vector<std::string> lines = {
      std::string(kUsage) + called + (OnWindows() ? " [/? | --help | --version]" : " [--help | --version]")};
  for (const std::string_view form : program.forms) {
    lines.push_back(std::string(kUsageIndent) + called + " " + std::string(form));
  }
  return lines;
}

void WriteLines(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) WriteConsoleLine(line);
}

void WriteHelp(const ProgramHelp& program) {
  for (const std::string& line : UsageLines(program)) WriteConsoleLine(line);
  WriteLines(program.description);
  WriteLines(OnWindows() ? std::span<const std::string_view>(kWindowsOptions) : kPosixOptions);
  WriteLines(program.optionLines);
  WriteLines(program.exitStatus);
  WriteConsoleLine("Any run that ends without its result says why on standard error.");
  WriteLines(OnWindows() ? std::span<const std::string_view>(kWindowsReadme) : kPosixReadme);
}

// Where the folders of `name` end: its last separator of folders, or npos.
size_t FoldersEnd(std::string_view name) { return name.find_last_of(OnWindows() ? "/\\:" : "/"); }

// The part of `name` after its last folder: the map's file name.
std::string_view FileNameOf(std::string_view name) {
  const size_t folder = FoldersEnd(name);
  return folder == std::string_view::npos ? name : name.substr(folder + 1);
}

[[noreturn]] void RefuseBeforeAnyWork(const Explanation& why) {
  RefuseCommandLine(why, {});
}

}  // namespace

std::optional<FileIdentity> IdentityOfName(std::string_view name) {
  const std::string terminated(name);
  platform::Handle handle = -1;
  FileIdentity identity;
  if (platform::OpenForReading(terminated.c_str(), handle, identity) != 0) return std::nullopt;
  platform::Close(handle);
  return identity;
}

size_t OptionIndex(const ProgramHelp& program, std::string_view name) {
  for (size_t i = 0; i < program.options.size(); ++i) {
    if (program.options[i].name == name) return i;
  }
  return program.options.size();
}

void RefuseUsage(const ProgramHelp& program, const Explanation& why) {
  const std::vector<std::string> usage = UsageLines(program);
  std::vector<std::string_view> lines(usage.begin(), usage.end());
  RefuseCommandLine(why, lines);
}

ArgumentsRead ReadArguments(std::span<const std::string> arguments, std::span<const OptionSpec> options,
                            bool slashAsksForHelp) {
  using Ask = ArgumentsRead::Ask;
  const auto isHelp = [slashAsksForHelp](std::string_view argument) {
    return argument == "--help" || argument == "-h" || (slashAsksForHelp && argument == "/?");
  };
  ArgumentsRead read;
  if (arguments.size() == 1 && isHelp(arguments[0])) return {Ask::Help, {}, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {Ask::Version, {}, {}};
  const auto refuse = [&read](Explanation why) {
    read.ask = Ask::Refusal;
    read.why = why;
    return read;
  };
  read.line.values.resize(options.size());
  bool optionsEnded = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // "--" ends the options; after it, and for a lone "-", every argument
    // is a name. Any other argument that begins with "-" is an option, so
    // that a mistyped one is refused rather than read as a map.
    const bool option = !optionsEnded && ((argument.size() > 1 && argument.starts_with("-") &&
                                           argument != "--") ||
                                          isHelp(argument));
    if (!option) {
      if (argument == "--" && !optionsEnded) {
        optionsEnded = true;
      } else {
        read.line.maps.push_back(argument);
      }
      continue;
    }
    read.ask = Ask::Run;
    // "--name=value" gives the value in the same argument.
    const size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    if (isHelp(name) || name == "--version") {
      if (hasValue) return refuse({Cause::FlagWithValue, name});
      return refuse({.cause = Cause::OptionsTogether, .subject = name, .detail = "other arguments"});
    }
    size_t index = 0;
    while (index < options.size() && options[index].name != name) ++index;
    if (index == options.size()) return refuse({Cause::UnknownOption, name});
    if (read.line.values[index]) return refuse({Cause::OptionTwice, name});
    if (!options[index].takesValue) {
      if (hasValue) return refuse({Cause::FlagWithValue, name});
      read.line.values[index] = "";
    } else if (hasValue) {
      read.line.values[index] = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size()) {
      read.line.values[index] = arguments[++at];
    } else {
      return refuse({Cause::OptionWithoutValue, name});
    }
    // An empty value (an unset variable in a script) names nothing.
    if (options[index].takesValue && read.line.values[index]->empty()) {
      return refuse({Cause::EmptyValue, name});
    }
  }
  return read;
}

std::optional<CommandLine> ReadCommandLine(int argc, char** argv, const ProgramHelp& program) {
  static const std::vector<std::string> arguments = platform::Arguments(argc, argv);
  ArgumentsRead read = ReadArguments(arguments, program.options, platform::SlashQuestionAsksForHelp());
  switch (read.ask) {
    case ArgumentsRead::Ask::Help:
      WriteHelp(program);
      EndCommandLineAnswer();
    case ArgumentsRead::Ask::Version:
      WriteConsoleLine(program.version);
      EndCommandLineAnswer();
    case ArgumentsRead::Ask::Refusal: RefuseUsage(program, read.why);
    case ArgumentsRead::Ask::Run: {
      // Only the names of maps are patterns, never an option's value.
      std::vector<std::string> maps;
      for (const std::string& map : read.line.maps) {
        if (!platform::AddMapNames(map, maps)) RefuseBeforeAnyWork({Cause::NoFileMatches, map});
      }
      read.line.maps = std::move(maps);
      return std::move(read.line);
    }
    case ArgumentsRead::Ask::Dialogue: break;
  }
  if (!read.line.maps.empty()) {
    // A file dropped onto the program's icon comes as a name alone.
    const std::string form = CalledName(program) + " " + std::string(program.forms.front());
    Explanation why{Cause::NamesNotUsed, {}};
    why.detail = form;
    Warn(why);
  }
  return std::nullopt;
}

FileName NameOfArgument(std::string_view argument) {
  FileName name;
  name.text = Text(argument);
  name.tooLong = argument.size() > static_cast<size_t>(kMaxTextLength);
  name.typed = false;
  return name;
}

void RefuseWithoutMaps(const CommandLine& line, const ProgramHelp& program) {
  if (line.maps.empty()) RefuseUsage(program, {Cause::NoMapGiven, {}});
  for (const std::string& map : line.maps) {
    if (map.empty()) RefuseUsage(program, {Cause::EmptyMapName, {}});
  }
}

namespace {

// Refuses with the usage what `line` asks of the maps and their results
// that cannot go together.
void RefuseUnfitForms(const CommandLine& line, const ProgramHelp& program) {
  const size_t output = OptionIndex(program, "--output");
  const size_t into = OptionIndex(program, "--into");
  RefuseWithoutMaps(line, program);
  if (line.Has(output) && line.Has(into)) {
    RefuseUsage(program, {.cause = Cause::OptionsTogether, .subject = "--output", .detail = "--into"});
  }
  Explanation many{line.Has(output) ? Cause::OutputWithManyMaps : Cause::ManyMapsWithoutInto, {}};
  many.count = static_cast<int>(line.maps.size());
  if (line.maps.size() > 1 && !line.Has(into)) RefuseUsage(program, many);
  if (line.Has(into) && !platform::IsFolder(std::string(line.Value(into)).c_str())) {
    RefuseBeforeAnyWork({Cause::IntoMissingFolder, line.Value(into)});
  }
  RefuseMissingOutputFolder(line, program);
}

// The name of the result of `map` as `line` gives it: --output FILE, or
// the map's file name in --into FOLDER; empty for a fixed name.
std::string ResultNameOf(const CommandLine& line, const ProgramHelp& program, std::string_view map) {
  const size_t output = OptionIndex(program, "--output");
  const size_t into = OptionIndex(program, "--into");
  std::string result;
  if (line.Has(output)) result = line.Value(output);
  if (line.Has(into)) {
    result = std::string(line.Value(into));
    // Not empty: an empty name is no folder.
    if (result.back() != '/' && result.back() != platform::FolderSeparator()) {
      result += platform::FolderSeparator();
    }
    result += FileNameOf(map);
  }
  if (result.size() > static_cast<size_t>(kMaxTextLength)) {
    RefuseBeforeAnyWork({Cause::ResultNameTooLong, map});
  }
  return result;
}

// A name that a result may get, and the file there that it would take the
// place of, told by the output's own walk; none where there is no file.
struct ResultFile {
  size_t job;
  std::string_view name;
  std::optional<FileIdentity> identity;
};

// The names that the results of `jobs` may get: its own, or any of
// `fixedOutputs` for a job without one; each walked once.
std::vector<ResultFile> ResultFilesOf(std::span<const MapJob> jobs, std::span<const std::string_view> fixedOutputs) {
  std::vector<ResultFile> results;
  for (size_t job = 0; job < jobs.size(); ++job) {
    const auto add = [&](std::string_view name) {
      results.push_back({job, name, IdentityOfOutput(std::string(name).c_str())});
    };
    if (jobs[job].output.length > 0) {
      add(View(jobs[job].output));
    } else {
      for (const std::string_view name : fixedOutputs) add(name);
    }
  }
  return results;
}

// Refuses two maps whose results would be one file: when the file system
// takes their names for one (on Windows in any letter case, without the
// dots and blanks that end a part), or, where both are there, when they
// are one file under two names.
void RefuseResultsThatMeet(std::span<const MapJob> jobs, std::span<const ResultFile> results) {
  if (jobs.size() < 2) return;
  std::map<std::string, size_t> names;
  for (size_t at = 0; at < results.size(); ++at) {
    const ResultFile& result = results[at];
    const auto [named, fresh] = names.emplace(platform::ComparableName(result.name), result.job);
    std::optional<size_t> earlier;
    if (!fresh) earlier = named->second;
    for (size_t before = 0; before < at && !earlier && result.identity; ++before) {
      if (results[before].identity && SameFile(*results[before].identity, *result.identity)) {
        earlier = results[before].job;
      }
    }
    if (!earlier) continue;
    Explanation why{Cause::SameMapNameTwice, FileNameOf(jobs[result.job].name)};
    why.detail = View(jobs[*earlier].output);
    RefuseBeforeAnyWork(why);
  }
}

// Refuses a result that would take the place of a file that the run
// reads: one of the maps or of `otherInputs`.
void RefuseResultsOverInputs(std::span<const ResultFile> results, std::span<const std::string> maps,
                             std::span<const std::string_view> otherInputs) {
  std::vector<std::pair<std::string_view, FileIdentity>> inputs;
  const auto keep = [&inputs](std::string_view input) {
    if (const auto identity = IdentityOfName(input)) inputs.emplace_back(input, *identity);
  };
  for (const std::string& map : maps) keep(map);
  for (const std::string_view input : otherInputs) keep(input);
  for (const ResultFile& result : results) {
    if (!result.identity) continue;
    for (const auto& [input, inputIdentity] : inputs) {
      if (!SameFile(*result.identity, inputIdentity)) continue;
      Explanation why{Cause::ResultIsAnInput, result.name};
      why.detail = input;
      RefuseBeforeAnyWork(why);
    }
  }
}

}  // namespace

void RefuseMissingOutputFolder(const CommandLine& line, const ProgramHelp& program) {
  const size_t output = OptionIndex(program, "--output");
  if (!line.Has(output)) return;
  const std::string_view name = line.Value(output);
  const size_t end = FoldersEnd(name);
  const std::string folder(end == std::string_view::npos ? "." : name.substr(0, end + 1));
  if (!platform::IsFolder(folder.c_str())) RefuseBeforeAnyWork({Cause::OutputFolderMissing, name});
}

void LeaveOutRunFiles(CommandLine& line, std::span<const RunFile> own) {
  std::vector<std::string> maps;
  for (std::string& map : line.maps) {
    const auto identity = IdentityOfName(map);
    const RunFile* found = nullptr;
    for (const RunFile& file : own) {
      if (identity && SameFile(*identity, file.identity)) found = &file;
    }
    if (found == nullptr) {
      maps.push_back(std::move(map));
      continue;
    }
    Explanation why{Cause::RunFileAmongMaps, map};
    why.detail = found->what;
    Warn(why);
  }
  line.maps = std::move(maps);
}

std::vector<MapJob> JobsOf(const CommandLine& line, const ProgramHelp& program,
                           std::span<const std::string_view> fixedOutputs,
                           std::span<const std::string_view> otherInputs) {
  RefuseUnfitForms(line, program);
  std::vector<MapJob> jobs;
  for (const std::string& map : line.maps) {
    jobs.push_back({map, NameOfArgument(map), Text(ResultNameOf(line, program, map))});
  }
  const std::vector<ResultFile> results = ResultFilesOf(jobs, fixedOutputs);
  RefuseResultsThatMeet(jobs, results);
  RefuseResultsOverInputs(results, line.maps, otherInputs);
  return jobs;
}

void HideDialogueForCommandLine() {
  HideDialogue();
  PlaceLineCounter(ErrorStreamIsInteractive() ? CounterPlace::ErrorStream : CounterPlace::Nowhere);
}

std::string ReportOpening(const MapJob& job, std::string_view output) {
  return ShownName(job.name) + " -> " + ShownName(output) + ": ";
}

void ReportLine(std::string_view text) {
  std::string line(text);
  line += platform::Conventions().lineEnd;
  ClearCounterLine();
  WriteReport(line);
}

int RunEachMapAlone(std::span<const MapJob> jobs, const std::function<void(const MapJob&)>& runMap,
                    std::vector<bool>& done) {
  int status = kExitNormal;
  int inPlace = 0;
  done.assign(jobs.size(), false);
  for (size_t at = 0; at < jobs.size(); ++at) {
    // No word of this map speaks of the outputs of the map before it.
    ForgetOutputsOfRun();
    try {
      runMap(jobs[at]);
      done[at] = true;
      ++inPlace;
    } catch (const RunEnded& ended) {
      if (ended.interrupted) throw;
      if (status == kExitNormal) status = ended.status;
      const int notBegun = static_cast<int>(jobs.size() - at - 1);
      if (ended.endsRun) EndRunCutShort(ended.status, inPlace, jobs.size() > 1 ? notBegun : -1);
    }
  }
  // Over many maps, the last word says which were not done.
  if (jobs.size() > 1 && inPlace < static_cast<int>(jobs.size())) {
    std::string notDone;
    for (size_t at = 0; at < jobs.size(); ++at) {
      if (!done[at]) notDone += (notDone.empty() ? "" : ", ") + ShownName(jobs[at].name);
    }
    Explanation why{Cause::MapsNotDone, {}};
    why.count = inPlace;
    why.maps = static_cast<int>(jobs.size());
    why.detail = notDone;
    Warn(why);
  }
  return status;
}

void RunEachMap(std::span<const MapJob> jobs, const std::function<void(const MapJob&)>& runMap) {
  std::vector<bool> done;
  const int status = RunEachMapAlone(jobs, runMap, done);
  ClearCounterLine();
  EndRun(status);
}
