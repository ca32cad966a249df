#include "WebEditorView.h"

WebEditorView::WebEditorView(IPlugAPP& plugin, const ResourceLocator& resources)
    : host_(plugin, resources, *this) {
    host_.start();
}

void WebEditorView::handle(const ViewEvent& event) {
    if (event.kind == ViewEvent::Kind::Press && event.button == ViewEvent::Button::Right) {
        // A new right press: a menu the page still shows is no longer answered.
        lastRight_ = event;
        menu_.reset();
        menuPress_.reset();
    }
    // The page lost the pointer already: nothing to let go.
    if (event.kind == ViewEvent::Kind::CaptureLost) captured_ = false;
    host_.handle(event);
}

void WebEditorView::clearDrawn() {
    copied_.clear();
    shown_.clear();
}

void WebEditorView::resize(int, int) {
    // The page sizes the canvas from size(); everything is drawn again.
    IGraphics* editor = host_.editor();
    if (editor == nullptr) return;
    editor->markAllDirty();
}

int WebEditorView::popupMenu(const IPopupMenu& menu, int, int) {
    if (replaying_) return chosenItem_ < menu.size() ? chosenItem_ : -1;
    if (!menu.empty()) {
        menu_ = Menu{menu.items()};
        menuPress_ = lastRight_;
    }
    return -1;
}

std::optional<WebEditorView::Menu> WebEditorView::takeMenu() {
    std::optional<Menu> m = std::move(menu_);
    menu_.reset();
    return m;
}

void WebEditorView::chooseMenuItem(int index) {
    if (!menuPress_) return;
    const ViewEvent press = *menuPress_;
    menuPress_.reset();
    replaying_ = true;
    chosenItem_ = index;
    host_.handle(press);
    replaying_ = false;
    chosenItem_ = -1;
}
