#pragma once

#include <memory>
#include <vector>

#include "IFont.h"
#include "IPopupMenu.h"
#include "IRect.h"
#include "ImageBuffer.h"
#include "TextRasterizer.h"

// A context menu drawn by the toolkit, for a window back-end that has no
// menus of its own (the Xlib view of the plug-ins): the items one below the
// other in a box just below and right of where the menu was asked for,
// moved to lie inside the editor. It only draws and finds items; the
// back-end shows the picture over the editor's and runs the menu.
//
// User-interface thread only.
class PopupMenuPicture {
public:
    static constexpr int kItemHeight = 22;
    static constexpr int kPaddingX = 12;
    static constexpr double kTextSize = 13.0;

    PopupMenuPicture(const IPopupMenu& menu, const IFont& font, double x, double y,
                     const IRect& editor);

    // Where the menu lies, in editor pixels.
    const IRect& rect() const { return rect_; }
    // The item at (x, y), or -1 outside the items.
    int itemAt(double x, double y) const;
    // The menu with that item highlighted (-1: none), rect().width() x rect().height().
    ImageBuffer render(int highlighted) const;

private:
    std::vector<ImageBuffer> text_;      // each item's text, dark
    std::vector<ImageBuffer> lightText_; // and light, for the highlighted item
    int lineHeight_ = 0;
    IRect rect_;
};
