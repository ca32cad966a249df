#include "ICornerResizerControl.h"

#include "IGraphics.h"

ICornerResizerControl::ICornerResizerControl(const IRect& editor, int size)
    : IControl(
          IRect{editor.right - size, editor.bottom - size, editor.right, editor.bottom}.inset(1)) {}

void ICornerResizerControl::onMouseDown(double x, double y, const IMouseMod&) {
    IGraphics* g = graphics();
    if (g == nullptr) return;
    // Editor coordinates change meaning while the scale changes, so the drag
    // is tracked in window pixels.
    startX_ = x * g->scale();
    startY_ = y * g->scale();
    startWidth_ = g->width() * g->scale();
    startHeight_ = g->height() * g->scale();
}

void ICornerResizerControl::onMouseDrag(double x, double y, double, double, const IMouseMod&) {
    IGraphics* g = graphics();
    if (g == nullptr) return;
    g->resizeWindowTo(startWidth_ + x * g->scale() - startX_,
                      startHeight_ + y * g->scale() - startY_);
}

void ICornerResizerControl::draw(ICanvas& canvas) {
    // Three short diagonal ridges, the usual sign of a size grip.
    const IRect& r = rect();
    for (int ridge = 0; ridge < 3; ++ridge) {
        const int offset = 4 + ridge * 5;
        for (int i = 0; i < offset; ++i) {
            const int x = r.right - 3 - i;
            const int y = r.bottom - 3 - (offset - 1 - i);
            canvas.fillRect(IRect::fromSize(x, y, 1, 1), 200, 200, 210, 150);
            canvas.fillRect(IRect::fromSize(x + 1, y, 1, 1), 0, 0, 0, 110);
        }
    }
}
