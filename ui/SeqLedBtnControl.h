#pragma once

#include "IBSwitchControl.h"

// One of the sixteen step lamps, bound to its "Led button" parameter. Lamps
// ignore clicks; the step record from the processor (tag 289) lights the lamp
// of the step that has just begun to sound and darkens the others.
class SeqLedBtnControl : public IBSwitchControl {
public:
    using IBSwitchControl::IBSwitchControl;

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMessage(int msgId, int byteCount, const void* bytes) override;
};
