#include "WebEditorView.h"

WebEditorView::WebEditorView(IGraphics& editor) : editor_(editor) {
    editor_.setPopupMenuHandler([this](const IPopupMenu& menu, double x, double y) {
        if (replaying_) return chosenItem_ < menu.size() ? chosenItem_ : -1;
        if (!menu.empty()) menu_ = Menu{x, y, menu.items()};
        return -1;
    });
    editor_.markAllDirty();
}

WebEditorView::~WebEditorView() {
    editor_.setPopupMenuHandler(nullptr);
}

IMouseMod WebEditorView::modifiers(Keys mod, bool left, bool right) {
    IMouseMod m;
    m.left = left;
    m.right = right;
    m.shift = mod.shift;
    m.ctrl = mod.ctrl;
    m.alt = mod.alt;
    return m;
}

void WebEditorView::pointerDown(double x, double y, int button, int clickCount, Keys mod) {
    if (button == 2) {
        menuMod_ = mod;
        editor_.onMouseDown(x, y, modifiers(mod, false, true));
        return;
    }
    if (button != 0) return;
    if (clickCount > 1 && clickCount % 2 == 0)
        editor_.onMouseDoubleClick(x, y, modifiers(mod, true, false));
    else
        editor_.onMouseDown(x, y, modifiers(mod, true, false));
}

void WebEditorView::pointerUp(double x, double y, int button, Keys mod) {
    if (button == 0) editor_.onMouseUp(x, y, modifiers(mod, true, false));
}

void WebEditorView::pointerMove(double x, double y, bool leftHeld, Keys mod) {
    editor_.onMouseMove(x, y, modifiers(mod, leftHeld, false));
}

void WebEditorView::wheel(double x, double y, double notches, Keys mod) {
    editor_.onMouseWheel(x, y, modifiers(mod, false, false), notches);
}

void WebEditorView::pointerLeft() {
    // A drag goes on outside the canvas (the page captures the pointer).
    if (editor_.capturedControl() == nullptr) editor_.onMouseOut();
}

std::optional<WebEditorView::Menu> WebEditorView::takeMenu() {
    if (menu_) lastMenu_ = menu_;
    std::optional<Menu> m = std::move(menu_);
    menu_.reset();
    return m;
}

void WebEditorView::chooseMenuItem(int index) {
    if (!lastMenu_) return;
    replaying_ = true;
    chosenItem_ = index;
    editor_.onMouseDown(lastMenu_->x, lastMenu_->y, modifiers(menuMod_, false, true));
    replaying_ = false;
    chosenItem_ = -1;
    lastMenu_.reset();
}

const std::vector<IRect>& WebEditorView::present(IGraphics::Clock::time_point now) {
    editor_.onIdle(now);
    return redraw();
}

const std::vector<IRect>& WebEditorView::redraw() {
    drawn_ = editor_.draw();
    return drawn_;
}
