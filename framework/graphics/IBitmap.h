#pragma once

#include <memory>
#include <string>

#include "ImageBuffer.h"

// A loaded image cut into equal frames, either side by side (each frame is
// width / frames wide) or stacked (each frame is height / frames high).
// Copies share the pixels.
class IBitmap {
public:
    IBitmap() = default;
    // Throws ResourceError when the image is too small for the frame count.
    IBitmap(std::shared_ptr<const ImageBuffer> pixels, int frames, bool sideBySide,
            std::string name);

    bool valid() const { return pixels_ != nullptr; }
    const ImageBuffer& pixmap() const { return *pixels_; }
    const std::string& name() const { return name_; }
    int frames() const { return frames_; }
    bool sideBySide() const { return sideBySide_; }
    int width() const { return pixels_ ? pixels_->width() : 0; }
    int height() const { return pixels_ ? pixels_->height() : 0; }
    int frameWidth() const { return sideBySide_ ? width() / frames_ : width(); }
    int frameHeight() const { return sideBySide_ ? height() : height() / frames_; }
    // Where frame i (clamped to 0..frames-1) lies inside the image.
    IRect frameRect(int frame) const;

private:
    std::shared_ptr<const ImageBuffer> pixels_;
    int frames_ = 1;
    bool sideBySide_ = false;
    std::string name_;
};
