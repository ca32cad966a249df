/*
 * Keeps an editor's controls, routes mouse input to them, passes values between them and the
 * plug-in's parameters, and repaints the frame buffer where something changed. Mouse calls settle
 * the pointer and the control under it, run that control's handler, and tell the pointer listeners
 * last. Changes only collect rectangles in dirty_; the pixels follow when draw() is called.
 * controls_ owns the controls, and its order is the paint order and, reversed, the hit order,
 * while tags_ and paramControls_ hold plain pointers to them.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>

#include "PngFile.h"
#include "ResourceError.h"

namespace {
// Beyond this many separate dirty rectangles one enclosing rectangle is cheaper to track.
constexpr size_t kMaxDirtyRects = 64;
} // namespace

IGraphics::IGraphics(IPlugAPP* plugin, int width, int height, int fps, double scale)
    : plugin_(plugin), width_(std::max(width, 1)), height_(std::max(height, 1)),
      fps_(fps > 0 ? fps : 60), scale_(scale > 0.0 ? scale : 1.0), frame_(width_, height_) {
    markAllDirty();
}

IGraphics::~IGraphics() {
    // Another editor may have been attached since, and that one must stay attached.
    if (plugin_ != nullptr && plugin_->editor() == this) plugin_->detachEditor();
}

IBitmap IGraphics::loadBitmap(const std::string& fileName, int frames, bool sideBySide) {
    // Cached by file name alone, so calls that cut the same file into different frames share one
    // pixel buffer. A failed read throws before the insertion and leaves no entry.
    auto found = images_.find(fileName);
    if (found == images_.end()) {
        auto pixels = std::make_shared<const ImageBuffer>(png::read(resources_.find(fileName)));
        found = images_.emplace(fileName, std::move(pixels)).first;
    }
    return IBitmap(found->second, frames, sideBySide, fileName);
}

void IGraphics::loadFont(const std::string& id, const std::string& fileName) {
    fonts_[id] = std::make_unique<IFont>(id, resources_.find(fileName));
}

const IFont* IGraphics::font(const std::string& id) const {
    const auto found = fonts_.find(id);
    return found == fonts_.end() ? nullptr : found->second.get();
}

IControl* IGraphics::attachControl(std::unique_ptr<IControl> control, int tag,
                                   const std::string& group) {
    if (control == nullptr) return nullptr;
    // A control whose tag is taken is refused and destroyed with the argument, so callers must
    // check for null; -1 means untagged and may repeat.
    if (tag != -1 && tags_.count(tag) != 0) return nullptr;
    IControl* c = control.get();
    c->attach(this, tag, group);
    controls_.push_back(std::move(control));
    if (tag != -1) tags_[tag] = c;
    if (c->paramIdx() >= 0) paramControls_[c->paramIdx()].push_back(c);
    markDirty(c->rect());
    return c;
}

void IGraphics::attachCornerResizer(int size) {
    // Kept apart from controls_, so controls attached later can neither cover it nor take its
    // clicks.
    resizer_ = std::make_unique<ICornerResizerControl>(bounds(), size);
    resizer_->attach(this, -1, "");
    markDirty(resizer_->rect());
}

IControl* IGraphics::control(int index) const {
    if (index < 0 || index >= controlCount()) return nullptr;
    return controls_[static_cast<size_t>(index)].get();
}

IControl* IGraphics::getControlWithTag(int tag) const {
    const auto found = tags_.find(tag);
    return found == tags_.end() ? nullptr : found->second;
}

std::vector<IControl*> IGraphics::controlsInGroup(const std::string& group) const {
    std::vector<IControl*> found;
    for (const auto& c : controls_)
        if (c->group() == group) found.push_back(c.get());
    return found;
}

IControl* IGraphics::hitTest(double x, double y) const {
    if (resizer_ != nullptr && resizer_->isHit(x, y)) return resizer_.get();
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        IControl* c = it->get();
        if (c->isDisabled() || c->ignoresMouse()) continue;
        if (c->isHit(x, y)) return c;
    }
    return nullptr;
}

void IGraphics::syncControlsFromParameters() {
    if (plugin_ == nullptr) return;
    for (const auto& c : controls_) {
        const IParam* p = plugin_->param(c->paramIdx());
        if (p == nullptr) continue;
        const double v = p->normalized();
        if (c->value() == v) continue; // drawn already as it is
        c->setValue(v);
        c->redraw();
    }
}

void IGraphics::updateControlsForParameter(int paramIdx, const IControl* except) {
    if (plugin_ == nullptr) return;
    const IParam* p = plugin_->param(paramIdx);
    if (p == nullptr) return;
    const auto bound = paramControls_.find(paramIdx);
    if (bound == paramControls_.end()) return;
    for (IControl* c : bound->second) {
        if (c == except) continue;
        c->setValue(p->normalized());
        c->redraw();
    }
}

void IGraphics::controlNotified(IControl& control) {
    if (plugin_ == nullptr || plugin_->param(control.paramIdx()) == nullptr) return;
    // The plug-in is told first because the sibling controls then read their value back from the
    // parameter. They get it through setValue, not notify, so an edit does not echo between
    // controls.
    plugin_->setParameterNormalizedFromUser(control.paramIdx(), control.value());
    updateControlsForParameter(control.paramIdx(), &control);
    if (editListener_) editListener_(control.paramIdx(), control.value());
}

void IGraphics::controlShown(IControl& control) {
    if (plugin_ == nullptr) return;
    IParam* p = plugin_->param(control.paramIdx());
    if (p == nullptr) return;
    p->set(p->fromNormalized(control.value()));
    updateControlsForParameter(control.paramIdx(), &control);
}

bool IGraphics::sendMessageToPlugin(int messageTag, int dataSize, const void* data) {
    return plugin_ != nullptr && plugin_->editorMessageCallback(messageTag, dataSize, data);
}

void IGraphics::deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) {
    if (IControl* c = getControlWithTag(tag)) c->onMessage(kind, byteCount, bytes);
}

void IGraphics::onMouseDown(double x, double y, const IMouseMod& mod) {
    pointerAt(x, y);
    // A press whose release never came (the capture was taken away) ends here.
    beginGesture(Gesture::Press);
    IControl* c = mouseOver_;
    if (mod.right) {
        // Only parameter-bound controls offer a context menu.
        IPopupMenu menu;
        if (c != nullptr && c->paramIdx() >= 0) c->createContextMenu(menu);
        if (!menu.empty()) {
            int chosen = popup_ ? popup_(menu, x, y) : -1;
            // An index outside the menu counts as dismissed: with three items, 3 becomes -1.
            if (chosen < -1 || chosen >= menu.size()) chosen = -1;
            c->onContextMenuSelection(chosen);
        }
        endGesture(); // the menu's choice is the whole gesture
    } else if (c != nullptr) {
        captured_ = c;
        c->onMouseDown(x, y, mod);
    }
    tellPointerListeners();
}

void IGraphics::onMouseUp(double x, double y, const IMouseMod& mod) {
    IControl* c = captured_;
    // Released before the handler runs, while the gesture ends after it, so an edit made in
    // onMouseUp still belongs to the press.
    captured_ = nullptr;
    if (c != nullptr) c->onMouseUp(x, y, mod);
    pointerAt(x, y);
    if (gesture_ == Gesture::Press) endGesture();
    tellPointerListeners();
}

void IGraphics::onMouseMove(double x, double y, const IMouseMod& mod) {
    // Taken before pointerAt overwrites the last position. The captured control gets the drag even
    // when the pointer is over another control or outside the editor.
    const double dX = x - lastX_;
    const double dY = y - lastY_;
    pointerAt(x, y);
    if (captured_ != nullptr && (dX != 0.0 || dY != 0.0)) captured_->onMouseDrag(x, y, dX, dY, mod);
    tellPointerListeners();
}

void IGraphics::onMouseDoubleClick(double x, double y, const IMouseMod& mod) {
    pointerAt(x, y);
    beginGesture(Gesture::Press);
    if (IControl* c = mouseOver_) {
        captured_ = c;
        c->onMouseDoubleClick(x, y, mod);
    }
    tellPointerListeners();
}

void IGraphics::onMouseWheel(double x, double y, const IMouseMod& mod, double delta) {
    pointerAt(x, y);
    // A wheel has no release, so notches share one gesture until onIdle sees kWheelRest pass
    // without another.
    if (gesture_ != Gesture::Wheel) beginGesture(Gesture::Wheel);
    lastWheel_ = Clock::now();
    if (IControl* c = mouseOver_) c->onMouseWheel(x, y, mod, delta);
    tellPointerListeners();
}

void IGraphics::onMouseOut() {
    mouseOver_ = nullptr;
    mouseInside_ = false;
    tellPointerListeners();
}

void IGraphics::pointerAt(double x, double y) {
    lastX_ = x;
    lastY_ = y;
    mouseInside_ = bounds().contains(x, y);
    mouseOver_ = mouseInside_ ? hitTest(x, y) : nullptr;
}

void IGraphics::tellPointerListeners() {
    for (const PointerListener& listener : pointerListeners_)
        listener();
}

void IGraphics::beginGesture(Gesture kind) {
    // Closing the previous gesture first keeps the listener's true and false calls in pairs.
    endGesture();
    gesture_ = kind;
    if (gestureListener_) gestureListener_(true);
}

void IGraphics::endGesture() {
    if (gesture_ == Gesture::None) return;
    gesture_ = Gesture::None;
    if (gestureListener_) gestureListener_(false);
}

void IGraphics::onIdle(Clock::time_point now) {
    if (gesture_ == Gesture::Wheel && now - lastWheel_ >= kWheelRest) endGesture();
    for (const IdleListener& listener : idleListeners_)
        listener(now);
}

void IGraphics::setSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight) {
    minWidth_ = std::max(minWidth, 1);
    maxWidth_ = std::max(maxWidth, minWidth_);
    minHeight_ = std::max(minHeight, 1);
    maxHeight_ = std::max(maxHeight, minHeight_);
}

double IGraphics::minScale() const {
    // The stricter side decides: for an 800 x 600 editor with minimums 400 and 450 the ratios are
    // 0.5 and 0.75, so 0.75 is the smallest scale that meets both.
    return std::max(double(minWidth_) / width_, double(minHeight_) / height_);
}

double IGraphics::maxScale() const {
    return std::min(double(maxWidth_) / width_, double(maxHeight_) / height_);
}

void IGraphics::setScale(double scale) {
    if (!std::isfinite(scale)) return;
    // Limits of another shape than the editor can put maxScale() below minScale(). std::clamp
    // needs ordered bounds, so the upper one is raised and the minimum wins.
    scale = std::clamp(scale, minScale(), std::max(minScale(), maxScale()));
    if (scale == scale_) return;
    scale_ = scale;
    if (scaleListener_) scaleListener_(scale_);
}

void IGraphics::resizeWindowTo(double windowWidth, double windowHeight) {
    // The smaller ratio keeps the proportions and fits the request: 1200 x 750 for an 800 x 600
    // editor gives min(1.5, 1.25) = 1.25.
    setScale(std::min(windowWidth / width_, windowHeight / height_));
}

void IGraphics::markDirty(const IRect& r) {
    const IRect clipped = r.intersection(bounds());
    if (clipped.empty()) return;
    // Only full cover by a single earlier rectangle is noticed; partly overlapping ones are both
    // kept and the overlap is painted twice.
    for (const IRect& d : dirty_)
        if (d.intersection(clipped) == clipped) return; // already covered
    dirty_.push_back(clipped);
    if (dirty_.size() > kMaxDirtyRects) {
        IRect all;
        for (const IRect& d : dirty_)
            all = all.united(d);
        dirty_.assign(1, all);
    }
}

std::vector<IRect> IGraphics::draw() {
    std::vector<IRect> drawn;
    // Emptied before drawing, so a control that marks itself dirty inside draw() is queued for the
    // next frame and does not disturb this loop.
    drawn.swap(dirty_);
    for (const IRect& region : drawn)
        drawRegion(region);
    return drawn;
}

void IGraphics::drawRegion(const IRect& region) {
    // Starting from opaque black keeps translucent bitmaps from building up over the previous
    // frame. The canvas clips to the region, so a control that straddles its edge repaints only
    // the part inside.
    frame_.fill(region, 0, 0, 0, 255);
    ICanvas canvas(frame_, region);
    for (const auto& c : controls_)
        if (c->rect().intersects(region)) c->draw(canvas);
    if (resizer_ != nullptr && resizer_->rect().intersects(region)) resizer_->draw(canvas);
}
