/*
 * Does the pixel arithmetic of premultiplied images: filling, compositing and conversion from and
 * to straight alpha. fill() and blend() clip their rectangles before touching memory, since
 * pixel() checks no bounds. fromStraightRgba() multiplies colour by alpha and straightRgba()
 * divides by it again, so a round trip loses precision where alpha is low.
 */
#include "ImageBuffer.h"

#include <algorithm>

namespace {

// a * b / 255, rounded, exact for all 8-bit inputs.
inline uint8_t mul255(unsigned a, unsigned b) {
    // Replaces the division by shifts: 255 * 128 gives t = 32768, and (32768 + 128) >> 8 = 128.
    const unsigned t = a * b + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

} // namespace

// Negative sizes become 0, and the zero fill makes a new image fully transparent.
ImageBuffer::ImageBuffer(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      data_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

void ImageBuffer::fill(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const IRect c = r.intersection(bounds());
    for (int y = c.top; y < c.bottom; ++y) {
        uint8_t* p = pixel(c.left, y);
        for (int x = c.left; x < c.right; ++x, p += 4) {
            p[0] = red;
            p[1] = green;
            p[2] = blue;
            p[3] = alpha;
        }
    }
}

void ImageBuffer::blend(const ImageBuffer& src, const IRect& from, int x, int y,
                        const IRect& clip) {
    // Destination rectangle, clipped; then walk the matching source pixels.
    const IRect source = from.intersection(src.bounds());
    // dx and dy map source to destination, so clipping happens in destination coordinates and is
    // undone by subtraction: with dx = 40, a row clipped to start at 60 reads from source column
    // 20.
    const int dx = x - from.left;
    const int dy = y - from.top;
    IRect dest{source.left + dx, source.top + dy, source.right + dx, source.bottom + dy};
    dest = dest.intersection(clip).intersection(bounds());
    for (int ty = dest.top; ty < dest.bottom; ++ty) {
        const uint8_t* s = src.pixel(dest.left - dx, ty - dy);
        uint8_t* d = pixel(dest.left, ty);
        for (int tx = dest.left; tx < dest.right; ++tx, s += 4, d += 4) {
            const unsigned a = s[3];
            if (a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            } else if (a != 0) {
                const unsigned keep = 255 - a;
                // The sum fits a byte as long as no source colour exceeds its alpha: at a = 128 it
                // is at most 128 + 127.
                for (int k = 0; k < 4; ++k)
                    d[k] = static_cast<uint8_t>(s[k] + mul255(d[k], keep));
            }
        }
    }
}

std::vector<uint8_t> ImageBuffer::straightRgba() const {
    std::vector<uint8_t> out(data_.size());
    for (size_t i = 0; i < data_.size(); i += 4) {
        const unsigned a = data_[i + 3];
        for (size_t k = 0; k < 3; ++k) {
            const unsigned v = data_[i + k];
            // Adding a / 2 rounds: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 has
            // no colour to recover and would divide by zero.
            out[i + k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
        }
        out[i + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

// rgba must hold width * height * 4 bytes; the loop's length comes from the new image alone.
ImageBuffer ImageBuffer::fromStraightRgba(int width, int height, const uint8_t* rgba) {
    ImageBuffer p(width, height);
    for (size_t i = 0; i < p.data_.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (size_t k = 0; k < 3; ++k)
            p.data_[i + k] = mul255(rgba[i + k], a);
        p.data_[i + 3] = static_cast<uint8_t>(a);
    }
    return p;
}
