#pragma once

#include <algorithm>

// An axis-aligned rectangle in editor pixels, half-open: it contains x when
// left <= x < right, so neighbouring controls never share a pixel.
struct IRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static IRect fromSize(int x, int y, int width, int height) {
        return {x, y, x + width, y + height};
    }

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(double x, double y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool intersects(const IRect& o) const {
        return !empty() && !o.empty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    IRect intersection(const IRect& o) const {
        IRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
        return r.empty() ? IRect{} : r;
    }
    IRect united(const IRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    // Shrinks by d on every side (grows for negative d).
    IRect inset(int d) const { return {left + d, top + d, right - d, bottom - d}; }

    bool operator==(const IRect&) const = default;
};
