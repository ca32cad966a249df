/*
 * Hosts an editor in a Win32 child window. Mouse messages are converted to editor coordinates and
 * passed to graphics_; pictures go from its draw() through present(), which copies the changed
 * regions into shown_ and invalidates them, to paint(), which stretches shown_ over the window.
 * One timer draws dirty frames, the other runs the tick and the editor's idle work. If the editor
 * cannot be created, graphics_ stays null and the window shows the error text, so the handlers
 * check it before use.
 */
#include "EditorView.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "EditorFactory.h"
#include "IPlugAPP.h"
#include "win32/WindowsText.h"

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kIdleTimer = 2;
constexpr UINT kIdlePeriodMs = 20;
constexpr const wchar_t* kClassName = L"CorvaneEditorView";

void registerClass() {
    // A class name can be registered only once per module; later views reuse the class.
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Double clicks arrive as WM_LBUTTONDBLCLK, as the editor expects them.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW; // replaced per window in WM_NCCREATE
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    done = true;
}

} // namespace

EditorView::EditorView(HWND parent, IPlugAPP& plugin, const ResourceLocator& resources)
    : tick_([&plugin] { plugin.idleCallback(); }) {
    // A failed load must not escape: the window is still created, and paint() shows the message
    // kept here.
    try {
        owned_ = createEditor(plugin, resources);
        graphics_ = owned_.get();
    } catch (const std::exception& e) {
        loadError_ = e.what();
    }
    createWindow(parent);
}

// This editor belongs to the caller: owned_ stays empty, and the editor must outlive the view,
// whose destructor still calls it.
EditorView::EditorView(HWND parent, IGraphics& editor, std::function<void()> tick)
    : graphics_(&editor), tick_(std::move(tick)) {
    createWindow(parent);
}

void EditorView::createWindow(HWND parent) {
    registerClass();
    SIZE size = scaledSize();
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            size.cx, size.cy, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ == nullptr) return;
    // Both are set once CreateWindowExW() has returned, so messages sent during creation go to
    // DefWindowProcW. The view pointer comes first because windowProc() looks it up for each
    // message.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorView::windowProc));

    if (graphics_ != nullptr) {
        // One 32-bit pixel per unscaled editor pixel. Scaling happens in paint(), so applyScale()
        // need not resize this.
        shown_.assign(static_cast<size_t>(graphics_->width()) * graphics_->height(), 0);
        graphics_->setScaleListener([this](double) { applyScale(); });
        graphics_->setPopupMenuHandler([this](const IPopupMenu& menu, double x, double y) {
            return choosePopupItem(menu, x, y);
        });
        // Draws the first full frame at once, so shown_ holds a picture before the frame timer
        // starts.
        graphics_->markAllDirty();
        present(graphics_->draw());
        // Whole milliseconds, rounded down: 60 frames per second give 16. The lower bound of 1
        // covers rates above 1000.
        SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(std::max(1, 1000 / graphics_->fps())),
                 nullptr);
    }
    // Runs without an editor too, so tick_ is still called when loading failed.
    SetTimer(hwnd_, kIdleTimer, kIdlePeriodMs, nullptr);
}

EditorView::~EditorView() {
    if (hwnd_ != nullptr) {
        KillTimer(hwnd_, kFrameTimer);
        KillTimer(hwnd_, kIdleTimer);
        // Done while the view still receives messages, so the resulting WM_CAPTURECHANGED can end
        // a press in progress.
        if (GetCapture() == hwnd_) ReleaseCapture();
        // From here on messages go to DefWindowProcW, so those sent by DestroyWindow() do not
        // reach a view being destroyed.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (graphics_ != nullptr) {
        // Both handlers hold this view's address; a borrowed editor lives on and would otherwise
        // call a view that is gone.
        graphics_->setScaleListener(nullptr);
        graphics_->setPopupMenuHandler(nullptr);
    }
    owned_.reset(); // detaches from the plug-in
}

SIZE EditorView::scaledSize() const {
    if (graphics_ == nullptr) return {640, 120}; // room for the error message
    const double s = graphics_->scale();
    return {static_cast<LONG>(std::lround(graphics_->width() * s)),
            static_cast<LONG>(std::lround(graphics_->height() * s))};
}

