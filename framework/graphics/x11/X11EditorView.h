#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "EditorHost.h"

struct _XDisplay;
struct _XImage;

// Shows an editor's frame buffer in a child window of a host's X11 window,
// with Xlib only (a plug-in must not bring its own toolkit into the host):
// presses, releases, motion, the wheel (buttons 4 and 5) and the pointer
// leaving become view events for the editor host, and what the host copies
// is converted into an image and put into the window.
//
// The view opens its own connection to the display, so it never shares
// Xlib's state with the host's toolkit. X has no double click: a second left
// press soon after the first, close to it, is passed on as one. The view
// shows the editor at scale 1 (a plug-in window does not resize). Xlib has
// no menus: a context menu is drawn by the toolkit over the editor's picture
// in this window and run modally (X11PopupMenu.cpp).
//
// Threads: every call on the thread that owns the editor (a host's main or
// user-interface thread); the host's timer calls pump every
// EditorHost::kIdlePeriod there.
class X11EditorView : private ViewSurface {
public:
    // Creates the child window of `parent` on the display named (nullptr:
    // $DISPLAY) and maps it. ok() tells whether that worked. `tick` runs at
    // the start of every pump, after the events.
    X11EditorView(IGraphics& editor, unsigned long parent, std::function<void()> tick = {},
                  const char* displayName = nullptr);
    ~X11EditorView() override;
    X11EditorView(const X11EditorView&) = delete;
    X11EditorView& operator=(const X11EditorView&) = delete;

    bool ok() const { return window_ != 0; }
    unsigned long window() const { return window_; }
    // The connection's file descriptor, for a host that watches it; -1 without one.
    int connectionFd() const;
    void setVisible(bool visible);

    // Handles the X events waiting on the connection.
    void processEvents();
    // Draws the editor's dirty regions and puts them (and exposed parts) on screen.
    void present();
    // One tick of the host's timer: events, the tick, the editor's idle tick, drawing.
    void pump(IGraphics::Clock::time_point now);

private:
    void copyFrame(const IRect& region) override;
    void invalidate(const IRect& area) override;
    void setCapture(bool) override {} // X grabs the pointer during a press by itself
    void resize(int, int) override {} // shown at scale 1
    int popupMenu(const IPopupMenu& menu, int x, int y) override { return runMenu(menu, x, y); }

    // Copies the region of `picture` (the editor's size) into the picture shown.
    void copyFrom(const IRect& region, const ImageBuffer& picture);
    // Puts `area` of the picture shown on screen.
    void put(const IRect& area);
    // The item chosen from a context menu shown at (x, y), or -1 (X11PopupMenu.cpp).
    int runMenu(const IPopupMenu& menu, double x, double y);
    void flush();
    uint32_t toPixel(const uint8_t* rgba) const;
    void buttonPressed(unsigned int button, unsigned long time, int x, int y, unsigned int state);

    IGraphics& editor_;
    EditorHost host_;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    struct _XGC* gc_ = nullptr;
    _XImage* image_ = nullptr;
    std::vector<uint32_t> pixels_; // the image's memory, owned here
    int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
    uint32_t opaque_ = 0; // alpha bits of a 32-bit visual
    std::vector<IRect> exposed_;
    unsigned long lastPressTime_ = 0;
    int lastPressX_ = -100, lastPressY_ = -100;
    bool pressWasDouble_ = false;
};
