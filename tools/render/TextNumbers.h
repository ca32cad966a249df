#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Strict number parsing for the renderer's text inputs: the whole text must be
// the number, with no blanks, signs only where a negative value makes sense.
std::optional<int64_t> parseWholeNumber(std::string_view text);
// A finite decimal number ("800", "-17.5", "1e3"); NaN and infinities are refused.
std::optional<double> parseDecimal(std::string_view text);
// Text without leading and trailing blanks (spaces, tabs, carriage returns).
std::string_view trimBlanks(std::string_view text);
