/*
 * Turns INI text into a map from a section and key pair to a value in one pass over the lines, and
 * answers lookups from that map. The name in the latest header is carried along and becomes half
 * of the map key for the lines below it. Storing and looking up both trim and lower-case the
 * names; the two must stay alike or stored keys are no longer found.
 */
#include "IniDocument.h"

#include <cctype>

namespace {

std::string_view trim(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because tolower is undefined for a negative char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Runs after trimming, so blanks inside the quotes survive; a lone quote stays as it is.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    std::string section;
    // Tells an empty header, "[]", from no header yet: keys above the first header are dropped.
    bool inSection = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A NUL ends the line, as it ends a C string.
        if (const auto nul = line.find('\0'); nul != std::string_view::npos)
            line = line.substr(0, nul);
        line = trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            section = lower(
                trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            inSection = true;
            continue;
        }
        const auto eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        const std::string key = lower(trim(line.substr(0, eq)));
        if (key.empty()) continue;
        // emplace leaves an existing entry alone, which makes the first occurrence win, even
        // across repeated sections.
        doc.values_.emplace(std::make_pair(section, key),
                            std::string(unquote(trim(line.substr(eq + 1)))));
    }
    return doc;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto it = values_.find({lower(trim(section)), lower(trim(key))});
    if (it == values_.end()) return std::nullopt;
    return it->second;
}
