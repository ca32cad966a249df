#pragma once

#include "IBitmap.h"
#include "IControl.h"

// A rotary control drawn from a film strip, one frame per position, the first
// at the minimum. Dragging upward raises the value: the full range takes
// frame height x gearing pixels, ten times finer with Shift or Ctrl. The
// wheel moves 0.01 per notch (0.001 fine); a double click restores the
// parameter's default.
class IBKnobControl : public IControl {
public:
    IBKnobControl(int x, int y, const IBitmap& bitmap, int paramIdx, double gearing = 4.0);

    const IBitmap& bitmap() const { return bitmap_; }
    double gearing() const { return gearing_; }

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMouseDrag(double x, double y, double dX, double dY, const IMouseMod& mod) override;
    void onMouseDoubleClick(double x, double y, const IMouseMod& mod) override;
    void onMouseWheel(double x, double y, const IMouseMod& mod, double delta) override;
    void draw(ICanvas& canvas) override;

private:
    void moveTo(double v);

    IBitmap bitmap_;
    double gearing_;
};
