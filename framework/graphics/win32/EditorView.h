#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditorHost.h"
#include "ResourceLocator.h"

// Shows a plug-in's editor in a Win32 child window: window messages become
// view events for the editor host; the picture is held as a
// device-independent bitmap and blitted (stretched smoothly when the scale
// is not 1); context menus are native pop-up menus. A frame timer draws
// what is dirty at the editor's frame rate; the idle timer runs the host's
// tick every EditorHost::kIdlePeriod.
//
// The window's client size is the editor size times the scale. When the scale
// changes (the corner resizer, a new monitor DPI) the view resizes itself and
// calls the resize handler, which sizes the top-level window around it.
//
// If the editor cannot be opened (a missing or damaged resource), the view
// shows the error screen instead and loadError() returns the reason; the idle
// timer still runs.
class EditorView : private ViewSurface {
public:
    using ResizeHandler = std::function<void(int width, int height)>;

    // Opens the plug-in's editor and shows it; the idle timer runs the
    // plug-in's idleCallback.
    EditorView(HWND parent, IPlugAPP& plugin, const ResourceLocator& resources);
    // Shows an editor owned elsewhere (a plug-in's editor inside a host's
    // window); the idle timer calls `tick` before the editor's idle tick.
    EditorView(HWND parent, IGraphics& editor, std::function<void()> tick);
    ~EditorView() override;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    HWND window() const { return hwnd_; }
    // Whether the window was made.
    bool ok() const { return hwnd_ != nullptr; }
    void setVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
    // The editor, or nullptr when it failed to open.
    IGraphics* graphics() const { return host_.editor(); }
    const std::string& loadError() const { return host_.loadError(); }
    // The client size the view wants: the editor size times its scale.
    SIZE scaledSize() const;
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void copyFrame(const IRect& region) override;
    void invalidate(const IRect& area) override;
    void setCapture(bool held) override;
    void resize(int width, int height) override;
    int popupMenu(const IPopupMenu& menu, int x, int y) override;

    void paint();
    void trackLeave();
    void createWindow(HWND parent);

    EditorHost host_;
    HWND hwnd_ = nullptr;
    std::vector<uint32_t> shown_; // the frame buffer as 32-bit BGRX rows, unscaled
    ResizeHandler resizeHandler_;
    bool tracking_ = false; // WM_MOUSELEAVE is requested
};
