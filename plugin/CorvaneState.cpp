/*
 * Turns the instrument's settings into a state text and back. capture copies the parameters, mode,
 * selection and steps out of the live objects, and text writes such a copy as JSON through a
 * StateDocument. parse goes the other way: it checks the document field by field into a new
 * CorvaneState and hands that out only when everything passed, otherwise leaving a message in
 * reason. Nothing here applies a state to the instrument. Parameters go by name in the text and by
 * index in memory, so both directions need the plugin to translate.
 */
#include "CorvaneState.h"

#include <charconv>

#include "IPlugAPP.h"
#include "MidiLearn.h"
#include "ParameterIds.h"
#include "ParameterTable.h"
#include "PatternNames.h"
#include "StateDocument.h"

using Json = nlohmann::ordered_json;

namespace {

// A whole number within [low, high] at body[key], or a reason why not.
bool readInt(const Json& object, const char* key, int low, int high, int& out,
             const std::string& where, std::string& reason) {
    // The order of the tests matters: the value is read only once it is known to exist and to be
    // an integer. The range is tested in 64 bits before narrowing, so 4294967297 is refused
    // instead of becoming 1.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer() || found->get<int64_t>() < low ||
        found->get<int64_t>() > high) {
        reason = where + "\"" + key + "\" must be a whole number from " + std::to_string(low) +
                 " to " + std::to_string(high);
        return false;
    }
    out = static_cast<int>(found->get<int64_t>());
    return true;
}

bool readBool(const Json& object, const char* key, bool& out, const std::string& where,
              std::string& reason) {
    // A number does not pass for a boolean: 0 or 1 is refused just as a missing key is.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) {
        reason = where + "\"" + key + "\" must be true or false";
        return false;
    }
    out = found->get<bool>();
    return true;
}

// Writes into state as it goes, so a failure at a late step leaves the earlier ones filled in;
// parse then drops the whole state.
bool readPatterns(const Json& body, CorvaneState& state, std::string& reason) {
    const auto patterns = body.find("patterns");
    if (patterns == body.end() || !patterns->is_array() ||
        patterns->size() != static_cast<size_t>(PatternSequencer::kPatterns)) {
        reason = "\"patterns\" must be a list of 24 patterns";
        return false;
    }
    for (size_t p = 0; p < patterns->size(); ++p) {
        const Json& pattern = (*patterns)[p];
        const std::string where = "pattern " + pattern_names::name(static_cast<int>(p)) + ": ";
        // A pattern that is not an object yields end() here and so shares the message for a
        // missing list. Its "name" is not read: the position in the list decides which pattern it
        // is.
        const auto steps = pattern.is_object() ? pattern.find("steps") : pattern.end();
        if (steps == pattern.end() || !steps->is_array() || steps->size() != Pattern::kSteps) {
            reason = where + "\"steps\" must be a list of 16 steps";
            return false;
        }
        for (size_t s = 0; s < steps->size(); ++s) {
            const Json& step = (*steps)[s];
            // Messages count steps from 1, so index 4 is reported as step 5.
            const std::string at = where + "step " + std::to_string(s + 1) + ": ";
            CorvaneState::StepValues& v = state.patterns[p][s];
            if (!step.is_object()) {
                reason = at + "not an object";
                return false;
            }
            if (!readInt(step, "key", 0, 12, v.key, at, reason) ||
                !readInt(step, "octave", -1, 1, v.octave, at, reason) ||
                !readBool(step, "accent", v.accent, at, reason) ||
                !readBool(step, "slide", v.slide, at, reason) ||
                !readBool(step, "gate", v.gate, at, reason))
                return false;
        }
    }
    return true;
}

// "midi learn": {"74": "Cut off", ...}, controller number to the name of the
// knob's parameter.
bool readControllers(const IPlugAPP& plugin, const Json& body, CorvaneState& state,
                     std::string& reason) {
    const auto found = body.find("midi learn");
    // A missing entry is no error and leaves controllers unset. An empty object differs: it gives
    // a list with no pairs, which text writes out again as an empty object.
    if (found == body.end()) return true;
    if (!found->is_object()) {
        reason = "\"midi learn\" must be an object of controller numbers and knob names";
        return false;
    }
    std::vector<CorvaneState::Controller> list;
    for (const auto& [key, value] : found->items()) {
        int cc = -1;
        const char* end = key.data() + key.size();
        const auto parsed = std::from_chars(key.data(), end, cc);
        // The number must use up the whole key: "7x" stops at the x and is refused. An empty key
        // also stops at its end, hence its own test. A number too large for an int leaves cc at
        // -1.
        if (parsed.ptr != end || key.empty() || !MidiLearn::learnableController(cc)) {
            reason = "\"midi learn\": \"" + key + "\" must be a controller number from 0 to 119";
            return false;
        }
        const int index = value.is_string() ? plugin.paramIndex(value.get<std::string>()) : -1;
        if (!MidiLearn::learnableParameter(index)) {
            reason = "\"midi learn\": controller " + key + " must name a knob's parameter";
            return false;
        }
        list.push_back({cc, index});
    }
    state.controllers = std::move(list);
    return true;
}

} // namespace

