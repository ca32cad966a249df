/*
 * Feeds wx mouse events to host_ as ViewEvents and paints the picture the host hands back.
 * copyFrame() writes changed regions into the unscaled bitmap shown_, invalidate() asks wx for a
 * repaint, and onPaint() shows the bitmap at the editor's scale. Input handlers end in
 * scheduleFrame(), which starts a single frame if something is dirty, while the idle timer
 * repeats.
 */
#include "EditorPanel.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <cstring>

namespace {
// Starting above wx's own ids keeps menu items from being taken for stock items.
constexpr int kFirstMenuId = wxID_HIGHEST + 1;

wxColour colour(EditorHost::Colour c) {
    return wxColour(c.red, c.green, c.blue);
}
} // namespace

EditorPanel::EditorPanel(wxWindow* parent, IPlugAPP& plugin, const ResourceLocator& resources)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      host_(plugin, resources, *this), frameTimer_(this), idleTimer_(this) {
    // Tells wx not to erase the background before a paint event, which avoids flicker; onPaint()
    // has to cover the window itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    // Adds the difference rather than setting the panel's size, so other content of the top-level
    // window keeps its room. If the panel grows from 600x400 to 900x600, an 800x640 client area
    // becomes 1100x840.
    resizeHandler_ = [this](const wxSize& oldSize, const wxSize& newSize) {
        wxWindow* top = wxGetTopLevelParent(this);
        if (top != nullptr && top != this)
            top->SetClientSize(top->GetClientSize() + newSize - oldSize);
    };

    if (IGraphics* g = graphics()) {
        // Must exist before the host starts, because copyFrame() selects it into a DC.
        shown_ = wxBitmap(g->width(), g->height(), 24);
        host_.start();
        SetClientSize(scaledSize());
        SetMinClientSize(scaledSize());
        // The frame timer runs only after input made something dirty (see
        // scheduleFrame): idle, the panel wakes for its idle tick alone.
    } else {
        SetClientSize(DoGetBestClientSize());
    }

    using Kind = ViewEvent::Kind;
    Bind(wxEVT_PAINT, &EditorPanel::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { handle(Kind::Press, e); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { handle(Kind::Release, e); });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { handle(Kind::DoublePress, e); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { handle(Kind::Press, e); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { handle(Kind::Move, e); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { handle(Kind::Leave, e); });
    Bind(wxEVT_MOUSEWHEEL, &EditorPanel::onWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &EditorPanel::onCaptureLost, this);
    // Both timers send the same event type to this panel; the ids keep the two handlers apart.
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { host_.drawDirty(); }, frameTimer_.GetId());
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { host_.idle(IGraphics::Clock::now()); },
        idleTimer_.GetId());
    idleTimer_.Start(static_cast<int>(EditorHost::kIdlePeriod.count()));
}

// wx does not allow a window to be destroyed while it holds the mouse capture.
EditorPanel::~EditorPanel() {
    frameTimer_.Stop();
    idleTimer_.Stop();
    if (HasCapture()) ReleaseMouse();
}

wxSize EditorPanel::scaledSize() const {
    const EditorHost::Size size = host_.scaledSize();
    return wxSize(size.width, size.height);
}

wxSize EditorPanel::DoGetBestClientSize() const {
    // Without an editor, room for the error screen.
    return graphics() != nullptr ? scaledSize() : FromDIP(scaledSize());
}

// Copies three of each four RGBA bytes into a wxImage, whose pixels are packed RGB. The image is
// created uncleared because the loop fills all of it. The memory DC lets go of shown_ when it goes
// out of scope, so that onPaint() can select the bitmap again.
void EditorPanel::copyFrame(const IRect& r) {
    const ImageBuffer& frame = graphics()->frameBuffer();
    // The frame buffer is opaque, so its premultiplied colour is the colour.
    wxImage image(r.width(), r.height(), false);
    unsigned char* rgb = image.GetData();
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = frame.pixel(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += 4, rgb += 3)
            std::memcpy(rgb, p, 3);
    }
    wxMemoryDC memory(shown_);
    memory.DrawBitmap(wxBitmap(image, 24), r.left, r.top, false);
}

void EditorPanel::invalidate(const IRect& a) {
    RefreshRect(wxRect(a.left, a.top, a.width(), a.height()), false);
}

