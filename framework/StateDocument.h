#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IPlugAPP.h"

// The text form of a plug-in's whole state: a JSON object that names its
// format and version, holds parameter values keyed by parameter name (so a
// later parameter table still reads older files) and any sections of the
// plug-in's own.
//
//   { "format": "<format name>", "version": N, "parameters": { "<name>": value, ... }, ... }
//
// Reading checks the syntax, the format name and the version; everything else
// is the plug-in's to check before it changes anything. Any thread, no sharing.
class StateDocument {
public:
    StateDocument(std::string format, int version);

    const std::string& format() const { return format_; }
    int version() const { return version_; }
    nlohmann::ordered_json& body() { return body_; }
    const nlohmann::ordered_json& body() const { return body_; }

    // Writes the value of every parameter for which `include(index)` holds.
    template <class Predicate> void writeParameters(const IPlugAPP& plugin, Predicate include);
    // The value of each parameter of `plugin` in this state: the stored value
    // where `include(index)` holds and the document names it, else the
    // default. A stored value that is not a number refuses the state.
    std::optional<std::vector<double>> parameterValues(const IPlugAPP& plugin,
                                                       const std::function<bool(int)>& include,
                                                       std::string& reason) const;
    // The text: two-space indentation, one line per parameter.
    std::string text() const;

    // Parses text written for `format` at a version up to `newestVersion`.
    // Returns nothing and a reason (with the line for a syntax error) when the
    // text is not such a state.
    static std::optional<StateDocument> parse(std::string_view text, const std::string& format,
                                              int newestVersion, std::string& reason);

private:
    void putParameter(const std::string& name, double value);

    std::string format_;
    int version_;
    nlohmann::ordered_json body_;
};

template <class Predicate>
void StateDocument::writeParameters(const IPlugAPP& plugin, Predicate include) {
    for (int i = 0; i < plugin.paramCount(); ++i)
        if (include(i)) putParameter(plugin.param(i)->name(), plugin.param(i)->value());
}
