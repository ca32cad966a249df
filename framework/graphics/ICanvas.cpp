#include "ICanvas.h"

void ICanvas::fillRect(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const IRect area = r.intersection(clip_);
    if (area.empty()) return;
    // One premultiplied pixel, blended through the general path.
    ImageBuffer swatch(1, 1);
    swatch.fill(swatch.bounds(), static_cast<uint8_t>((red * alpha + 127) / 255),
                static_cast<uint8_t>((green * alpha + 127) / 255),
                static_cast<uint8_t>((blue * alpha + 127) / 255), alpha);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            target_.blend(swatch, swatch.bounds(), x, y, area);
}
