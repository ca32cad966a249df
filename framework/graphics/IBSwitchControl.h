#pragma once

#include "IBitmap.h"
#include "ISwitchControlBase.h"

// A switch drawn from a bitmap with one frame per state; its rectangle is one
// frame placed at (x, y), and it shows the frame nearest to its value.
class IBSwitchControl : public ISwitchControlBase {
public:
    IBSwitchControl(int x, int y, const IBitmap& bitmap, int paramIdx = -1);

    const IBitmap& bitmap() const { return bitmap_; }
    void draw(ICanvas& canvas) override;

private:
    IBitmap bitmap_;
};
