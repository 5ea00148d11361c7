// What Vennick says about itself: its version line, in the introduction
// and for --version, its command line and its own parts of the usage text
// for --help.
#pragma once

#include <string_view>

#include "maptext/commandline.h"

inline constexpr std::string_view kVennickName = "Vennick";
inline constexpr std::string_view kVennickVersion = "Vennick 1.0";

// Its options, in the order of their index.
enum VennickOption : size_t { kVennickMin, kVennickMax, kVennickOutput, kVennickInto };
inline constexpr OptionSpec kVennickOptions[] = {
    {"--min", true}, {"--max", true}, {"--output", true}, {"--into", true},
};

inline constexpr std::string_view kVennickForms[] = {
    "--min N --max N [--output FILE | --into FOLDER] MAP...",
};

// Its --help text: what it does, its options and its exit statuses.
inline constexpr std::string_view kVennickDescription[] = {
    "Maps every elevation of a map text file linearly onto a new range.",
    "Started without arguments, it asks for the name of the map file (an",
    "empty name reads it from the console input), shows the existing",
    "elevation range, then asks for the new minimum and maximum.",
    "It reads the map file named and writes NEWE-CC3.txt (for a CC3 map) or",
    "MAPE-CC2 (for a CC2 map) into the current folder, replacing a file of",
    "that name.",
};
inline constexpr std::string_view kVennickOptionLines[] = {
    "  --min N, --max N  rescale each MAP onto N to N, without the dialogue:",
    "                    whole numbers from -32768 to 32767; one line for",
    "                    each MAP says where its result went",
    "  --output FILE     the result of the one MAP into FILE",
    "  --into FOLDER     each result into FOLDER, under its map's file name",
};
inline constexpr std::string_view kVennickExitStatus[] = {
    "Exit status: 0 the result is written, 1 the map was refused (a bad",
    "header or line ends), 2 to 254 a run-time failure (its code: 2 no such",
    "file), 64 a command line that cannot run (nothing was read or written),",
    "255 Ctrl-C; over many maps, that of the first map that was not done.",
};

inline constexpr ProgramHelp kVennickHelp = {kVennickName,        kVennickVersion,     kVennickOptions,
                                             kVennickForms,       kVennickDescription, kVennickOptionLines,
                                             kVennickExitStatus};
