#pragma once

#include "IBKnobControl.h"

// A knob whose right-click menu offers MIDI learn: "Learn MIDI CC" (the next
// controller moved then moves this knob), "Cancel MIDI learn" while it
// waits, and "Forget MIDI CC n" once one is paired. The pairings come from
// the editor's MidiLearnControl; the choices go to the instrument as commands.
class LearnableKnobControl : public IBKnobControl {
public:
    using IBKnobControl::IBKnobControl;

    void createContextMenu(IPopupMenu& menu) override;
    void onContextMenuSelection(int index) override;

private:
    void send(int command, int value);

    // What the menu offered when it opened.
    bool menuCancels_ = false;
    int menuController_ = -1;
};
