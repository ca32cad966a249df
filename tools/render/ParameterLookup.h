#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IPlugAPP.h"
#include "ParameterAssignment.h"

struct ResolvedSetting {
    int index = -1;
    double value = 0.0;
};

// Index of the parameter with this stored or display name ("Resonace" or
// "Resonance"), -1 when none has it. Letter case matters.
int parameterIndexByEitherName(const IPlugAPP& plugin, const std::string& name);

// Looks the name up exactly (stored or display name) and checks the value against the parameter's
// range. The error names the closest parameter names for a typo, or the range
// for a value outside it.
std::optional<ResolvedSetting>
resolveSetting(const IPlugAPP& plugin, const ParameterAssignment& assignment, std::string& error);

// Up to maxCount parameter names nearest to name by edit distance (letter case
// ignored), nearest first; names too far off to be a typo are left out.
std::vector<std::string> closestParameterNames(const IPlugAPP& plugin, std::string_view name,
                                               int maxCount);

// One line per parameter: index, quoted stored name, the display name where it
// differs ("(shown as "Resonance")"), range or kind with its label, default.
std::string parameterListing(const IPlugAPP& plugin);

// Edit distance (insertions, deletions, substitutions), letter case ignored.
int editDistance(std::string_view a, std::string_view b);
