#pragma once

#include <string>
#include <string_view>
#include <vector>

class IPlugAPP;

// What a plug-in format publishes about the parameters: which ones a host
// may automate, and the identifiers formats derive from their names.

// Indices of the parameters a host may automate, ascending.
std::vector<int> automatableParameters(const IPlugAPP& plugin);

// A symbol for a parameter name: lower case, each run of characters other
// than ASCII letters and digits replaced by one '_' ("Cut off" -> "cut_off").
// A leading digit gets a '_' before it, so the result is always a valid
// identifier.
std::string parameterSymbol(std::string_view name);
