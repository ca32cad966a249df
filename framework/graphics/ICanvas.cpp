#include "ICanvas.h"

void ICanvas::fillRect(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const IRect area = r.intersection(clip_);
    if (area.empty()) return;
    // A premultiplied swatch of the area, composited like any bitmap.
    ImageBuffer swatch(area.width(), area.height());
    swatch.fill(swatch.bounds(), static_cast<uint8_t>((red * alpha + 127) / 255),
                static_cast<uint8_t>((green * alpha + 127) / 255),
                static_cast<uint8_t>((blue * alpha + 127) / 255), alpha);
    target_.blend(swatch, swatch.bounds(), area.left, area.top, area);
}

void ICanvas::strokeRect(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (r.empty()) return;
    // Four bands that never overlap, so a translucent frame has even corners.
    fillRect({r.left, r.top, r.right, r.top + 1}, red, green, blue, alpha);
    if (r.height() > 1)
        fillRect({r.left, r.bottom - 1, r.right, r.bottom}, red, green, blue, alpha);
    fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, red, green, blue, alpha);
    if (r.width() > 1)
        fillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, red, green, blue, alpha);
}
