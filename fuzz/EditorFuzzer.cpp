// The editor's message handlers fed any tag, message id, byte count and bytes,
// mixed with what normally surrounds them: records from the instrument's own
// channels (idle runs after blocks), clicks, double clicks, knob drags and
// wheel turns, and context-menu choices of any index. After every step each
// control value is a number in 0..1, each parameter a number within its
// range, and the pattern selection valid.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "IGraphics.h"
#include "SenderRecord.h"

namespace {

constexpr int kMaxBytes = 1024;
// An input's cost grows with its steps, and a grown corpus holds mostly
// inputs at the limit: 400 steps ran about 650 inputs a CPU second from a
// corpus grown for 72 CPU minutes, 128 about 1 200 (docs/reliability.md).
// A control's state takes a handful of steps to reach; 128 still chain many
// gestures, messages and idle runs.
constexpr int kMaxSteps = 128;
// The records a block posts (step, pattern, meter) do not depend on its
// length, while its cost is the voice's per-sample path: blocks are short.
constexpr int kBlockFrames = 16;

[[noreturn]] void fail(const char* what, double detail) {
    std::fprintf(stderr, "editor fuzzer: %s (%.17g)\n", what, detail);
    std::abort();
}

// Mostly the tags the editor uses (1..324), sometimes any number.
int pickTag(FuzzedDataProvider& in) {
    return in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegral<int>()
                                                     : in.ConsumeIntegralInRange<int>(-1, 330);
}

// Mostly the two record sizes and the sizes around them, sometimes anything.
int pickByteCount(FuzzedDataProvider& in) {
    static constexpr int kSizes[] = {0,
                                     4,
                                     12,
                                     15,
                                     static_cast<int>(sender::kValueRecordSize),
                                     17,
                                     299,
                                     static_cast<int>(sender::kGridRecordSize),
                                     301};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegral<int>();
    case 1:
        return in.ConsumeIntegralInRange<int>(0, kMaxBytes);
    default:
        return kSizes[in.ConsumeIntegralInRange<size_t>(0, std::size(kSizes) - 1)];
    }
}

void deliverMessage(IGraphics& editor, FuzzedDataProvider& in, std::vector<uint8_t>& buffer) {
    const int tag = pickTag(in);
    const int kind = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeIntegral<int>() : 0;
    const int byteCount = pickByteCount(in);
    const bool noBuffer = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    // The sender guarantees byteCount readable bytes; a count beyond what the
    // buffer could hold is sent with a buffer as large as kMaxBytes, as if the
    // count were a lie about a valid record, never with fewer bytes than that.
    const int available = byteCount < 0 ? 0 : (byteCount > kMaxBytes ? kMaxBytes : byteCount);
    if (noBuffer) {
        editor.deliverControlMessage(tag, kind, available, nullptr);
        return;
    }
    buffer.assign(static_cast<size_t>(available), 0);
    const std::vector<uint8_t> given = in.ConsumeBytes<uint8_t>(static_cast<size_t>(available));
    std::copy(given.begin(), given.end(), buffer.begin());
    // Often a real header, so the values are what gets fuzzed.
    if (available >= static_cast<int>(sender::kHeaderSize) && in.ConsumeBool())
        writeHeader(buffer.data(), tag);
    editor.deliverControlMessage(tag, kind, byteCount > kMaxBytes ? kMaxBytes : byteCount,
                                 buffer.data());
}

void mouse(IGraphics& editor, FuzzedDataProvider& in, int& menuChoice) {
    if (editor.controlCount() == 0) return;
    IControl* c = editor.control(in.ConsumeIntegralInRange<int>(0, editor.controlCount() - 1));
    const IRect r = c->rect();
    const double x = r.left + r.width() / 2.0;
    const double y = r.top + r.height() / 2.0;
    IMouseMod mod;
    mod.shift = in.ConsumeBool();
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: // click
        mod.left = true;
        editor.onMouseDown(x, y, mod);
        editor.onMouseUp(x, y, mod);
        break;
    case 1: // double click
        mod.left = true;
        editor.onMouseDown(x, y, mod);
        editor.onMouseUp(x, y, mod);
        editor.onMouseDoubleClick(x, y, mod);
        editor.onMouseUp(x, y, mod);
        break;
    case 2: { // drag
        mod.left = true;
        editor.onMouseDown(x, y, mod);
        editor.onMouseMove(x, y + in.ConsumeIntegralInRange<int>(-2000, 2000), mod);
        editor.onMouseUp(x, y, mod);
        break;
    }
    case 3: // wheel
        editor.onMouseWheel(x, y, mod, in.ConsumeFloatingPointInRange(-50.0, 50.0));
        break;
    default: // context menu, any item
        mod.right = true;
        menuChoice =
            in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(-1, 26);
        editor.onMouseDown(x, y, mod);
        break;
    }
}

