#include "SeqLedBtnControl.h"

#include "EditorTags.h"
#include "IGraphics.h"
#include "RecordValue.h"

namespace {
// The lamps only show what the instrument reported: they take the value
// without an edit, so nothing of a step record goes back to the instrument.
void showIfChanged(IControl* c, double v) {
    if (c == nullptr || c->value() == v) return;
    c->show(v); // also marks the lamp for redrawing
}
} // namespace

void SeqLedBtnControl::onMouseDown(double, double, const IMouseMod&) {}

void SeqLedBtnControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (isDisabled() || msgId != 0 || graphics() == nullptr) return;
    // The record holds the next step to play; the lamp shows the one now sounding.
    const int32_t next = recordValue(byteCount, bytes);
    // Values outside 0..15 do not arise; wrapping keeps them on a lamp.
    const int lamp = static_cast<int>(((next % 16) + 16 + 15) % 16);
    // The same record comes every idle tick, also while the sequencer stands
    // still: only lamps whose state changes are touched and redrawn, the lit
    // one is never switched off and on again.
    for (int t = tag::kFirstLamp; t <= tag::kLastLamp; ++t)
        if (t != tag::kFirstLamp + lamp) showIfChanged(graphics()->getControlWithTag(t), 0.0);
    showIfChanged(graphics()->getControlWithTag(tag::kFirstLamp + lamp), 1.0);
}
