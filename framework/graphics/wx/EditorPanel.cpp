/*
 * Connects wxWidgets events to an editor that draws into its own memory. Input handlers convert
 * positions with toEditor, call the editor, and on exit start a one-shot frame timer if something
 * became dirty. The frame timer, the idle timer and drawNow pass the regions returned by draw() to
 * present, which copies them into shown_ and invalidates the matching window area. onPaint then
 * shows shown_ without asking the editor to draw. Handlers check graphics_ for null, because a
 * failed open leaves the panel alive with an error text.
 */
#include "EditorPanel.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <cmath>
#include <cstring>

#include "EditorFactory.h"

namespace {
constexpr int kIdlePeriodMs = 20;

// Schedules a frame when the handler it lives in has made anything dirty.
struct FrameAfter {
    // Declared first in an input handler, it is destroyed last, so scheduleFrame sees the changes
    // made by the whole body, and early returns are covered too.
    EditorPanel& panel;
    explicit FrameAfter(EditorPanel& p) : panel(p) {}
    ~FrameAfter() { panel.scheduleFrame(); }
    FrameAfter(const FrameAfter&) = delete;
    FrameAfter& operator=(const FrameAfter&) = delete;
};
// Menu ids start above the stock wx ids, so an item's index can be recovered by subtraction
// without clashing with a predefined command.
constexpr int kFirstMenuId = wxID_HIGHEST + 1;
} // namespace

EditorPanel::EditorPanel(wxWindow* parent, IPlugAPP& plugin, const ResourceLocator& resources)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      plugin_(plugin), frameTimer_(this), idleTimer_(this) {
    // Turns off background erasing, which would flicker between frames. In return onPaint has to
    // cover every invalidated pixel itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    try {
        graphics_ = createEditor(plugin, resources);
    } catch (const std::exception& e) {
        loadError_ = e.what();
    }

    // Applies the panel's change in size to the top-level window, which keeps the space taken by
    // anything around the panel. With the panel going from 600x400 to 900x600, a top-level client
    // area of 600x450 becomes 900x650.
    resizeHandler_ = [this](const wxSize& oldSize, const wxSize& newSize) {
        wxWindow* top = wxGetTopLevelParent(this);
        if (top != nullptr && top != this)
            top->SetClientSize(top->GetClientSize() + newSize - oldSize);
    };

    if (graphics_ != nullptr) {
        shown_ = wxBitmap(graphics_->width(), graphics_->height(), 24);
        graphics_->setScaleListener([this](double s) { applyScale(s); });
        graphics_->setPopupMenuHandler([this](const IPopupMenu& items, double x, double y) {
            wxMenu menu;
            for (int i = 0; i < items.size(); ++i)
                menu.Append(kFirstMenuId + i, wxString::FromUTF8(items.item(i)));
            const double s = graphics_->scale();
            // Blocks until the user picks or dismisses, so the editor gets its answer as a return
            // value. Menu coordinates are window pixels, hence the multiplication by the scale.
            // Picking the third item returns kFirstMenuId + 2 and yields 2; a dismissed menu
            // yields -1.
            const int id = GetPopupMenuSelectionFromUser(
                menu, wxPoint(static_cast<int>(x * s), static_cast<int>(y * s)));
            return id == wxID_NONE ? -1 : id - kFirstMenuId;
        });
        // Fills shown_ before the first paint event can arrive.
        present(graphics_->draw());
        SetClientSize(scaledSize());
        SetMinClientSize(scaledSize());
        // The frame timer runs only after input made something dirty (see
        // scheduleFrame): idle, the panel wakes for its idle tick alone.
    } else {
        SetClientSize(DoGetBestClientSize());
    }

    Bind(wxEVT_PAINT, &EditorPanel::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &EditorPanel::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &EditorPanel::onLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &EditorPanel::onLeftDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &EditorPanel::onRightDown, this);
    Bind(wxEVT_MOTION, &EditorPanel::onMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &EditorPanel::onWheel, this);
    Bind(wxEVT_LEAVE_WINDOW, &EditorPanel::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &EditorPanel::onCaptureLost, this);
    // Both timers send their events to this panel, so the ids are what keeps the frame and idle
    // handlers apart.
    Bind(wxEVT_TIMER, &EditorPanel::onFrameTimer, this, frameTimer_.GetId());
    Bind(wxEVT_TIMER, &EditorPanel::onIdleTimer, this, idleTimer_.GetId());
    idleTimer_.Start(kIdlePeriodMs);
}

