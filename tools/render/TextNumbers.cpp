/*
 * Reads numbers with std::from_chars, which ignores the locale, and accepts a text only when all
 * of it was used. Blanks are not skipped, so callers that allow them use trimBlanks first.
 */
#include "TextNumbers.h"

#include <charconv>
#include <cmath>

std::optional<int64_t> parseWholeNumber(std::string_view text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // "44100Hz" stops at the 'H' and fails on ptr; a number too large for int64_t fails on ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(std::string_view text) {
    // std::from_chars takes a leading '-' but no '+', so one '+' is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    // std::from_chars also reads "inf" and "nan", hence the isfinite test.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    // A text of blanks alone has no first character to start from; substr would throw on npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}
