#include "IBSwitchControl.h"

IBSwitchControl::IBSwitchControl(int x, int y, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(IRect::fromSize(x, y, bitmap.frameWidth(), bitmap.frameHeight()), paramIdx,
                         bitmap.frames()),
      bitmap_(bitmap) {}

void IBSwitchControl::draw(ICanvas& canvas) {
    // The frame is centred in the rectangle (they coincide for a rectangle of one frame).
    const int x = rect().left + (rect().width() - bitmap_.frameWidth()) / 2;
    const int y = rect().top + (rect().height() - bitmap_.frameHeight()) / 2;
    canvas.drawBitmap(bitmap_, frameForValue(bitmap_.frames()), x, y);
}