EditorPanel::~EditorPanel() {
    frameTimer_.Stop();
    idleTimer_.Stop();
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture,
    // which happens if the panel closes in mid-drag.
    if (HasCapture()) ReleaseMouse();
    graphics_.reset(); // detaches from the plug-in
}

// Rounds to the nearest pixel: an editor 301 wide at scale 1.5 gives 451.5, so 452. Without an
// editor the present size is kept.
wxSize EditorPanel::scaledSize() const {
    if (graphics_ == nullptr) return GetClientSize();
    const double s = graphics_->scale();
    return wxSize(static_cast<int>(std::lround(graphics_->width() * s)),
                  static_cast<int>(std::lround(graphics_->height() * s)));
}

wxSize EditorPanel::DoGetBestClientSize() const {
    // Without an editor, room for the error message.
    return graphics_ != nullptr ? scaledSize() : FromDIP(wxSize(640, 120));
}

// Works in two passes: the regions are first copied unscaled into shown_, then their scaled
// outlines are invalidated. Needs a non-null graphics_, which its callers check. The inner block
// ends the memory DC before shown_ is used elsewhere, since a bitmap may be selected into one DC
// at a time.
void EditorPanel::present(const std::vector<IRect>& regions) {
    if (regions.empty()) return;
    const ImageBuffer& frame = graphics_->frameBuffer();
    const double s = graphics_->scale();
    {
        wxMemoryDC memory(shown_);
        for (const IRect& r : regions) {
            // The frame buffer is opaque, so its premultiplied colour is the colour.
            wxImage image(r.width(), r.height(), false);
            // wxImage stores three packed bytes per pixel and the frame buffer four, so the source
            // advances by 4 and the target by 3. The image was created uncleared because this loop
            // writes all of it.
            unsigned char* rgb = image.GetData();
            for (int y = r.top; y < r.bottom; ++y) {
                const uint8_t* p = frame.pixel(r.left, y);
                for (int x = r.left; x < r.right; ++x, p += 4, rgb += 3)
                    std::memcpy(rgb, p, 3);
            }
            memory.DrawBitmap(wxBitmap(image, 24), r.left, r.top, false);
        }
    }
    for (const IRect& r : regions) {
        // Widened by a pixel so smoothing at the edges of the region is repainted too.
        const int left = static_cast<int>(std::floor(r.left * s)) - 1;
        const int top = static_cast<int>(std::floor(r.top * s)) - 1;
        const int right = static_cast<int>(std::ceil(r.right * s)) + 1;
        const int bottom = static_cast<int>(std::ceil(r.bottom * s)) + 1;
        RefreshRect(wxRect(left, top, right - left, bottom - top), false);
    }
}

// Update() makes wxWidgets deliver the pending paint before returning, so areas invalidated
// earlier are repainted even if the editor has nothing dirty.
void EditorPanel::drawNow() {
    if (graphics_ != nullptr && graphics_->isDirty()) present(graphics_->draw());
    Update();
}

// The argument is unused: scaledSize reads the scale from the editor. The old size has to be read
// before resizing, as the handler works from the difference, and the minimum is moved first so
// that shrinking never asks for less than the minimum in force.
void EditorPanel::applyScale(double) {
    const wxSize oldSize = GetClientSize();
    const wxSize newSize = scaledSize();
    SetMinClientSize(newSize);
    SetClientSize(newSize);
    if (resizeHandler_) resizeHandler_(oldSize, newSize);
    Refresh(false);
}

// Inverse of the scaling done when painting: at scale 1.5, window position 300 is editor position
// 200. The result keeps its fraction.
double EditorPanel::toEditor(int windowCoordinate) const {
    return graphics_ != nullptr ? windowCoordinate / graphics_->scale() : windowCoordinate;
}

IMouseMod EditorPanel::modifiers(const wxMouseEvent& e) const {
    IMouseMod mod;
    // A right press asks for the context menu; every other event counts as the left button's.
    mod.right = e.RightDown();
    mod.left = !mod.right;
    mod.shift = e.ShiftDown();
    mod.ctrl = e.ControlDown();
    mod.alt = e.AltDown();
    return mod;
}

