#pragma once

#include "IBitmap.h"
#include "ImageBuffer.h"

// What a control draws on: the editor's frame buffer, clipped to the region
// being repainted.
class ICanvas {
public:
    ICanvas(ImageBuffer& target, const IRect& clip)
        : target_(target), clip_(clip.intersection(target.bounds())) {}

    const IRect& clip() const { return clip_; }
    // The same target, drawing only where r and this canvas's clip overlap.
    ICanvas clipped(const IRect& r) const { return ICanvas(target_, clip_.intersection(r)); }

    // Composites one frame of the bitmap with its top-left corner at (x, y).
    void drawBitmap(const IBitmap& bitmap, int frame, int x, int y) {
        if (bitmap.valid()) target_.blend(bitmap.pixmap(), bitmap.frameRect(frame), x, y, clip_);
    }
    // Composites a whole premultiplied image with its top-left corner at (x, y).
    void drawImage(const ImageBuffer& image, int x, int y) {
        target_.blend(image, image.bounds(), x, y, clip_);
    }
    // Composites a straight-alpha colour over the rectangle.
    void fillRect(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);
    // A one-pixel frame just inside the rectangle.
    void strokeRect(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);

private:
    ImageBuffer& target_;
    IRect clip_;
};
