#pragma once

#include <cstdint>
#include <vector>

#include "IRect.h"

// An RGBA image with 8 bits per channel and premultiplied alpha, rows top to
// bottom without padding. Premultiplied storage makes "source over" a single
// multiply-add per channel.
class ImageBuffer {
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    IRect bounds() const { return {0, 0, width_, height_}; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    uint8_t* row(int y) { return data_.data() + static_cast<size_t>(y) * rowBytes(); }
    const uint8_t* row(int y) const { return data_.data() + static_cast<size_t>(y) * rowBytes(); }
    uint8_t* pixel(int x, int y) { return row(y) + static_cast<size_t>(x) * 4; }
    const uint8_t* pixel(int x, int y) const { return row(y) + static_cast<size_t>(x) * 4; }
    size_t rowBytes() const { return static_cast<size_t>(width_) * 4; }
    std::vector<uint8_t>& bytes() { return data_; }
    const std::vector<uint8_t>& bytes() const { return data_; }

    // Fills the part of r inside the image with one premultiplied colour.
    void fill(const IRect& r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);

    // Composites the source rectangle `from` of src over this image with its
    // top-left corner at (x, y), clipped to `clip` and to both images.
    void blend(const ImageBuffer& src, const IRect& from, int x, int y, const IRect& clip);

    // Straight (non-premultiplied) RGBA copy, for encoders and toolkits.
    std::vector<uint8_t> straightRgba() const;
    // Builds a premultiplied image from straight RGBA bytes.
    static ImageBuffer fromStraightRgba(int width, int height, const uint8_t* rgba);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> data_;
};
