// What Vennick says about itself: its version line, in the introduction
// and for --version, and the first part of its usage text for --help.
#pragma once

#include <string_view>

inline constexpr std::string_view kVennickName = "Vennick";
inline constexpr std::string_view kVennickVersion = "Vennick 1.0";

inline constexpr std::string_view kVennickUsage[] = {
    "usage: Vennick [--help | --version]",
    "Maps every elevation of a map text file linearly onto a new range.",
    "Started without arguments, it asks for the name of the map file (an",
    "empty name reads it from the console input), shows the existing",
    "elevation range, then asks for the new minimum and maximum.",
    "It reads the map file named and writes NEWE-CC3.txt (for a CC3 map) or",
    "MAPE-CC2 (for a CC2 map) into the current folder, replacing a file of",
    "that name.",
};
