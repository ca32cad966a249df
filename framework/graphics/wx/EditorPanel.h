#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "IGraphics.h"
#include "ResourceLocator.h"

class IPlugAPP;

// Shows a plug-in's editor in a wxWidgets window: the editor's frame buffer,
// scaled by the editor's scale (smoothly when not 1), mouse input forwarded
// in editor coordinates (moves without a button too, and the pointer leaving
// the window), context menus as native popup menus, dirty regions
// repainted at up to the editor's frame rate, and the plug-in's idleCallback
// run from a 20 ms timer, which also drives the editor's idle tick.
//
// The panel's client size is the editor size times the scale. When the
// corner resizer changes the scale the panel resizes itself and calls the
// resize handler; the default handler grows or shrinks the top-level window
// by the same amount.
//
// If the editor cannot be opened (a missing or damaged resource), the panel
// shows the error message instead and loadError() returns it; the idle timer
// still runs.
class EditorPanel : public wxPanel {
public:
    using ResizeHandler = std::function<void(const wxSize& oldSize, const wxSize& newSize)>;

    EditorPanel(wxWindow* parent, IPlugAPP& plugin, const ResourceLocator& resources);
    ~EditorPanel() override;

    // The editor, or nullptr when it failed to open.
    IGraphics* graphics() const { return graphics_.get(); }
    const std::string& loadError() const { return loadError_; }
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }

    // Draws pending regions and repaints them at once, without waiting for the frame timer.
    void drawNow();
    // After input: draws what became dirty within a frame time (the frame
    // timer runs only then; an idle editor has nothing to wake it).
    void scheduleFrame();

protected:
    wxSize DoGetBestClientSize() const override;

private:
    wxSize scaledSize() const;
    void present(const std::vector<IRect>& regions);
    void applyScale(double scale);
    double toEditor(int windowCoordinate) const;
    IMouseMod modifiers(const wxMouseEvent& e) const;

    void onPaint(wxPaintEvent& e);
    void onLeftDown(wxMouseEvent& e);
    void onLeftUp(wxMouseEvent& e);
    void onLeftDoubleClick(wxMouseEvent& e);
    void onRightDown(wxMouseEvent& e);
    void onMotion(wxMouseEvent& e);
    void onWheel(wxMouseEvent& e);
    void onLeave(wxMouseEvent& e);
    void onCaptureLost(wxMouseCaptureLostEvent& e);
    void onFrameTimer(wxTimerEvent& e);
    void onIdleTimer(wxTimerEvent& e);

    IPlugAPP& plugin_;
    std::unique_ptr<IGraphics> graphics_;
    std::string loadError_;
    wxBitmap shown_; // the frame buffer as the window system holds it, unscaled
    wxTimer frameTimer_;
    wxTimer idleTimer_;
    ResizeHandler resizeHandler_;
    wxPoint lastMouse_;
};