LRESULT CALLBACK EditorView::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<EditorView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return view->handle(message, wParam, lParam);
}

// At scale 1.5, window coordinate 150 is editor coordinate 100.
double EditorView::toEditor(int windowCoordinate) const {
    return graphics_ != nullptr ? windowCoordinate / graphics_->scale() : windowCoordinate;
}

IMouseMod EditorView::modifiers(WPARAM keys, bool right) const {
    IMouseMod mod;
    // A right press asks for the context menu; every other event counts as the left button's.
    mod.right = right;
    mod.left = !right;
    mod.shift = (keys & MK_SHIFT) != 0;
    mod.ctrl = (keys & MK_CONTROL) != 0;
    // The message's key flags do not include Alt, so it is asked of the keyboard state.
    mod.alt = GetKeyState(VK_MENU) < 0;
    return mod;
}

// Windows sends one WM_MOUSELEAVE per request, so a new one is made at the first move after each
// leave. If the request fails, tracking_ stays false and the next move tries again.
void EditorView::trackLeave() {
    if (tracking_) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd_;
    tracking_ = TrackMouseEvent(&track) != FALSE;
}

LRESULT EditorView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // These macros keep the sign: coordinates go negative when a captured drag moves left of or
    // above the window. For messages without a position the values go unused.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // every pixel is painted
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            if (graphics_ != nullptr && graphics_->isDirty()) present(graphics_->draw());
        } else if (wParam == kIdleTimer) {
            // The tick comes before onIdle(), so values it changes are in place when the editor's
            // idle listeners look at them.
            if (tick_) tick_();
            if (graphics_ != nullptr) graphics_->onIdle(IGraphics::Clock::now());
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        lastMouse_ = {x, y};
        if (graphics_ == nullptr) return 0;
        pressed_ = true;
        // Capture keeps the moves and the release coming when a drag leaves the window.
        SetCapture(hwnd_);
        if (message == WM_LBUTTONDOWN)
            graphics_->onMouseDown(toEditor(x), toEditor(y), modifiers(wParam, false));
        else
            graphics_->onMouseDoubleClick(toEditor(x), toEditor(y), modifiers(wParam, false));
        return 0;
    case WM_LBUTTONUP:
        lastMouse_ = {x, y};
        // A release without a press seen by this window is dropped, so the editor gets no unpaired
        // onMouseUp() from here.
        if (!pressed_) return 0;
        // Cleared before ReleaseCapture(), which sends WM_CAPTURECHANGED at once; with pressed_
        // still set, that case would report the release a second time.
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (graphics_ != nullptr)
            graphics_->onMouseUp(toEditor(x), toEditor(y), modifiers(wParam, false));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse during a press: the press ends where it was last seen.
        if (pressed_ && graphics_ != nullptr) {
            pressed_ = false;
            graphics_->onMouseUp(toEditor(lastMouse_.x), toEditor(lastMouse_.y), IMouseMod{});
        }
        return 0;
    case WM_RBUTTONDOWN:
        lastMouse_ = {x, y};
        if (graphics_ != nullptr)
            graphics_->onMouseDown(toEditor(x), toEditor(y), modifiers(wParam, true));
        return 0;
    case WM_MOUSEMOVE:
        lastMouse_ = {x, y};
        trackLeave();
        if (graphics_ != nullptr)
            graphics_->onMouseMove(toEditor(x), toEditor(y), modifiers(wParam, false));
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        // During a press the drag goes on outside the window, so the editor is not told that the
        // pointer has left.
        if (graphics_ != nullptr && !pressed_) graphics_->onMouseOut();
        return 0;
    case WM_MOUSEWHEEL: {
        if (graphics_ == nullptr) return 0;
        POINT p{x, y}; // the wheel reports screen coordinates
        ScreenToClient(hwnd_, &p);
        // One notch is 120 units: -240 gives -2.0, and a finer wheel gives fractions.
        const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA);
        graphics_->onMouseWheel(toEditor(p.x), toEditor(p.y),
                                modifiers(GET_KEYSTATE_WPARAM(wParam), false), notches);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

void EditorView::present(const std::vector<IRect>& regions) {
    if (regions.empty()) return;
    const ImageBuffer& frame = graphics_->frameBuffer();
    const int width = graphics_->width();
    // The frame buffer is opaque, so its premultiplied colour is the colour.
    for (const IRect& r : regions)
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* p = frame.pixel(r.left, y);
            // shown_ is as wide as the editor, without padding. Each pixel becomes 0x00RRGGBB, the
            // layout paint() declares with 32-bit BI_RGB; alpha is dropped.
            uint32_t* out = shown_.data() + static_cast<size_t>(y) * width + r.left;
            for (int x = r.left; x < r.right; ++x, p += 4)
                *out++ = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    // Regions are in editor pixels and are scaled outwards: at 1.5, a region from 10 to 21
    // invalidates 14 to 33.
    const double s = graphics_->scale();
    for (const IRect& r : regions) {
        // Widened by a pixel so smoothing at the edges of the region is repainted too.
        RECT area{static_cast<LONG>(std::floor(r.left * s)) - 1,
                  static_cast<LONG>(std::floor(r.top * s)) - 1,
                  static_cast<LONG>(std::ceil(r.right * s)) + 1,
                  static_cast<LONG>(std::ceil(r.bottom * s)) + 1};
        InvalidateRect(hwnd_, &area, FALSE);
    }
}

void EditorView::paint() {
    PAINTSTRUCT ps;
    // BeginPaint() validates the update region; without it WM_PAINT would keep coming. Both paths
    // below must reach EndPaint().
    HDC dc = BeginPaint(hwnd_, &ps);
    if (graphics_ == nullptr) {
        RECT all;
        GetClientRect(hwnd_, &all);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 120, 100));
        const std::wstring first = L"The editor could not be opened:";
        const std::wstring reason = windows_text::wide(loadError_);
        TextOutW(dc, 12, 12, first.c_str(), static_cast<int>(first.size()));
        TextOutW(dc, 12, 36, reason.c_str(), static_cast<int>(reason.size()));
        EndPaint(hwnd_, &ps);
        return;
    }
    const int width = graphics_->width();
    const int height = graphics_->height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The whole picture each time: the window clips it to the update region.
    // At scale 1 the copy is pixel for pixel; otherwise smoothed.
    const SIZE size = scaledSize();
    if (graphics_->scale() == 1.0) {
        SetStretchBltMode(dc, COLORONCOLOR);
    } else {
        // HALFTONE averages source pixels, and Windows asks for the brush origin to be set again
        // after choosing it.
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, width, height, shown_.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd_, &ps);
}

