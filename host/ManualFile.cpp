/*
 * Looks for the manual in a list of folders, loads it whole, and words the message for when it
 * cannot be shown.
 */
#include "ManualFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace manual {

std::optional<std::filesystem::path> find(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        // With an error code the test gives false for a missing or unreadable folder instead of
        // throwing, and the search moves on.
        std::error_code ec;
        const std::filesystem::path candidate = folder / kFileName;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

std::string unavailableText(const std::optional<std::filesystem::path>& file,
                            const std::filesystem::path& installed,
                            const std::vector<std::filesystem::path>& searched) {
    std::string text = "See the manual";
    if (file) return text + ": " + file->string();
    // Without a file the text reads, for example, "See the manual: /usr/share/corvane/manual.md
    // once Corvane is installed", then on a new line "(not found in /a, /b)".
    text += ": " + installed.string() + " once Corvane is installed";
    if (!searched.empty()) {
        text += "\n(not found in ";
        for (size_t i = 0; i < searched.size(); ++i)
            text += (i == 0 ? "" : ", ") + searched[i].string();
        text += ")";
    }
    return text;
}

} // namespace manual
