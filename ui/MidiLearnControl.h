#pragma once

#include <array>

#include "IControl.h"
#include "MidiLearn.h"

// The editor's side of MIDI learn, an invisible control with tag 327: it
// keeps the pairings the instrument reports (for the knobs' menus) and shows
// a knob's new value when its controller moves. The instrument applies the
// moves itself; the editor never edits them back.
class MidiLearnControl : public IControl {
public:
    MidiLearnControl();

    // The controller paired with parameter index, or MidiLearn::kNone.
    int controllerFor(int index) const;
    // The parameter waiting for its controller, or MidiLearn::kNone.
    int learning() const { return learning_; }

    void onMessage(int msgId, int byteCount, const void* bytes) override;
    void draw(ICanvas&) override {}

private:
    IControl* knobFor(int index) const;

    std::array<int, MidiLearn::kControllers> parameterOf_{};
    int learning_ = MidiLearn::kNone;
};
