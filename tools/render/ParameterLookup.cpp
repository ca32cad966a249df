/*
 * Matches parameter names typed by the user against the plug-in and words the answers.
 * resolveSetting asks parameterIndexByEitherName for an exact match and then checks the range;
 * only when no name matches does it call closestParameterNames, which ranks the parameters by
 * editDistance. The result is an index and a value for the caller to apply.
 */
#include "ParameterLookup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// %g keeps six significant digits: 44100 prints in full, 1234567 as "1.23457e+06". Even the
// longest such text fits in the 32 bytes.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string rangeText(const IParam& p) {
    if (p.kind() == IParam::Kind::Switch) return "0 .. 1 (switch: 1 = on, 0 = off)";
    std::string text = number(p.min()) + " .. " + number(p.max());
    if (!p.label().empty()) text += " " + p.label();
    return text;
}

} // namespace

// Works through the distance table with a single row. After round i, row[j] is the distance from
// the first i characters of a to the first j of b; "Resonace" to "Resonance" ends at 1, one
// insertion.
int editDistance(std::string_view a, std::string_view b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value for j - 1, which row[j - 1] has already lost by the
        // time row[j] is computed.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // std::tolower is undefined for negative values other than EOF, so a plain char above
            // 127 needs the cast.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The three choices are dropping a's character, inserting b's character, and
            // substituting, which costs nothing when the two match.
            const int next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

std::vector<std::string> closestParameterNames(const IPlugAPP& plugin, std::string_view name,
                                               int maxCount) {
    // A typo changes a few letters; beyond this many the name is something else.
    const int limit = std::max(3, static_cast<int>(name.size()) / 2);
    // Each parameter counts once, by whichever of its two names is nearer;
    // the display name is suggested, being the one people read.
    std::vector<std::pair<int, int>> candidates; // distance, index
    for (int i = 0; i < plugin.paramCount(); ++i) {
        const IParam& p = *plugin.param(i);
        const int d = std::min(editDistance(name, p.name()), editDistance(name, p.displayName()));
        // A distance equal to the limit still counts. For the eight letters of "Resonace" the
        // limit is 4; for names of seven letters or fewer it is 3.
        if (d <= limit) candidates.emplace_back(d, i);
    }
    // A stable sort keeps parameter order among equal distances.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (const auto& [d, i] : candidates) {
        if (static_cast<int>(names.size()) >= maxCount) break;
        names.push_back(plugin.param(i)->displayName());
    }
    return names;
}

int parameterIndexByEitherName(const IPlugAPP& plugin, const std::string& name) {
    // Stored names are tried first over all parameters, so a display name equal to another
    // parameter's stored name cannot take its place.
    const int stored = plugin.paramIndex(name);
    if (stored >= 0) return stored;
    for (int i = 0; i < plugin.paramCount(); ++i)
        if (plugin.param(i)->displayName() == name) return i;
    return -1;
}

std::optional<ResolvedSetting>
resolveSetting(const IPlugAPP& plugin, const ParameterAssignment& assignment, std::string& error) {
    const int index = parameterIndexByEitherName(plugin, assignment.name);
    if (index < 0) {
        error = "unknown parameter \"" + assignment.name + "\"";
        const auto near = closestParameterNames(plugin, assignment.name, 3);
        if (!near.empty()) {
            error += "; did you mean ";
            for (std::size_t k = 0; k < near.size(); ++k) {
                // Puts " or " before the last name and commas before the others: "A", "B" or "C".
                if (k > 0) error += k + 1 == near.size() ? " or " : ", ";
                error += "\"" + near[k] + "\"";
            }
            error += "?";
        } else {
            error += " (--list-params shows every name)";
        }
        return std::nullopt;
    }
    const IParam& p = *plugin.param(index);
    // Both ends of the range are accepted. A NaN would pass both comparisons, so the value has to
    // be finite, as parseParameterAssignment ensures.
    if (assignment.value < p.min() || assignment.value > p.max()) {
        error = "value " + number(assignment.value) + " for \"" + assignment.name +
                "\" is outside its range " + rangeText(p);
        return std::nullopt;
    }
    return ResolvedSetting{index, assignment.value};
}

std::string parameterListing(const IPlugAPP& plugin) {
    std::string text;
    for (int i = 0; i < plugin.paramCount(); ++i) {
        const IParam& p = *plugin.param(i);
        text += std::to_string(i) + "\t\"" + p.name() + "\"\t";
        // This column appears only where the two names differ, so the number of tab-separated
        // fields varies from line to line.
        if (p.displayName() != p.name()) text += "(shown as \"" + p.displayName() + "\")\t";
        text += rangeText(p) + "\tdefault " + number(p.defaultValue()) + "\n";
    }
    return text;
}
