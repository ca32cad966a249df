#pragma once

#include <array>
#include <string>

// How a musician names a pattern: its key and its bank's octave switch,
// "C 2" for pattern 0, "B 3" for pattern 23.
namespace pattern_names {

inline constexpr std::array<const char*, 12> kKeys = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};

inline std::string name(int pattern) {
    const int p = ((pattern % 24) + 24) % 24;
    return std::string(kKeys[static_cast<size_t>(p % 12)]) + " " + std::to_string(2 + p / 12);
}

} // namespace pattern_names
