/*
 * Keeps a control's value and passes its changes on through the editor recorded by attach(). Both
 * notify() and show() request a repaint and then hand the control itself to the editor, which
 * reaches the parameter. Before attach() has run there is no editor, so values are still stored
 * but nothing is repainted or sent.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

IControl::IControl(const IRect& rect, int paramIdx) : rect_(rect), paramIdx_(paramIdx) {}

const IParam* IControl::param() const {
    if (graphics_ == nullptr || paramIdx_ < 0) return nullptr;
    const IPlugAPP* plugin = graphics_->plugin();
    return plugin != nullptr ? plugin->param(paramIdx_) : nullptr;
}

void IControl::setValue(double v) {
    // std::clamp would let a NaN through, so the old value is kept.
    if (std::isnan(v)) return;
    value_ = std::clamp(v, 0.0, 1.0);
}

void IControl::redraw() {
    if (graphics_ != nullptr) graphics_->markDirty(rect_);
}

void IControl::notify() {
    redraw();
    if (graphics_ != nullptr) graphics_->controlNotified(*this);
}

void IControl::show(double v) {
    setValue(v);
    redraw();
    if (graphics_ != nullptr) graphics_->controlShown(*this);
}

void IControl::setDisabled(bool disabled) {
    if (disabled_ == disabled) return;
    disabled_ = disabled;
    redraw();
}

void IControl::onMouseDown(double, double, const IMouseMod&) {}
void IControl::onMouseUp(double, double, const IMouseMod&) {}
void IControl::onMouseDrag(double, double, double, double, const IMouseMod&) {}

void IControl::onMouseDoubleClick(double x, double y, const IMouseMod& mod) {
    onMouseDown(x, y, mod);
}

void IControl::onMouseWheel(double, double, const IMouseMod&, double) {}
void IControl::onMessage(int, int, const void*) {}
void IControl::createContextMenu(IPopupMenu&) {}
void IControl::onContextMenuSelection(int) {}

int IControl::frameForValue(int frames) const {
    if (frames <= 1) return 0;
    // With 5 frames, 0.6 gives lround(2.4) = 2 and 1.0 gives 4, the last index.
    return std::clamp(static_cast<int>(std::lround(value_ * (frames - 1))), 0, frames - 1);
}

void IControl::attach(IGraphics* graphics, int tag, const std::string& group) {
    graphics_ = graphics;
    tag_ = tag;
    group_ = group;
}
