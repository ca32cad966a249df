// Any bytes as a state file (a song, the session, a host's saved state): the
// reader either refuses them with a reason and leaves the instrument exactly
// as it was, or loads them into a state that reads back as itself and keeps
// every pattern step and the selection within their ranges.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Corvane.h"
#include "CorvaneState.h"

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

// What the state file holds of an instrument, compared without writing text.
bool sameState(const Corvane& a, const Corvane& b) {
    const CorvaneState x = CorvaneState::capture(a, a.sequencer(), a.sequencer().syncMode);
    const CorvaneState y = CorvaneState::capture(b, b.sequencer(), b.sequencer().syncMode);
    return x.syncMode == y.syncMode && x.octaveBank == y.octaveBank &&
           x.currentPattern == y.currentPattern && x.patterns == y.patterns &&
           std::equal(x.parameters.begin(), x.parameters.end(), y.parameters.begin(),
                      y.parameters.end(), [](double u, double v) {
                          return std::bit_cast<uint64_t>(u) == std::bit_cast<uint64_t>(v);
                      });
}

// Two instruments for the process, restarted for every input (a restart is
// checked to be complete by the Restart tests): building them cost more than
// reading an input. `untouched` stays as the start-up left it.
struct Instruments {
    Instruments() { untouched.parameterReset(); }
    Corvane plugin;
    Corvane again;
    Corvane untouched;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Instruments instruments;
    Corvane& plugin = instruments.plugin;
    plugin.restart();
    plugin.parameterReset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    if (!plugin.loadState(text, reason)) {
        if (reason.empty()) fail("refused without a reason", "");
        if (!sameState(plugin, instruments.untouched))
            fail("a refused state changed the instrument", reason);
        return 0;
    }
    checkRanges(plugin);
    const std::string saved = plugin.saveState();
    Corvane& again = instruments.again;
    again.restart();
    again.parameterReset();
    if (!again.loadState(saved, reason)) fail("its own state refused", reason);
    // Compared as held (the text is written from exactly these values).
    if (!sameState(again, plugin)) fail("state does not read back as itself", "");
    return 0;
}
