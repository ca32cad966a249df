#pragma once

#include "IControl.h"

// A control that steps through `states` positions: each press advances the
// value by 1 / (states - 1), wrapping to 0 past 1, and notifies; a release
// redraws. A double click is one more press.
class ISwitchControlBase : public IControl {
public:
    ISwitchControlBase(const IRect& rect, int paramIdx, int states);

    int states() const { return states_; }
    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMouseUp(double x, double y, const IMouseMod& mod) override;

private:
    int states_;
};
