#pragma once

#include <cstdio>
#include <string>

// Values written into the bundle's Turtle files (the plug-in's description and
// its presets), in the forms a Turtle reader takes back exactly.
namespace turtle {

// A string literal on one line: quotes, backslashes and line breaks escaped.
inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A number as Turtle reads it back exactly: a decimal with a point (17
// significant digits give every double back).
inline std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    std::string s = text;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

} // namespace turtle
