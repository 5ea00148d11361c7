// What Tarsel says about itself: its version line, in the introduction and
// for --version, its command line and its own parts of the usage text for
// --help.
#pragma once

#include <string_view>

#include "maptext/commandline.h"

// Constant text and option data that the run hands over as one ProgramHelp, both to read the
// command line and to refuse a wrong one. Option names stand in the option array and again in the
// forms and option lines, so a renamed option must be changed in each place.
inline constexpr std::string_view kTarselName = "Tarsel";
inline constexpr std::string_view kTarselVersion = "Tarsel 1.0";

// Its options, in the order of their index.
enum TarselOption : size_t { kTarselTable, kTarselStatistics, kTarselOutput, kTarselInto, kTarselDraft };
// Rows follow the enum, since an enumerator serves as index: kTarselInto is 3, and row 3 is
// "--into". The flag is true where a value follows the option.
inline constexpr OptionSpec kTarselOptions[] = {
    {"--table", true}, {"--statistics", false}, {"--output", true}, {"--into", true}, {"--draft-table", false},
};

// The forms exclude each other: DraftTable refuses --table, --statistics and --into, while without
// --draft-table a missing --table is refused. Only --output belongs to both.
inline constexpr std::string_view kTarselForms[] = {
    "--table TABLE [--statistics] [--output FILE | --into FOLDER] MAP...",
    "--draft-table [--output FILE] MAP...",
};

// Its --help text: what it does, its options and its exit statuses.
inline constexpr std::string_view kTarselDescription[] = {
    "Converts a map text file of the CC3 layout (also CC4, CC5) into the CC2",
    "layout through a translation table. Started without arguments, it asks",
    "for the name of the translation table, then for the name of the map file",
    "(an empty name reads it from the console input), and at the end whether",
    "to list the translations that changed a code.",
    "It reads the two files named and writes MAP-CC2 into the current folder,",
    "replacing a file of that name.",
};
inline constexpr std::string_view kTarselOptionLines[] = {
    "  --table TABLE    convert each MAP through the translation table TABLE,",
    "                   without the dialogue; one line for each MAP says where",
    "                   its result went",
    "  --statistics     after each map's line, the translations that changed",
    "                   a code",
    "  --output FILE    the result of the one MAP into FILE, not MAP-CC2",
    "  --into FOLDER    each result into FOLDER, under its map's file name",
    "  --draft-table    write a translation table for the codes that the maps",
    "                   use, each translated to itself, on standard output",
    "                   or into the FILE of --output",
};
// A draft may be written and the status still not be 0, when some of its maps could not be read.
inline constexpr std::string_view kTarselExitStatus[] = {
    "Exit status: 0 the result is written, 1 the input was refused (a bad",
    "header or table), 2 to 254 a run-time failure (its code: 2 no such",
    "file), 64 a command line that cannot run (nothing was read or written),",
    "255 Ctrl-C; over many maps, that of the first map that was not done.",
};

// Filled by position: four of these arrays hold the same element type, so the compiler may not
// notice two swapped.
inline constexpr ProgramHelp kTarselHelp = {kTarselName,        kTarselVersion,     kTarselOptions,
                                            kTarselForms,       kTarselDescription, kTarselOptionLines,
                                            kTarselExitStatus};
