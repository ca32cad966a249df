/*
 * Lays out and paints one line of text with FreeType. layout() decodes the UTF-8, renders each
 * glyph and copies its coverage along with its place in the line; measure() keeps only the
 * resulting width, while render() merges the coverages into one alpha plane and tints it. The
 * library, the face and the font's bytes live together in Face, set up by the constructor. Loading
 * a glyph overwrites the face's single glyph slot, so even the const methods change shared state
 * and must not overlap on one object.
 */
#include "TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "ResourceError.h"

namespace {

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of bytes that follow the lead, read from its top bits; -1 marks a stray
        // continuation byte or an invalid lead.
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        // A sequence cut off by the end of the text is malformed too. Just one byte is skipped, so
        // decoding resumes at the very next one.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: for 0xC3 0xA9, 0xC3 & 0x1F = 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : char32_t(0xFFFD));
        // After a bad continuation byte only the lead is passed, so a valid character starting at
        // that byte is still read.
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

// FreeType positions count 1/64 pixels: 64 gives 1 and 65 gives 2.
int ceilPixels(FT_Pos p) {
    return static_cast<int>((p + 63) >> 6);
}

} // namespace

struct TextRasterizer::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes; // FreeType reads the font from here for the face's lifetime
    int ascent = 0;
    int descent = 0;

    // The face belongs to the library, so it goes first. The null checks cover a constructor that
    // threw halfway, and bytes is freed only after this body has run.
    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // One rendered glyph of a laid-out line: coverage rows at (x, y) from the line's top.
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int width = 0;
    };

    Line layout(const std::string& text) const {
        Line line;
        FT_Pos pen = 0;
        FT_UInt previous = 0;
        const bool kerning = FT_HAS_KERNING(face);
        int left = 0, right = 0;
        for (char32_t cp : decodeUtf8(text)) {
            // A character the font lacks gives index 0, the font's missing-glyph shape, which is
            // loaded like the others but not kerned.
            const FT_UInt index = FT_Get_Char_Index(face, cp);
            if (kerning && previous != 0 && index != 0) {
                FT_Vector k;
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
            }
            previous = index;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            Glyph g;
            // Only this glyph's place is rounded to a whole pixel; the pen keeps its fraction, so
            // rounding errors do not add up along the line.
            g.x = static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
            // bitmap_top counts up from the baseline, y down from the line's top: ascent 12 and
            // bitmap_top 9 give 3.
            g.y = ascent - slot->bitmap_top;
            // A glyph without ink, such as a space, adds no bitmap but still advances the pen
            // below.
            if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.width > 0 && b.rows > 0) {
                g.width = static_cast<int>(b.width);
                g.height = static_cast<int>(b.rows);
                g.coverage.resize(size_t(g.width) * size_t(g.height));
                for (int r = 0; r < g.height; ++r) {
                    // Rows in FreeType's bitmap lie pitch bytes apart, which can differ from the
                    // width, so each is copied into packed storage.
                    const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
                    std::copy(src, src + g.width, g.coverage.begin() + ptrdiff_t(r) * g.width);
                }
                left = std::min(left, g.x);
                right = std::max(right, g.x + g.width);
                line.glyphs.push_back(std::move(g));
            }
            pen += slot->advance.x;
        }
        // The pen's end counts as well as the ink, so a trailing space still widens the line.
        right = std::max(right, ceilPixels(pen));
        // A glyph reaching left of the pen's start moves the whole line right.
        for (Glyph& g : line.glyphs)
            g.x -= left;
        // With left = -2 and right = 30 the line is 32 wide, and the glyph at -2 has moved to 0.
        line.width = right - left;
        return line;
    }
};

TextRasterizer::TextRasterizer(const IFont& font, double pixelSize)
    : face_(std::make_unique<Face>()) {
    const std::string name = font.file().string();
    // Filled before the face is opened and not to be changed afterwards, as the face keeps
    // pointing into it.
    face_->bytes = font.data();
    if (FT_Init_FreeType(&face_->library) != 0)
        throw ResourceError("cannot start FreeType for \"" + name + "\"");
    if (FT_New_Memory_Face(face_->library, face_->bytes.data(),
                           static_cast<FT_Long>(face_->bytes.size()), 0, &face_->face) != 0)
        throw ResourceError("FreeType cannot read the font \"" + name + "\"");
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 15.0 becomes 960. Anything below
    // 1 pixel is raised to 1.
    const auto size = static_cast<FT_F26Dot6>(std::lround(std::max(pixelSize, 1.0) * 64.0));
    if (FT_Set_Char_Size(face_->face, 0, size, 72, 72) != 0)
        throw ResourceError("the font \"" + name + "\" has no size " + std::to_string(pixelSize));
    face_->ascent = ceilPixels(face_->face->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline; the sign is turned to get a
    // depth.
    face_->descent = ceilPixels(-face_->face->size->metrics.descender);
}

// Defined here because the unique_ptr needs the complete Face to delete it.
TextRasterizer::~TextRasterizer() = default;

int TextRasterizer::lineHeight() const {
    return face_->ascent + face_->descent;
}

int TextRasterizer::measure(const std::string& text) const {
    return face_->layout(text).width;
}

ImageBuffer TextRasterizer::render(const std::string& text, uint8_t red, uint8_t green,
                                   uint8_t blue) const {
    const Face::Line line = face_->layout(text);
    ImageBuffer image(line.width, lineHeight());
    std::vector<uint8_t> alpha(size_t(image.width()) * size_t(image.height()), 0);
    for (const Face::Glyph& g : line.glyphs)
        for (int r = 0; r < g.height; ++r) {
            const int y = g.y + r;
            // Ink above the ascender or below the descender is cut off, since the image is just
            // one line high.
            if (y < 0 || y >= image.height()) continue;
            for (int c = 0; c < g.width; ++c) {
                const int x = g.x + c;
                if (x < 0 || x >= image.width()) continue;
                uint8_t& a = alpha[size_t(y) * size_t(image.width()) + size_t(x)];
                // Overlapping glyph edges add up, as ink on ink would.
                a = static_cast<uint8_t>(
                    std::min(255, a + g.coverage[size_t(r) * size_t(g.width) + size_t(c)]));
            }
        }
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const unsigned a = alpha[size_t(y) * size_t(image.width()) + size_t(x)];
            // Premultiplies the colour with rounding: 238 at coverage 128 gives (30464 + 127) /
            // 255 = 119.
            p[0] = static_cast<uint8_t>((red * a + 127) / 255);
            p[1] = static_cast<uint8_t>((green * a + 127) / 255);
            p[2] = static_cast<uint8_t>((blue * a + 127) / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}