// What check() looks at after every step. The layout attaches every control
// when the editor is made, and controls and parameters live as long as the
// session, so their addresses are taken once.
struct Watched {
    std::vector<const IControl*> controls;
    std::vector<const IParam*> params;
};

// The check itself is the harness, not code under test: compiled without
// coverage tracing and UBSan's type checks, which cost more than the step it
// checks (hundreds of controls after each of up to 400 steps).
__attribute__((no_sanitize("coverage", "vptr"))) void check(const Watched& watched,
                                                            const PatternSequencer& seq) {
    for (const IControl* c : watched.controls) {
        const double v = c->value();
        if (!(v >= 0.0 && v <= 1.0)) fail("control value outside 0..1", v);
    }
    for (std::size_t i = 0; i < watched.params.size(); ++i) {
        const IParam* p = watched.params[i];
        const double v = p->value();
        if (!(v >= p->min() && v <= p->max())) fail("parameter outside its range", double(i));
    }
    if (!PatternSequencer::validPattern(seq.currentPattern))
        fail("current pattern out of range", seq.currentPattern);
    if (seq.octaveBank != 0 && seq.octaveBank != 1) fail("octave bank", seq.octaveBank);
}

// One instrument with its editor open, built once: loading the bitmaps takes
// far longer than one execution. Each input starts from the start-up state
// (parameter defaults, cleared patterns, pattern 0, controls showing the
// parameters) so an input means the same whatever ran before it.
struct Session {
    Session() {
        installCorvaneEditor(plugin);
        plugin.parameterReset();
        editor = createEditor(plugin, ResourceLocator({CORVANE_FUZZ_RESOURCE_DIR}));
        editor->setPopupMenuHandler(
            [this](const IPopupMenu&, double, double) { return menuChoice; });
        for (int i = 0; i < editor->controlCount(); ++i)
            watched.controls.push_back(editor->control(i));
        for (int i = 0; i < plugin.paramCount(); ++i)
            watched.params.push_back(plugin.param(i));
    }

    // The instrument as new (checked complete by the Restart tests), the
    // editor showing it with no capture, gesture or pointer carried over.
    void restart() {
        plugin.restart();
        plugin.parameterReset();
        plugin.idleCallback(); // the records the reset posted
        editor->syncControlsFromParameters();
        editor->onMouseUp(0, 0, IMouseMod{});
        editor->endGesture();
        editor->onMouseOut();
    }

    Corvane plugin;
    std::unique_ptr<IGraphics> editor;
    int menuChoice = -1;
    Watched watched;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    session.restart();
    Corvane& plugin = session.plugin;
    IGraphics& editor = *session.editor;

    FuzzedDataProvider in(data, size);
    std::vector<uint8_t> buffer;
    std::vector<double> left(kBlockFrames), right(kBlockFrames);
    double* outputs[2] = {left.data(), right.data()};

    for (int step = 0; step < kMaxSteps && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
        case 2:
            deliverMessage(editor, in, buffer);
            break;
        case 3:
            mouse(editor, in, session.menuChoice);
            break;
        case 4: // the instrument's own records: a block posts, the idle run delivers
            if (in.ConsumeBool())
                plugin.midiCallback(MidiMessage{0, 0x90, in.ConsumeIntegral<uint8_t>(), 100});
            plugin.blockCallback(nullptr, outputs, kBlockFrames);
            plugin.idleCallback();
            break;
        default:
            plugin.idleCallback();
            break;
        }
        check(session.watched, plugin.sequencer());
    }
    return 0;
}
