/*
 * Each press moves the value one state up and sends it as an edit, wrapping to 0 after the last.
 */
#include "ISwitchControlBase.h"

#include <algorithm>

ISwitchControlBase::ISwitchControlBase(const IRect& rect, int paramIdx, int states)
    : IControl(rect, paramIdx), states_(std::max(states, 2)) {}

void ISwitchControlBase::onMouseDown(double, double, const IMouseMod&) {
    // Three states give steps of 0.5: 0, 0.5, 1, then 1.5 wraps to 0.
    const double step = 1.0 / (states_ - 1);
    double next = value() + step;
    // Tolerance for the rounding of repeated fractional steps.
    if (next > 1.0 + step * 1e-6) next = 0.0;
    setValue(next);
    notify();
}

void ISwitchControlBase::onMouseUp(double, double, const IMouseMod&) {
    redraw();
}
