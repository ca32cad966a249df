#pragma once

#include <optional>
#include <string>
#include <string_view>

// A "NAME=VALUE" setting as the user wrote it, before the name is looked up.
struct ParameterAssignment {
    std::string name;
    double value = 0.0;
};

// Splits at the first '=' and trims blanks around both sides; the value must be
// a finite decimal number. On failure returns nothing and explains in error.
std::optional<ParameterAssignment> parseParameterAssignment(std::string_view text,
                                                            std::string& error);
