#pragma once

#include "IBSwitchControl.h"

// "Pattern clear" and "Pattern randomize": momentary buttons whose parameter
// is 1 while pressed and 0 after release; the plug-in acts on the 1.
class PtnModBtnControl : public IBSwitchControl {
public:
    using IBSwitchControl::IBSwitchControl;

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMouseUp(double x, double y, const IMouseMod& mod) override;
};
