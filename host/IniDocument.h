#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Read-only view of INI text with the lookup rules of the classic profile
// functions: section and key names match without regard to case and to
// surrounding blanks, the first occurrence wins, values lose surrounding
// blanks and one pair of matching quotes, lines starting with ';' are comments.
// Anything that is not a section header or a key=value line is skipped, so
// damaged text yields fewer keys, never an error.
class IniDocument {
public:
    static IniDocument parse(std::string_view text);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};
