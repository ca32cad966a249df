#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <string>

#include "EditorHost.h"
#include "ResourceLocator.h"

class IPlugAPP;

// Shows a plug-in's editor in a wxWidgets window: wx mouse events become
// view events for the editor host; the picture is held as a wxBitmap and
// painted scaled by the editor's scale (smoothly when not 1); context menus
// are native popup menus. A frame timer draws what input made dirty at up
// to the editor's frame rate; the idle timer runs the host's tick.
//
// The panel's client size is the editor size times the scale. When the
// corner resizer changes the scale the panel resizes itself and calls the
// resize handler; the default handler grows or shrinks the top-level window
// by the same amount.
//
// If the editor cannot be opened (a missing or damaged resource), the panel
// shows the error screen instead and loadError() returns the reason; the
// idle timer still runs.
class EditorPanel : public wxPanel, private ViewSurface {
public:
    using ResizeHandler = std::function<void(const wxSize& oldSize, const wxSize& newSize)>;

    EditorPanel(wxWindow* parent, IPlugAPP& plugin, const ResourceLocator& resources);
    ~EditorPanel() override;

    // The editor, or nullptr when it failed to open.
    IGraphics* graphics() const { return host_.editor(); }
    const std::string& loadError() const { return host_.loadError(); }
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }

    // Draws pending regions and repaints them at once, without waiting for the frame timer.
    void drawNow();
    // After input: draws what became dirty within a frame time (the frame
    // timer runs only then; an idle editor has nothing to wake it).
    void scheduleFrame();

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void copyFrame(const IRect& region) override;
    void invalidate(const IRect& area) override;
    void setCapture(bool held) override;
    void resize(int width, int height) override;
    int popupMenu(const IPopupMenu& menu, int x, int y) override;

    wxSize scaledSize() const;
    void handle(ViewEvent::Kind kind, const wxMouseEvent& e);

    void onPaint(wxPaintEvent& e);
    void onWheel(wxMouseEvent& e);
    void onCaptureLost(wxMouseCaptureLostEvent& e);

    EditorHost host_;
    wxBitmap shown_; // the frame buffer as the window system holds it, unscaled
    wxTimer frameTimer_;
    wxTimer idleTimer_;
    ResizeHandler resizeHandler_;
};