// Leaves controllers unset, so a caller that wants the pairings in the text has to fill them in
// before calling text.
CorvaneState CorvaneState::capture(const IPlugAPP& plugin, const PatternSequencer& sequencer,
                                   SyncMode mode) {
    CorvaneState state;
    // Takes every parameter, stored or not, so that a position in the vector equals the
    // parameter's index, as text expects.
    for (int i = 0; i < plugin.paramCount(); ++i)
        state.parameters.push_back(plugin.param(i)->value());
    state.syncMode = mode;
    state.octaveBank = sequencer.octaveBank;
    state.currentPattern = PatternSequencer::wrapPattern(sequencer.currentPattern);
    for (int p = 0; p < PatternSequencer::kPatterns; ++p) {
        const Pattern& pattern = sequencer.pattern(p);
        for (size_t s = 0; s < Pattern::kSteps; ++s) {
            const Step& step = pattern.steps[s];
            state.patterns[static_cast<size_t>(p)][s] = {step.key, step.octave, step.accent,
                                                         step.slide, step.gate};
        }
    }
    return state;
}

std::string CorvaneState::text(const IPlugAPP& plugin) const {
    StateDocument doc(kFormat, kVersion);
    Json& params = doc.body()["parameters"];
    for (int i = 0; i < plugin.paramCount(); ++i)
        if (parameterRole(i).stored)
            params[plugin.param(i)->name()] = parameters[static_cast<size_t>(i)];
    Json& body = doc.body();
    // The mode is written as the name of its switch's parameter, so renaming that parameter would
    // make parse refuse older texts.
    body["sync mode"] = plugin.param(param::modeSwitch(syncMode))->name();
    body["octave bank"] = octaveBank;
    body["current pattern"] = currentPattern;
    Json list = Json::array();
    for (int p = 0; p < PatternSequencer::kPatterns; ++p) {
        Json steps = Json::array();
        for (const StepValues& s : patterns[static_cast<size_t>(p)])
            steps.push_back(Json{{"key", s.key},
                                 {"octave", s.octave},
                                 {"accent", s.accent},
                                 {"slide", s.slide},
                                 {"gate", s.gate}});
        list.push_back(Json{{"name", pattern_names::name(p)}, {"steps", std::move(steps)}});
    }
    body["patterns"] = std::move(list);
    if (controllers) {
        Json learnt = Json::object();
        for (const Controller& c : *controllers)
            learnt[std::to_string(c.cc)] = plugin.param(c.parameter)->name();
        body["midi learn"] = std::move(learnt);
    }
    return doc.text();
}

std::optional<CorvaneState> CorvaneState::parse(const IPlugAPP& plugin, std::string_view text,
                                                std::string& reason) {
    auto doc = StateDocument::parse(text, kFormat, kVersion, reason);
    if (!doc) return std::nullopt;
    CorvaneState state;
    // The same stored test as in text, so both directions agree on which parameters belong to the
    // document.
    auto values = doc->parameterValues(
        plugin, [](int index) { return parameterRole(index).stored; }, reason);
    if (!values) return std::nullopt;
    state.parameters = std::move(*values);

    const Json& body = doc->body();
    // Stands when the text has no "sync mode"; a mode that is present but unknown is an error
    // instead.
    state.syncMode = SyncMode::InternalSync;
    if (const auto mode = body.find("sync mode"); mode != body.end()) {
        bool known = false;
        std::string names;
        // Runs through all the switches even after a match, collecting the names for the message.
        for (size_t m = 0; m < param::kModeSwitches.size(); ++m) {
            const std::string& name = plugin.param(param::kModeSwitches[m])->name();
            names += (m == 0 ? "\"" : ", \"") + name + "\"";
            if (mode->is_string() && mode->get<std::string>() == name) {
                // The position in kModeSwitches becomes the SyncMode value, so the two must keep
                // the same order.
                state.syncMode = static_cast<SyncMode>(m);
                known = true;
            }
        }
        if (!known) {
            reason = "\"sync mode\" must be one of " + names;
            return std::nullopt;
        }
    }
    // Stops at the first failure, so reason describes that one.
    if (!readInt(body, "octave bank", 0, 1, state.octaveBank, "", reason) ||
        !readInt(body, "current pattern", 0, PatternSequencer::kPatterns - 1, state.currentPattern,
                 "", reason) ||
        !readPatterns(body, state, reason) || !readControllers(plugin, body, state, reason))
        return std::nullopt;
    return state;
}
