// The only arguments the programs take: --help and --version, each alone.
// Every other way of starting a program leads into its dialogue.
#pragma once

#include <span>
#include <string_view>

enum class CommandLineRequest { None, Help, Version };

// What the arguments ask for: Help or Version when the only argument is
// "--help" or "--version"; None for no argument, any other argument and
// more than one.
CommandLineRequest RequestOf(int argc, const char* const* argv);

// A program's own parts of its --help text.
struct ProgramHelp {
  std::string_view name;                          // "Tarsel"
  std::span<const std::string_view> description;  // one console line each
  std::span<const std::string_view> exitStatus;
};

// When the arguments ask for it, writes the --help text of `program` as
// the system's users call programs and ask them for help (on Windows
// "Tarsel.exe", "/?" and the README.txt beside it), or
// the one line `version`, and ends the program with status 0, touching no
// file. Otherwise comes back at once, having done nothing. The console
// files are open.
void AnswerCommandLine(int argc, const char* const* argv, const ProgramHelp& program,
                       std::string_view version);
