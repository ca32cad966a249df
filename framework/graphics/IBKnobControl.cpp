/*
 * Turns mouse movement into normalized value changes; drag and wheel share moveTo, which reports
 * only real changes.
 */
#include "IBKnobControl.h"

#include "IParam.h"

IBKnobControl::IBKnobControl(int x, int y, const IBitmap& bitmap, int paramIdx, double gearing)
    : IControl(IRect::fromSize(x, y, bitmap.frameWidth(), bitmap.frameHeight()), paramIdx),
      bitmap_(bitmap), gearing_(gearing > 0.0 ? gearing : 1.0) {}

void IBKnobControl::onMouseDown(double, double, const IMouseMod&) {
    // A press only starts a drag; the value moves with the mouse.
}

void IBKnobControl::onMouseDrag(double, double, double, double dY, const IMouseMod& mod) {
    // A frame 50 pixels high with gearing 4 needs 200 pixels for the full range, so dragging up 20
    // adds 0.1, or 0.01 in fine mode.
    double travel = rect().height() * gearing_;
    if (mod.fine()) travel *= 10.0;
    moveTo(value() - dY / travel); // screen y grows downward
}

void IBKnobControl::onMouseDoubleClick(double, double, const IMouseMod&) {
    const IParam* p = param();
    if (p == nullptr) return;
    // Unlike moveTo, this notifies even when the value was already the default.
    setValue(p->toNormalized(p->defaultValue()));
    notify();
}

void IBKnobControl::onMouseWheel(double, double, const IMouseMod& mod, double delta) {
    moveTo(value() + delta * (mod.fine() ? 0.001 : 0.01));
}

void IBKnobControl::moveTo(double v) {
    const double before = value();
    setValue(v);
    // Compares the value actually held after setValue, not the requested v.
    if (value() != before) notify();
}

void IBKnobControl::draw(ICanvas& canvas) {
    canvas.drawBitmap(bitmap_, frameForValue(bitmap_.frames()), rect().left, rect().top);
}
