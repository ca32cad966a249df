#pragma once

#include "IBSwitchControl.h"

// One of the sixteen step lamps, bound to its "Led button" parameter. Lamps
// are display only: they ignore clicks, and the step record from the
// processor (tag 289) lights the lamp of the step that has just begun to
// sound and darkens the others without an edit (never sent back, never
// stored, never automated).
class SeqLedBtnControl : public IBSwitchControl {
public:
    using IBSwitchControl::IBSwitchControl;

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMessage(int msgId, int byteCount, const void* bytes) override;
};
