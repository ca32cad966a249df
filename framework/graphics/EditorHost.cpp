/*
 * Turns a window's mouse events into calls on one IGraphics and copies what that editor draws back
 * to the window. Input goes from handle() through toEditor(), which divides by the same scale()
 * that present() later multiplies by, so both directions agree. Output goes from start(), idle()
 * or drawDirty() through present(). A null editor_ stands for an editor that failed to open; the
 * entry points test for it, so the host stays usable for its error screen.
 */
#include "EditorHost.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "EditorFactory.h"

namespace {

IMouseMod modifiers(const ViewEvent& e) {
    IMouseMod mod;
    // A right press asks for the context menu; every other event counts as the left button's.
    mod.right = e.kind == ViewEvent::Kind::Press && e.button == ViewEvent::Button::Right;
    mod.left = !mod.right;
    mod.shift = e.shift;
    mod.ctrl = e.ctrl;
    mod.alt = e.alt;
    return mod;
}

} // namespace

EditorHost::EditorHost(IGraphics& editor, ViewSurface& view, std::function<void()> tick,
                       Scaling scaling)
    : editor_(&editor), view_(view), tick_(std::move(tick)), scaling_(scaling) {
    attach();
}

EditorHost::EditorHost(IPlugAPP& plugin, const ResourceLocator& resources, ViewSurface& view)
    : view_(view), tick_([&plugin] { plugin.idleCallback(); }) {
    // A failed open is kept as text instead of leaving the constructor, so editor_ stays null and
    // attach() below does nothing.
    try {
        owned_ = createEditor(plugin, resources);
        editor_ = owned_.get();
    } catch (const std::exception& e) {
        loadError_ = e.what();
    }
    attach();
}

EditorHost::~EditorHost() {
    // Both handlers capture this, and an editor passed in by reference can outlive the host, so
    // they are cleared before the host goes.
    if (editor_ != nullptr) {
        editor_->setScaleListener(nullptr);
        editor_->setPopupMenuHandler(nullptr);
    }
    owned_.reset(); // detaches from the plug-in
}

void EditorHost::attach() {
    if (editor_ == nullptr) return;
    // With Scaling::One no listener is set and scale() stays 1, so a change of the editor's scale
    // never resizes the view.
    if (scaling_ == Scaling::FollowsEditor)
        editor_->setScaleListener([this](double) {
            const Size size = scaledSize();
            view_.resize(size.width, size.height);
        });
    editor_->setPopupMenuHandler([this](const IPopupMenu& menu, double x, double y) {
        const double s = scale();
        return view_.popupMenu(menu, static_cast<int>(x * s), static_cast<int>(y * s));
    });
}

EditorHost::Size EditorHost::scaledSize() const {
    if (editor_ == nullptr) return {kErrorScreenWidth, kErrorScreenHeight};
    const double s = scale();
    return {static_cast<int>(std::lround(editor_->width() * s)),
            static_cast<int>(std::lround(editor_->height() * s))};
}

void EditorHost::start() {
    if (editor_ == nullptr) return;
    editor_->markAllDirty();
    present(editor_->draw());
}

double EditorHost::scale() const {
    return editor_ != nullptr && scaling_ == Scaling::FollowsEditor ? editor_->scale() : 1.0;
}

double EditorHost::toEditor(double windowCoordinate) const {
    return windowCoordinate / scale();
}

void EditorHost::handle(const ViewEvent& e) {
    using Kind = ViewEvent::Kind;
    // Where the pointer is; a wheel turn, a leave or a lost capture may not say.
    if (e.kind != Kind::Wheel && e.kind != Kind::Leave && e.kind != Kind::CaptureLost) {
        lastX_ = e.x;
        lastY_ = e.y;
    }
    if (editor_ == nullptr) return;
    const double x = toEditor(e.x);
    const double y = toEditor(e.y);
    switch (e.kind) {
    case Kind::Press:
        // A right press takes no capture and leaves pressed_ alone, so it needs no release to end
        // it.
        if (e.button == ViewEvent::Button::Right) {
            editor_->onMouseDown(x, y, modifiers(e));
            break;
        }
        [[fallthrough]];
    case Kind::DoublePress:
        pressed_ = true;
        view_.setCapture(true);
        if (e.kind == Kind::Press)
            editor_->onMouseDown(x, y, modifiers(e));
        else
            editor_->onMouseDoubleClick(x, y, modifiers(e));
        break;
    case Kind::Release:
        // A release without a press of ours (pressed elsewhere) ends nothing.
        if (!pressed_) break;
        // Cleared before the capture is let go: if that makes the view report CaptureLost at once,
        // the event finds no press and the editor gets a single onMouseUp.
        pressed_ = false;
        view_.setCapture(false);
        editor_->onMouseUp(x, y, modifiers(e));
        break;
    case Kind::CaptureLost:
        // The press ends where the pointer was last seen, with no keys held.
        if (!pressed_) break;
        pressed_ = false;
        editor_->onMouseUp(toEditor(lastX_), toEditor(lastY_), IMouseMod{});
        break;
    case Kind::Move:
        editor_->onMouseMove(x, y, modifiers(e));
        break;
    case Kind::Wheel:
        editor_->onMouseWheel(x, y, modifiers(e), e.wheel);
        break;
    case Kind::Leave:
        // A drag that leaves the window goes on.
        if (!pressed_) editor_->onMouseOut();
        break;
    }
}

void EditorHost::idle(IGraphics::Clock::time_point now) {
    if (tick_) tick_();
    if (editor_ == nullptr) return;
    editor_->onIdle(now);
    // What the instrument's records changed is drawn in the same wake-up.
    drawDirty();
}

void EditorHost::drawDirty() {
    if (dirty()) present(editor_->draw());
}

std::chrono::milliseconds EditorHost::framePeriod() const {
    const int fps = editor_ != nullptr ? editor_->fps() : 60;
    // 60 frames per second give 1000 / 60 = 16 ms. The inner max keeps the divisor off zero, and
    // the outer one keeps rates above 1000 from giving 0 ms.
    return std::chrono::milliseconds(std::max(1, 1000 / std::max(1, fps)));
}

void EditorHost::present(const std::vector<IRect>& regions) {
    // Every region is copied before any is invalidated, so a view that paints at once already has
    // the whole new picture.
    for (const IRect& r : regions)
        view_.copyFrame(r);
    const double s = scale();
    for (const IRect& r : regions)
        view_.invalidate(windowArea(r, s));
}

IRect EditorHost::windowArea(const IRect& r, double scale) {
    // Rounds outward before widening: at scale 1.5 the span 5 to 10 becomes 7.5 to 15, then 7 to
    // 15, then 6 to 16.
    return {static_cast<int>(std::floor(r.left * scale)) - 1,
            static_cast<int>(std::floor(r.top * scale)) - 1,
            static_cast<int>(std::ceil(r.right * scale)) + 1,
            static_cast<int>(std::ceil(r.bottom * scale)) + 1};
}

EditorHost::ErrorScreen EditorHost::errorScreen() const {
    return {{0, 0, 0},
            {255, 120, 100},
            {{12, 12, "The editor could not be opened:"}, {12, 36, loadError_}}};
}
