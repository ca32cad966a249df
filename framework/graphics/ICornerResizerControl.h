#pragma once

#include "IControl.h"

// The grip in the editor's bottom-right corner. Dragging it rescales the
// whole editor by the smaller of the width and height ratios of the size the
// mouse asks for; the controls keep their editor coordinates.
class ICornerResizerControl : public IControl {
public:
    // Occupies the bottom-right size x size square of `editor`, shrunk by one
    // pixel on each side.
    ICornerResizerControl(const IRect& editor, int size);

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMouseDrag(double x, double y, double dX, double dY, const IMouseMod& mod) override;
    void draw(ICanvas& canvas) override;

private:
    // Drag start in window pixels, and the window size at that moment.
    double startX_ = 0.0;
    double startY_ = 0.0;
    double startWidth_ = 0.0;
    double startHeight_ = 0.0;
};