// The picture in shown_ does not depend on the scale, so resizing the window and repainting it
// whole is enough.
void EditorView::applyScale() {
    const SIZE size = scaledSize();
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(hwnd_, nullptr, FALSE);
    // Called last, so the handler finds the window already at its new size.
    if (resizeHandler_) resizeHandler_(size.cx, size.cy);
}

// Returns the index of the chosen item, or -1 when the menu is dismissed. The call blocks
// meanwhile, but TrackPopupMenu() runs its own message loop, so timers and painting go on.
int EditorView::choosePopupItem(const IPopupMenu& items, double x, double y) {
    HMENU menu = CreatePopupMenu();
    // Item ids count from 1: TrackPopupMenu returns 0 when the menu is dismissed.
    for (int i = 0; i < items.size(); ++i)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1),
                    windows_text::wide(items.item(i)).c_str());
    const double s = graphics_->scale();
    // The menu wants screen coordinates, so the editor's point is first scaled to the window and
    // then moved to the screen.
    POINT p{static_cast<LONG>(x * s), static_cast<LONG>(y * s)};
    ClientToScreen(hwnd_, &p);
    // TPM_RETURNCMD makes the call return the chosen id itself, and TPM_NONOTIFY keeps menu
    // notifications from the window.
    const int chosen = TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, p.x,
        p.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    // The second item has id 2 and gives 1; a dismissed menu gives 0 - 1 = -1.
    return chosen - 1;
}
