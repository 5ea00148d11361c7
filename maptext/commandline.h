// The command line beside the dialogue. Without options a program runs its
// dialogue as ever; a lone --help or --version (or "/?" on Windows)
// answers and ends; options name the files and values that the dialogue
// asks for, for one map or many, and the program runs the same routines
// on each map, without the dialogue on standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maptext/console.h"

// An option of a program's command line: its name ("--table") and whether
// a value follows it.
struct OptionSpec {
  std::string_view name;
  bool takesValue;
};

// What a program says about itself on its command line: its name, its
// version line, its options and the lines of its --help text.
struct ProgramHelp {
  std::string_view name;                          // "Tarsel"
  std::string_view version;                       // "Tarsel 1.0"
  std::span<const OptionSpec> options;            // the command line's, --output and --into among them
  std::span<const std::string_view> forms;        // the usage forms after the name, one a line
  std::span<const std::string_view> description;  // one console line each
  std::span<const std::string_view> optionLines;  // what each option means
  std::span<const std::string_view> exitStatus;
};

// The options and names that a command line holds, once it is read.
struct CommandLine {
  std::vector<std::optional<std::string>> values;  // by option, as ProgramHelp lists them; "" for a flag given
  std::vector<std::string> maps;                  // the names that are no options, in order

  bool Has(size_t option) const { return values[option].has_value(); }
  std::string_view Value(size_t option) const { return *values[option]; }
};

// What the arguments of a command line ask for, told without ending the
// program: the dialogue (with `line.maps` the names given alone, which it
// does not use), the help, the version, a run of the command line in
// `line`, or a refusal for `why`, whose facts point into the arguments.
struct ArgumentsRead {
  enum class Ask : uint8_t { Dialogue, Help, Version, Run, Refusal };
  Ask ask = Ask::Dialogue;
  CommandLine line;
  Explanation why;
};

// Reads `arguments` (after the program's name) by the rules of ReadCommandLine,
// for a program of `options`; `slashAsksForHelp` where "/?" is --help.
ArgumentsRead ReadArguments(std::span<const std::string> arguments, std::span<const OptionSpec> options,
                            bool slashAsksForHelp);

// Reads the command line of `program`. A lone --help or --version (and on
// Windows "/?") is answered and ends the program; a command line that
// cannot be read (an unknown option, one without its value, a value given
// to an option that takes none, an option twice) is refused with the usage
// on the error stream and status 64. Without an option it gives nothing:
// the dialogue is to run, and names given alone are not used, which a note
// on the error stream says. On Windows the names come from the command
// line in wide characters, as UTF-8.
std::optional<CommandLine> ReadCommandLine(int argc, char** argv, const ProgramHelp& program);

// Refuses the command line for `why`, with the usage on the error stream,
// and ends the program with status 64 before any work.
[[noreturn]] void RefuseUsage(const ProgramHelp& program, const Explanation& why);

// The index of the option named `name` of `program`.
size_t OptionIndex(const ProgramHelp& program, std::string_view name);

// A name from the command line as a file name: the shell has taken away
// any quotes, so it is not tried without them.
FileName NameOfArgument(std::string_view argument);

// Refuses with the usage and status 64 a command line that names no map,
// or a map by an empty name.
void RefuseWithoutMaps(const CommandLine& line, const ProgramHelp& program);

// One map of a run of the command line, and where its result goes: the
// name `output`, or the dialogue's fixed name when it is empty.
struct MapJob {
  std::string_view name;  // as given
  FileName map;
  ShortText output;
};

// The maps of `line` with where each result goes: one map into --output
// FILE or the fixed name, many into --into FOLDER under each map's file
// name. Refused with the usage and status 64: no map, an empty name, both
// --output and --into, --output with more than one map, more than one map
// without --into. Refused with status 64 before any work: a folder of
// --into that does not exist, two maps of the same file name, a result
// name longer than 255 characters, and a result that would replace one of
// the maps or of `otherInputs`; `fixedOutputs` are the names a result
// without --output or --into may get.
std::vector<MapJob> JobsOf(const CommandLine& line, const ProgramHelp& program,
                           std::span<const std::string_view> fixedOutputs,
                           std::span<const std::string_view> otherInputs);

// One of the run's own files among the names of maps: its table, or the
// file that its draft goes to, told by the file it is, with what it is
// ("the translation table").
struct RunFile {
  FileIdentity identity;
  std::string_view what;
};

// The identity of the file that the name `name` opens for reading, if it
// names one.
std::optional<FileIdentity> IdentityOfName(std::string_view name);

// Leaves out of the maps of `line` each name that is one of `own`, with a
// line on the error stream for each; the status of the run stays as it
// is. A shell's "*.txt" takes in the run's table and its draft alike.
void LeaveOutRunFiles(CommandLine& line, std::span<const RunFile> own);

// Refuses before any work a --output of `program` whose folder is not
// there, so that a folder gone during the run is one that was there at
// its start.
void RefuseMissingOutputFolder(const CommandLine& line, const ProgramHelp& program);

// Hides the dialogue for a run of the command line: standard output then
// holds only what the run reports, and the line counter of a pass shows
// on the error stream when that is a terminal.
void HideDialogueForCommandLine();

// The opening of a map's report line, "MAP -> RESULT: ", with both names
// shown as the words show names.
std::string ReportOpening(const MapJob& job, std::string_view output);

// Writes `text` and the system's line end on standard output, at once.
void ReportLine(std::string_view text);

// Runs `runMap` for each of `jobs`, each map ending alone, as RunEachMap
// does, and gives the status of the first map that was not done (0 when
// every map was); `done` tells which were.
int RunEachMapAlone(std::span<const MapJob> jobs, const std::function<void(const MapJob&)>& runMap,
                    std::vector<bool>& done);

// Runs `runMap` for each of `jobs`, each map ending alone: a map that is
// refused or fails is explained as in the dialogue, its result stays as it
// was, and the run goes on with the next. Ends the program with status 0
// when every map was done, otherwise with the status of the first map that
// was not. An interrupt ends the whole run.
[[noreturn]] void RunEachMap(std::span<const MapJob> jobs,
                             const std::function<void(const MapJob&)>& runMap);
