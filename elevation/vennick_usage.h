// What Vennick says about itself: its version line, in the introduction
// and for --version, and its own parts of the usage text for --help.
#pragma once

#include <string_view>

inline constexpr std::string_view kVennickName = "Vennick";
inline constexpr std::string_view kVennickVersion = "Vennick 1.0";

// Its --help text: what it does, and its exit statuses.
inline constexpr std::string_view kVennickDescription[] = {
    "Maps every elevation of a map text file linearly onto a new range.",
    "Started without arguments, it asks for the name of the map file (an",
    "empty name reads it from the console input), shows the existing",
    "elevation range, then asks for the new minimum and maximum.",
    "It reads the map file named and writes NEWE-CC3.txt (for a CC3 map) or",
    "MAPE-CC2 (for a CC2 map) into the current folder, replacing a file of",
    "that name.",
};
inline constexpr std::string_view kVennickExitStatus[] = {
    "Exit status: 0 the result is written, 1 the map was refused (a bad",
    "header or line ends), 2 to 254 a run-time failure (its code), 255 Ctrl-C.",
};
