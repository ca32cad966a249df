/*
 * Takes its size from one frame and picks the frame to show from the value at each draw.
 */
#include "IBitmapControl.h"

IBitmapControl::IBitmapControl(int x, int y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRect::fromSize(x, y, bitmap.frameWidth(), bitmap.frameHeight()), paramIdx),
      bitmap_(bitmap) {}

void IBitmapControl::draw(ICanvas& canvas) {
    canvas.drawBitmap(bitmap_, frameForValue(bitmap_.frames()), rect().left, rect().top);
}
