/*
 * Bypasses the base class's toggle, so press and release send 1 then 0.
 */
#include "PtnModBtnControl.h"

void PtnModBtnControl::onMouseDown(double, double, const IMouseMod&) {
    setValue(1.0);
    notify();
}

void PtnModBtnControl::onMouseUp(double, double, const IMouseMod&) {
    setValue(0.0);
    notify();
}
