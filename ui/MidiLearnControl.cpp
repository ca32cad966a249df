#include "MidiLearnControl.h"

#include "IGraphics.h"
#include "InstrumentGestures.h"
#include "RecordValue.h"

// A run of a controller's moves ends after the rest that ends a run of wheel
// turns, so both feel alike in undo and in a host's automation.
static_assert(InstrumentGestures::kRest == IGraphics::kWheelRest);

MidiLearnControl::MidiLearnControl() : IControl(IRect{}) {
    setIgnoreMouse(true);
    parameterOf_.fill(MidiLearn::kNone);
}

int MidiLearnControl::controllerFor(int index) const {
    for (int cc = 0; cc < MidiLearn::kControllers; ++cc)
        if (parameterOf_[static_cast<std::size_t>(cc)] == index) return cc;
    return MidiLearn::kNone;
}

IControl* MidiLearnControl::knobFor(int index) const {
    const IGraphics* g = graphics();
    for (int i = 0; g != nullptr && i < g->controlCount(); ++i)
        if (IControl* c = g->control(i); c->paramIdx() == index) return c;
    return nullptr;
}

void MidiLearnControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (msgId == midi_learn_record::kMapRecord) {
        midi_learn_record::readMap(byteCount, bytes, parameterOf_, learning_);
        return;
    }
    // A controller's move the instrument made: only shown, never edited back.
    if (msgId != midi_learn_record::kShowRecord) return;
    const int32_t packed = recordValue(byteCount, bytes);
    const int index = packed >> 8;
    if (!MidiLearn::learnableParameter(index)) return;
    if (IControl* knob = knobFor(index)) knob->show((packed & 0x7F) / 127.0);
}
