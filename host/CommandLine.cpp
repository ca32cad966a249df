/*
 * Turns the argument list into a Parsed value and builds the help and version texts. parse()
 * prints nothing and touches no file: the caller acts on the flags, song path or error it finds in
 * the result.
 */
#include "CommandLine.h"

namespace command_line {

Parsed parse(const std::vector<std::string>& args) {
    Parsed parsed;
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            // Parsing goes on after a flag, so "--help -x" returns with help true and error set as
            // well.
            parsed.help = true;
        } else if (a == "--version") {
            parsed.version = true;
        } else if (a.rfind("-psn_", 0) == 0) {
            continue; // not on this system; harmless
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            parsed.error = "unknown option \"" + a + "\" (see --help)";
            return parsed;
        } else if (parsed.song) {
            parsed.error = "one song file at a time (\"" + parsed.song->string() + "\" and \"" + a +
                           "\" given)";
            return parsed;
        } else {
            // A lone "-" and an empty argument end up here too and are taken as paths as they
            // stand. Whether the file exists is not checked.
            parsed.song = std::filesystem::path(a);
        }
    }
    return parsed;
}

std::string usage() {
    return "Usage: corvane [SONG.corvane]\n"
           "Opens the Corvane window: a monophonic bass synthesizer with a 16-step pattern\n"
           "sequencer. With SONG it opens that song file instead of the last session.\n"
           "\n"
           "  -h, --help     show this text\n"
           "  --version      show the version\n"
           "\n"
           "Settings and the last session are kept in $XDG_DATA_HOME/Corvane (by default\n"
           "~/.local/share/Corvane). To render without a window or sound card, use\n"
           "corvane-render. The manual: Help > Read Manual, or corvane(1).\n";
}

std::string versionLine() {
    return std::string("corvane ") + CORVANE_VERSION;
}

} // namespace command_line
