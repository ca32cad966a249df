#pragma once

#include <optional>
#include <vector>

#include "IGraphics.h"

// Shows an editor's frame buffer on a web page's <canvas> and feeds it the
// page's pointer, wheel and key-modifier state. The page's script
// (WebCanvasView.js beside this file) listens to the canvas and calls these
// functions with positions already in editor pixels; after each call, or on
// its 20 ms timer, it asks present() for the dirty rectangles and puts each
// of them on the canvas with putImageData, straight from the frame buffer
// (opaque RGBA, the canvas's own layout).
//
// The page has no modal menu that could answer a right press at once, so a
// context menu goes in two rounds: the right press is first passed on with
// the menu dismissed, and the items the control offered are kept for the
// page to show (as an HTML menu); when one is chosen, the same right press
// is passed on again and this time answered with that item. A control builds
// its menu from what it holds, so it offers the same items the second time.
//
// The canvas is the editor's size times scale() in CSS pixels (the corner
// grip's drag changes the scale, as in the other views); its backing store
// is device pixels (the page sets it from devicePixelRatio). The frame
// buffer stays at the editor's size: the page scales the picture, as the
// other views do at scale() != 1.
//
// Threads: the page's main thread, like everything of the editor.
class WebEditorView {
public:
    struct Keys { // modifier keys held
        bool shift = false, ctrl = false, alt = false;
    };
    struct Menu {
        double x = 0.0, y = 0.0;
        std::vector<std::string> items;
    };

    explicit WebEditorView(IGraphics& editor);
    ~WebEditorView();
    WebEditorView(const WebEditorView&) = delete;
    WebEditorView& operator=(const WebEditorView&) = delete;

    // `button` as the DOM numbers it (0 left, 2 right); `clickCount` is the
    // event's detail: every second press of a run is a double click.
    void pointerDown(double x, double y, int button, int clickCount, Keys mod);
    void pointerUp(double x, double y, int button, Keys mod);
    void pointerMove(double x, double y, bool leftHeld, Keys mod);
    // One notch per call: +1 away from the user (up), -1 towards.
    void wheel(double x, double y, double notches, Keys mod);
    void pointerLeft();

    // The menu a right press asked for, taken once; then chooseMenuItem or nothing.
    std::optional<Menu> takeMenu();
    void chooseMenuItem(int index);

    // The editor's tick, then its drawing: the rectangles changed since the
    // last call (the whole editor after the view opened).
    const std::vector<IRect>& present(IGraphics::Clock::time_point now);
    const std::vector<IRect>& redraw();
    const uint8_t* pixels() const { return editor_.frameBuffer().bytes().data(); }

private:
    static IMouseMod modifiers(Keys mod, bool left, bool right);

    IGraphics& editor_;
    std::vector<IRect> drawn_;
    std::optional<Menu> menu_;     // asked for, not yet taken by the page
    std::optional<Menu> lastMenu_; // shown by the page, waiting for its choice
    Keys menuMod_;
    int chosenItem_ = -1; // the answer of a replayed right press
    bool replaying_ = false;
};