// wx stacks captures and asserts on a release without one, so the capture is taken and released
// only when the state really changes.
void EditorPanel::setCapture(bool held) {
    if (held && !HasCapture())
        CaptureMouse();
    else if (!held && HasCapture())
        ReleaseMouse();
}

void EditorPanel::resize(int width, int height) {
    // Read before the panel changes size; afterwards the handler would see no difference.
    const wxSize oldSize = GetClientSize();
    const wxSize newSize(width, height);
    SetMinClientSize(newSize);
    SetClientSize(newSize);
    if (resizeHandler_) resizeHandler_(oldSize, newSize);
    Refresh(false);
}

int EditorPanel::popupMenu(const IPopupMenu& items, int x, int y) {
    wxMenu menu;
    for (int i = 0; i < items.size(); ++i)
        menu.Append(kFirstMenuId + i, wxString::FromUTF8(items.item(i)));
    // Waits for the user's choice and returns the chosen id, so the first item gives kFirstMenuId
    // and index 0.
    const int id = GetPopupMenuSelectionFromUser(menu, wxPoint(x, y));
    return id == wxID_NONE ? -1 : id - kFirstMenuId;
}

void EditorPanel::drawNow() {
    host_.drawDirty();
    // drawDirty() only marks window areas; Update() has them painted before this returns.
    Update();
}

void EditorPanel::handle(ViewEvent::Kind kind, const wxMouseEvent& e) {
    ViewEvent event;
    event.kind = kind;
    // RightDown() tests for a right press event, not for a held button, so a move with the right
    // button held is still passed on as Left.
    event.button = e.RightDown() ? ViewEvent::Button::Right : ViewEvent::Button::Left;
    event.x = e.GetX();
    event.y = e.GetY();
    event.shift = e.ShiftDown();
    event.ctrl = e.ControlDown();
    event.alt = e.AltDown();
    // The fallback of 120 prevents a division by zero for events without a wheel delta; their
    // rotation of 0 then gives 0.0. A rotation of -240 with a delta of 120 gives -2.0.
    event.wheel = e.GetWheelRotation() / double(e.GetWheelDelta() > 0 ? e.GetWheelDelta() : 120);
    host_.handle(event);
    scheduleFrame();
}

void EditorPanel::onWheel(wxMouseEvent& e) {
    if (e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) handle(ViewEvent::Kind::Wheel, e);
}

// wx requires a window that captures the mouse to handle this event.
void EditorPanel::onCaptureLost(wxMouseCaptureLostEvent&) {
    // wx has released the capture already.
    ViewEvent lost;
    lost.kind = ViewEvent::Kind::CaptureLost;
    host_.handle(lost);
    scheduleFrame();
}

// A running timer is left alone: restarting it on each mouse move would keep putting the frame
// off.
void EditorPanel::scheduleFrame() {
    if (host_.dirty() && !frameTimer_.IsRunning())
        frameTimer_.StartOnce(static_cast<int>(host_.framePeriod().count()));
}

void EditorPanel::onPaint(wxPaintEvent&) {
    // wx needs a wxPaintDC in a paint handler even when nothing gets drawn, so it is created
    // before any return.
    wxPaintDC dc(this);
    IGraphics* g = graphics();
    if (g == nullptr) {
        const EditorHost::ErrorScreen screen = host_.errorScreen();
        dc.SetBackground(wxBrush(colour(screen.background)));
        dc.Clear();
        dc.SetTextForeground(colour(screen.text));
        for (const EditorHost::TextLine& line : screen.lines)
            dc.DrawText(wxString::FromUTF8(line.text), FromDIP(wxPoint(line.x, line.y)));
        return;
    }
    const double s = g->scale();
    if (s == 1.0) {
        wxMemoryDC memory(shown_);
        // At scale 1 window and bitmap coordinates are the same, so only the rectangles that need
        // repainting are copied.
        for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
            const wxRect r = it.GetRect();
            dc.Blit(r.x, r.y, r.width, r.height, &memory, r.x, r.y);
        }
        return;
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc == nullptr) return;
    gc->SetInterpolationQuality(wxINTERPOLATION_GOOD);
    // The context does the scaling, so DrawBitmap gets the unscaled size: a 600 pixel wide editor
    // at 1.5 covers 900.
    gc->Scale(s, s);
    gc->DrawBitmap(shown_, 0, 0, g->width(), g->height());
}
