// What Tarsel says about itself: its version line, in the introduction and
// for --version, and its own parts of the usage text for --help.
#pragma once

#include <string_view>

inline constexpr std::string_view kTarselName = "Tarsel";
inline constexpr std::string_view kTarselVersion = "Tarsel 1.0";

// Its --help text: what it does, and its exit statuses.
inline constexpr std::string_view kTarselDescription[] = {
    "Converts a map text file of the CC3 layout (also CC4, CC5) into the CC2",
    "layout through a translation table. Started without arguments, it asks",
    "for the name of the translation table, then for the name of the map file",
    "(an empty name reads it from the console input), and at the end whether",
    "to list the translations that changed a code.",
    "It reads the two files named and writes MAP-CC2 into the current folder,",
    "replacing a file of that name.",
};
inline constexpr std::string_view kTarselExitStatus[] = {
    "Exit status: 0 the result is written, 1 the input was refused (a bad",
    "header or table), 2 to 254 a run-time failure (its code), 255 Ctrl-C.",
};
