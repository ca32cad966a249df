#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IFont.h"
#include "ImageBuffer.h"

// Turns one line of UTF-8 text into an anti-aliased image with a font the
// editor has loaded, at a size in editor pixels. The editor's artwork carries
// its own lettering; this is for text that changes at run time.
//
// The font's bytes are copied, so the rasterizer does not depend on the IFont
// living on. User-interface thread only.
class TextRasterizer {
public:
    // Throws ResourceError naming the font file when FreeType cannot read it.
    TextRasterizer(const IFont& font, double pixelSize);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Height of a line: from the font's ascender to its descender, whole pixels.
    int lineHeight() const;
    // Width the text covers, whole pixels.
    int measure(const std::string& text) const;
    // The text in the given straight colour on transparency, lineHeight() high
    // and measure(text) wide, the baseline at the font's ascender.
    ImageBuffer render(const std::string& text, uint8_t red, uint8_t green, uint8_t blue) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};
