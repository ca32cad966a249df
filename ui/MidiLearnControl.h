#pragma once

#include <array>

#include "IControl.h"
#include "MidiLearn.h"

// The editor's side of MIDI learn, an invisible control with tag 327: it
// keeps the pairings the instrument reports (for the knobs' menus) and moves
// a knob when its controller moves. A move to make is made as the user's
// edit (IGraphics::moveByController: one gesture for undo and the host's
// automation); a move the instrument made already is only shown.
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
