/*
 * Rasterizes each item's text in two colours and fixes the menu's rectangle once, on construction.
 * itemAt() then maps editor coordinates to a row, and render() paints the same rows relative to
 * the picture's own corner, so both must keep the same one-pixel border and row height.
 */
#include "PopupMenuPicture.h"

#include <algorithm>
#include <cmath>

#include "ICanvas.h"

PopupMenuPicture::PopupMenuPicture(const IPopupMenu& menu, const IFont& font, double x, double y,
                                   const IRect& editor) {
    const TextRasterizer rasterizer(font, kTextSize);
    lineHeight_ = rasterizer.lineHeight();
    int width = 0;
    for (const std::string& item : menu.items()) {
        text_.push_back(rasterizer.render(item, 30, 32, 38));
        lightText_.push_back(rasterizer.render(item, 255, 255, 255));
        width = std::max(width, text_.back().width());
    }
    width += 2 * kPaddingX;
    // The 2 is the border above and below the rows: three items give 3 * 22 + 2 = 68.
    const int height = menu.size() * kItemHeight + 2;
    // One pixel right of and below the pointer, so the release of the press
    // that opened it falls on no item; moved in where it would stick out.
    int left = static_cast<int>(std::floor(x)) + 1;
    int top = static_cast<int>(std::floor(y)) + 1;
    // The outer max wins, so a menu wider than the editor keeps its left edge inside.
    left = std::max(editor.left, std::min(left, editor.right - width));
    top = std::max(editor.top, std::min(top, editor.bottom - height));
    rect_ = IRect::fromSize(left, top, width, height);
}

int PopupMenuPicture::itemAt(double x, double y) const {
    // Without the second test, the cast would truncate the top border's negative fraction to item
    // 0.
    if (!rect_.contains(x, y) || y < rect_.top + 1) return -1;
    const int item = static_cast<int>((y - rect_.top - 1) / kItemHeight);
    // The bottom border divides to the item count, hence -1.
    return item < static_cast<int>(text_.size()) ? item : -1;
}

ImageBuffer PopupMenuPicture::render(int highlighted) const {
    ImageBuffer picture(rect_.width(), rect_.height());
    ICanvas canvas(picture, picture.bounds());
    canvas.fillRect(picture.bounds(), 236, 238, 242);
    canvas.strokeRect(picture.bounds(), 90, 96, 108);
    for (int i = 0; i < static_cast<int>(text_.size()); ++i) {
        const IRect row = IRect::fromSize(1, 1 + i * kItemHeight, rect_.width() - 2, kItemHeight);
        if (i == highlighted) canvas.fillRect(row, 214, 112, 10);
        const ImageBuffer& text =
            i == highlighted ? lightText_[static_cast<size_t>(i)] : text_[static_cast<size_t>(i)];
        canvas.drawImage(text, row.left + kPaddingX - 1, row.top + (kItemHeight - lineHeight_) / 2);
    }
    return picture;
}
