/*
 * Checks the frame size once at construction, so frameRect can locate a frame by multiplication
 * alone.
 */
#include "IBitmap.h"

#include <algorithm>

#include "ResourceError.h"

IBitmap::IBitmap(std::shared_ptr<const ImageBuffer> pixels, int frames, bool sideBySide,
                 std::string name)
    : pixels_(std::move(pixels)), frames_(std::max(frames, 1)), sideBySide_(sideBySide),
      name_(std::move(name)) {
    // Integer division makes a stacked image 3 pixels high with 4 frames yield height 0, which is
    // refused.
    if (pixels_ == nullptr || frameWidth() <= 0 || frameHeight() <= 0)
        throw ResourceError("bitmap \"" + name_ + "\" is too small for " + std::to_string(frames_) +
                            " frames");
}

IRect IBitmap::frameRect(int frame) const {
    const int f = std::clamp(frame, 0, frames_ - 1);
    // With frames 32 pixels wide, frame 2 starts at x = 64.
    if (sideBySide_) return IRect::fromSize(f * frameWidth(), 0, frameWidth(), frameHeight());
    return IRect::fromSize(0, f * frameHeight(), frameWidth(), frameHeight());
}
