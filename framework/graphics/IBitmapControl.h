#pragma once

#include "IBitmap.h"
#include "IControl.h"

// Draws one frame of a bitmap (the frame nearest to its value when bound to
// a parameter); reacts to no input.
class IBitmapControl : public IControl {
public:
    IBitmapControl(int x, int y, const IBitmap& bitmap, int paramIdx = -1);

    const IBitmap& bitmap() const { return bitmap_; }
    void draw(ICanvas& canvas) override;

private:
    IBitmap bitmap_;
};
