#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The standalone program's command line: `corvane [--help | --version] [SONG]`.
// Parsed before any window opens, so that --help and --version print and
// leave without needing a display. Pure functions.
namespace command_line {

struct Parsed {
    bool help = false;
    bool version = false;
    std::optional<std::filesystem::path> song; // a .corvane file to open
    std::optional<std::string> error;          // what was wrong, for stderr
};

Parsed parse(const std::vector<std::string>& args);

std::string usage();
// "corvane 0.1.0"
std::string versionLine();

} // namespace command_line