void EditorPanel::onPaint(wxPaintEvent&) {
    // Has to be created even when nothing gets drawn, since on some platforms this is what marks
    // the area as painted; otherwise paint events would keep coming.
    wxPaintDC dc(this);
    if (graphics_ == nullptr) {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetTextForeground(wxColour(255, 120, 100));
        dc.DrawText("The editor could not be opened:", FromDIP(wxPoint(12, 12)));
        dc.DrawText(wxString::FromUTF8(loadError_), FromDIP(wxPoint(12, 36)));
        return;
    }
    const double s = graphics_->scale();
    // At exactly 1.0 bitmap and window pixels coincide, so the update rectangles are copied
    // without resampling. At other scales the whole bitmap is drawn and the paint DC clips it to
    // the update region.
    if (s == 1.0) {
        wxMemoryDC memory(shown_);
        for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
            const wxRect r = it.GetRect();
            dc.Blit(r.x, r.y, r.width, r.height, &memory, r.x, r.y);
        }
        return;
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc == nullptr) return;
    gc->SetInterpolationQuality(wxINTERPOLATION_GOOD);
    gc->Scale(s, s);
    gc->DrawBitmap(shown_, 0, 0, graphics_->width(), graphics_->height());
}

void EditorPanel::onLeftDown(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (graphics_ == nullptr) return;
    // The capture keeps motion and the release coming when a drag leaves the panel. The check
    // avoids capturing twice, which would need two releases.
    if (!HasCapture()) CaptureMouse();
    graphics_->onMouseDown(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e));
}

void EditorPanel::onLeftUp(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (HasCapture()) ReleaseMouse();
    if (graphics_ != nullptr)
        graphics_->onMouseUp(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e));
}

// wxWidgets sends this in place of the second press, so it takes the capture like onLeftDown; the
// release that follows gives it back.
void EditorPanel::onLeftDoubleClick(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (graphics_ == nullptr) return;
    if (!HasCapture()) CaptureMouse();
    graphics_->onMouseDoubleClick(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e));
}

void EditorPanel::onRightDown(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (graphics_ != nullptr)
        graphics_->onMouseDown(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e));
}

void EditorPanel::onMotion(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (graphics_ != nullptr)
        graphics_->onMouseMove(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e));
}

void EditorPanel::onWheel(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    if (graphics_ == nullptr || e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    // Converts rotation to wheel notches, with 120 as the divisor if the event reports none. A
    // rotation of 240 gives 2.0, and -60 from a finer wheel gives -0.5.
    const int step = e.GetWheelDelta() > 0 ? e.GetWheelDelta() : 120;
    graphics_->onMouseWheel(toEditor(e.GetX()), toEditor(e.GetY()), modifiers(e),
                            double(e.GetWheelRotation()) / step);
}

void EditorPanel::onLeave(wxMouseEvent& e) {
    const FrameAfter frame(*this);
    lastMouse_ = e.GetPosition();
    if (graphics_ != nullptr) graphics_->onMouseOut();
}

// The system took the capture away, so no button release may follow. The drag is ended at the last
// recorded position, because this event carries none.
void EditorPanel::onCaptureLost(wxMouseCaptureLostEvent&) {
    const FrameAfter frame(*this);
    if (graphics_ != nullptr)
        graphics_->onMouseUp(toEditor(lastMouse_.x), toEditor(lastMouse_.y), IMouseMod{});
}

// A running timer is left alone, so a stream of motion events cannot keep postponing the frame. At
// 60 fps the delay is 1000 / 60 = 16 ms; above 1000 fps the division gives 0, which is raised to
// 1.
void EditorPanel::scheduleFrame() {
    if (graphics_ != nullptr && graphics_->isDirty() && !frameTimer_.IsRunning())
        frameTimer_.StartOnce(std::max(1, 1000 / graphics_->fps()));
}

// Checks for dirt again because the idle timer or drawNow may have drawn since this timer was
// started.
void EditorPanel::onFrameTimer(wxTimerEvent&) {
    if (graphics_ != nullptr && graphics_->isDirty()) present(graphics_->draw());
}

void EditorPanel::onIdleTimer(wxTimerEvent&) {
    // Called before the null check so the plug-in keeps its idle processing when the editor failed
    // to open.
    plugin_.idleCallback();
    if (graphics_ == nullptr) return;
    graphics_->onIdle(IGraphics::Clock::now());
    // What the instrument's records changed is drawn in the same wake-up.
    if (graphics_->isDirty()) present(graphics_->draw());
}
