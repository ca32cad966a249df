#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "ResourceLocator.h"

// Shows a plug-in's editor in a Win32 child window: the editor's frame buffer
// copied into a device-independent bitmap and blitted (stretched smoothly when
// the scale is not 1), mouse input forwarded in editor coordinates (moves
// without a button too, and the pointer leaving the window), context menus as
// native pop-up menus, dirty regions repainted at up to the editor's frame
// rate, and the plug-in's idleCallback run from a 20 ms timer, which also
// drives the editor's idle tick.
//
// The window's client size is the editor size times the scale. When the scale
// changes (the corner resizer, a new monitor DPI) the view resizes itself and
// calls the resize handler, which sizes the top-level window around it.
//
// If the editor cannot be opened (a missing or damaged resource), the view
// shows the error message instead and loadError() returns it; the idle timer
// still runs.
class EditorView {
public:
    using ResizeHandler = std::function<void(int width, int height)>;

    // Opens the plug-in's editor and shows it; the 20 ms timer runs the
    // plug-in's idleCallback.
    EditorView(HWND parent, IPlugAPP& plugin, const ResourceLocator& resources);
    // Shows an editor owned elsewhere (a plug-in's editor inside a host's
    // window); the 20 ms timer calls `tick` before the editor's idle tick.
    EditorView(HWND parent, IGraphics& editor, std::function<void()> tick);
    ~EditorView();
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    HWND window() const { return hwnd_; }
    // Whether the window was made.
    bool ok() const { return hwnd_ != nullptr; }
    void setVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
    // The editor, or nullptr when it failed to open.
    IGraphics* graphics() const { return graphics_; }
    const std::string& loadError() const { return loadError_; }
    // The client size the view wants: the editor size times its scale.
    SIZE scaledSize() const;
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void present(const std::vector<IRect>& regions);
    void paint();
    void applyScale();
    double toEditor(int windowCoordinate) const;
    IMouseMod modifiers(WPARAM keys, bool right) const;
    int choosePopupItem(const IPopupMenu& menu, double x, double y);
    void trackLeave();

    void createWindow(HWND parent);

    std::unique_ptr<IGraphics> owned_; // the editor this view opened, if it did
    IGraphics* graphics_ = nullptr;
    std::function<void()> tick_;
    HWND hwnd_ = nullptr;
    std::string loadError_;
    std::vector<uint32_t> shown_; // the frame buffer as 32-bit BGRX rows, unscaled
    ResizeHandler resizeHandler_;
    bool pressed_ = false;  // a left press holds the mouse capture
    bool tracking_ = false; // WM_MOUSELEAVE is requested
    POINT lastMouse_{0, 0};
};
