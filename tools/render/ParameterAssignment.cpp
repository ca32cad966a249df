/*
 * Turns one NAME=VALUE text into a name and a number, or into a message for the user. A missing
 * '=', an empty name and a bad number are checked in that order, and the first failure decides the
 * message.
 */
#include "ParameterAssignment.h"

#include "TextNumbers.h"

std::optional<ParameterAssignment> parseParameterAssignment(std::string_view text,
                                                            std::string& error) {
    // Only the first '=' separates: "A=B=1" gives the name "A" and the value text "B=1", which
    // parseDecimal then refuses.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        error = "expected NAME=VALUE, got \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    const std::string_view name = trimBlanks(text.substr(0, equals));
    const std::string_view valueText = trimBlanks(text.substr(equals + 1));
    if (name.empty()) {
        error = "no parameter name before '=' in \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    const auto value = parseDecimal(valueText);
    if (!value) {
        error = "value \"" + std::string(valueText) + "\" for \"" + std::string(name) +
                "\" is not a finite number";
        return std::nullopt;
    }
    return ParameterAssignment{std::string(name), *value};
}
