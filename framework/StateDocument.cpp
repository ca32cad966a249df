/*
 * Converts between a JSON body and the state text, and refuses text that does not fit. A document
 * starts with format, version and an empty parameter object; writeParameters fills that object and
 * text() prints it. In the other direction parse() checks syntax, format, version and the type of
 * "parameters" in that order, and parameterValues() then turns the stored object into one number
 * per plug-in parameter. Both reading steps report failure through an empty result and a reason.
 */
#include "StateDocument.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

StateDocument::StateDocument(std::string format, int version)
    : format_(std::move(format)), version_(version) {
    // ordered_json keeps insertion order, so these three members come first in the text, ahead of
    // any section added later.
    body_["format"] = format_;
    body_["version"] = version_;
    body_["parameters"] = Json::object();
}

void StateDocument::putParameter(const std::string& name, double value) {
    // Assigning to a name already present replaces its value, so of two parameters sharing a name
    // only the last one written survives.
    body_["parameters"][name] = value;
}

namespace {

bool allScalars(const Json& j) {
    return std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
}

// JSON with two-space indentation, except that an element of an array whose
// own members are all plain values stays on one line: a pattern step reads as
// one line instead of seven.
void write(const Json& j, int depth, bool inArray, std::string& out) {
    // Empty containers end here as {} or [], which keeps them from being opened and closed on
    // separate lines.
    if (j.is_primitive() || j.empty()) {
        out += j.dump();
        return;
    }
    const bool object = j.is_object();
    // Only elements of an array qualify: [[1, 2], [3, 4]] puts [1, 2] and [3, 4] on a line each,
    // while a plain list directly under an object key is spread over one line per number.
    if (inArray && allScalars(j)) {
        out += object ? "{" : "[";
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it != j.begin()) out += ", ";
            // Dumping the key as a JSON string adds the quotes and escapes special characters in
            // it.
            if (object) out += Json(it.key()).dump() + ": ";
            out += it->dump();
        }
        out += object ? "}" : "]";
        return;
    }
    out += object ? "{\n" : "[\n";
    const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
    size_t n = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++n) {
        out += indent;
        if (object) out += Json(it.key()).dump() + ": ";
        write(*it, depth + 1, !object, out);
        out += n + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(2 * depth), ' ') + (object ? "}" : "]");
}

} // namespace

std::string StateDocument::text() const {
    std::string out;
    write(body_, 0, false, out);
    return out + "\n";
}

std::optional<StateDocument> StateDocument::parse(std::string_view text, const std::string& format,
                                                  int newestVersion, std::string& reason) {
    Json body;
    try {
        body = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The byte offset points just past the fault; count the lines up to it.
        const size_t end = std::min<size_t>(e.byte, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(end), '\n');
        const bool truncated = e.byte > text.size() || (e.byte == text.size() && e.id == 101);
        reason = "line " + std::to_string(line) + ": " +
                 (truncated ? std::string("the file ends early (truncated?)")
                            : std::string("not valid JSON"));
        return std::nullopt;
    } catch (const Json::out_of_range&) {
        // The reader throws this for a number beyond a double (1e400), and
        // tells no place for it.
        reason = "not valid JSON: a number is too large";
        return std::nullopt;
    }
    // The order matters: indexing a body that is not an object would throw, so its type is tested
    // first.
    if (!body.is_object() || !body.contains("format") || !body["format"].is_string() ||
        body["format"].get<std::string>() != format) {
        reason = "not a " + format + " file";
        return std::nullopt;
    }
    // On a non-const object a missing key is inserted as null, which the integer test below then
    // refuses.
    const Json& v = body["version"];
    if (!v.is_number_integer() || v.get<int64_t>() < 1) {
        reason = "the version is missing or not a positive whole number";
        return std::nullopt;
    }
    if (v.get<int64_t>() > newestVersion) {
        reason = "written by a newer version (file version " + std::to_string(v.get<int64_t>()) +
                 ", this program reads up to " + std::to_string(newestVersion) + ")";
        return std::nullopt;
    }
    // Testing contains() first avoids inserting a member, which could move the vector behind
    // ordered_json and leave v dangling.
    if (body.contains("parameters") && !body["parameters"].is_object()) {
        reason = "\"parameters\" is not an object";
        return std::nullopt;
    }
    // The version lies between 1 and newestVersion by now, so it fits an int. It must be read
    // before the move below empties body.
    StateDocument doc(format, static_cast<int>(v.get<int64_t>()));
    doc.body_ = std::move(body);
    if (!doc.body_.contains("parameters")) doc.body_["parameters"] = Json::object();
    return doc;
}

std::optional<std::vector<double>>
StateDocument::parameterValues(const IPlugAPP& plugin, const std::function<bool(int)>& include,
                               std::string& reason) const {
    std::vector<double> values(static_cast<size_t>(plugin.paramCount()));
    // Indexing a const object needs the key to exist; the constructor and parse() both provide
    // "parameters".
    const Json& stored = body_["parameters"];
    for (int i = 0; i < plugin.paramCount(); ++i) {
        const IParam& p = *plugin.param(i);
        double& v = values[static_cast<size_t>(i)];
        v = p.defaultValue();
        if (!include(i)) continue;
        const auto found = stored.find(p.name());
        if (found == stored.end()) continue;
        if (!found->is_number()) {
            reason = "parameter \"" + p.name() + "\" is not a number";
            return std::nullopt;
        }
        // The number is returned as stored; range and step are applied when the caller sets the
        // parameter.
        v = found->get<double>();
    }
    return values;
}
