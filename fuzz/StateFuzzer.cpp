// Any bytes as a state file (a song, the session, a host's saved state): the
// reader either refuses them with a reason and leaves the instrument exactly
// as it was, or loads them into a state that reads back as itself and keeps
// every pattern step and the selection within their ranges.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Corvane.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "state fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

void checkRanges(const Corvane& plugin) {
    const PatternSequencer& seq = plugin.sequencer();
    if (!PatternSequencer::validPattern(seq.currentPattern)) fail("current pattern", "");
    if (seq.octaveBank != 0 && seq.octaveBank != 1) fail("octave bank", "");
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        for (const Step& s : seq.pattern(p).steps)
            if (s.key < 0 || s.key > 12 || s.octave < -1 || s.octave > 1)
                fail("step out of range", std::to_string(p));
    for (int i = 0; i < plugin.paramCount(); ++i) {
        const IParam& param = *plugin.param(i);
        const double v = param.value();
        if (!(v >= param.min() && v <= param.max()) && v != param.defaultValue())
            fail("parameter out of range", param.name());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Corvane plugin;
    plugin.parameterReset();
    const std::string before = plugin.saveState();
    std::string reason;
    if (!plugin.loadState(text, reason)) {
        if (reason.empty()) fail("refused without a reason", "");
        if (plugin.saveState() != before) fail("a refused state changed the instrument", reason);
        return 0;
    }
    checkRanges(plugin);
    const std::string saved = plugin.saveState();
    Corvane again;
    again.parameterReset();
    if (!again.loadState(saved, reason)) fail("its own state refused", reason);
    if (again.saveState() != saved) fail("state does not read back as itself", "");
    return 0;
}
