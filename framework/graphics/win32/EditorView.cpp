/*
 * Turns the messages of a child window into ViewEvents for host_ and puts what the host draws on
 * the screen. Input goes from windowProc through handle() to the host; the host answers through
 * the ViewSurface overrides, where copyFrame() fills shown_ and invalidate() marks window areas
 * for a later WM_PAINT to blit. Regions for shown_ are in unscaled editor pixels, invalidated
 * areas and sizes in window pixels. shown_ must have its size before the host starts, since
 * copyFrame() writes into it without a bounds check.
 */
#include "EditorView.h"

#include <windowsx.h>

#include "IPlugAPP.h"
#include "win32/WindowsText.h"

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kIdleTimer = 2;
constexpr const wchar_t* kClassName = L"CorvaneEditorView";

// The flag has no lock, so views must be created on one thread.
void registerClass() {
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

// The MK_ flags of a mouse message cover Shift and Ctrl but not Alt, so Alt is read from the
// keyboard state, where a negative value means the key is down.
ViewEvent event(ViewEvent::Kind kind, int x, int y, WPARAM keys) {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.shift = (keys & MK_SHIFT) != 0;
    e.ctrl = (keys & MK_CONTROL) != 0;
    e.alt = GetKeyState(VK_MENU) < 0;
    return e;
}

COLORREF colour(EditorHost::Colour c) {
    return RGB(c.red, c.green, c.blue);
}

} // namespace

EditorView::EditorView(HWND parent, IPlugAPP& plugin, const ResourceLocator& resources)
    : host_(plugin, resources, *this) {
    createWindow(parent);
}

EditorView::EditorView(HWND parent, IGraphics& editor, std::function<void()> tick)
    : host_(editor, *this, std::move(tick)) {
    createWindow(parent);
}

// Shared by both constructors. Without an editor there is nothing to copy or draw, so the host is
// not started and only the idle timer runs.
void EditorView::createWindow(HWND parent) {
    registerClass();
    SIZE size = scaledSize();
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            size.cx, size.cy, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ == nullptr) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Messages sent while CreateWindowExW ran went to DefWindowProcW. The user data is set before
    // the procedure is switched, so windowProc() can find the view from its first message.
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorView::windowProc));

    if (IGraphics* g = graphics()) {
        shown_.assign(static_cast<size_t>(g->width()) * g->height(), 0);
        host_.start();
        SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(host_.framePeriod().count()), nullptr);
    }
    SetTimer(hwnd_, kIdleTimer, static_cast<UINT>(EditorHost::kIdlePeriod.count()), nullptr);
}

// Capture is released while the view is still attached, so the resulting WM_CAPTURECHANGED still
// reaches host_. The user data is cleared before DestroyWindow, so the messages that call sends go
// to DefWindowProcW and not to a view being destroyed.
EditorView::~EditorView() {
    if (hwnd_ != nullptr) {
        KillTimer(hwnd_, kFrameTimer);
        KillTimer(hwnd_, kIdleTimer);
        if (GetCapture() == hwnd_) ReleaseCapture();
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

SIZE EditorView::scaledSize() const {
    const EditorHost::Size size = host_.scaledSize();
    return {static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
}

LRESULT CALLBACK EditorView::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<EditorView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return view->handle(message, wParam, lParam);
}

// A leave request is good for one WM_MOUSELEAVE. The flag avoids asking again on each move;
// handle() clears it on leaving, and a failed request leaves it false so that the next move
// retries.
void EditorView::trackLeave() {
    if (tracking_) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd_;
    tracking_ = TrackMouseEvent(&track) != FALSE;
}

LRESULT EditorView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    using Kind = ViewEvent::Kind;
    // These macros keep the sign: with the mouse captured, a pointer left of or above the window
    // gives negative coordinates. Messages without a position, such as WM_CAPTURECHANGED, yield
    // values that mean nothing here.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // every pixel is painted
    case WM_TIMER:
        if (wParam == kFrameTimer)
            host_.drawDirty();
        else if (wParam == kIdleTimer)
            host_.idle(IGraphics::Clock::now());
        return 0;
    case WM_LBUTTONDOWN:
        host_.handle(event(Kind::Press, x, y, wParam));
        return 0;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so a double click reaches the host
    // as Press, Release, DoublePress, Release.
    case WM_LBUTTONDBLCLK:
        host_.handle(event(Kind::DoublePress, x, y, wParam));
        return 0;
    case WM_LBUTTONUP:
        host_.handle(event(Kind::Release, x, y, wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse during a press (after our own
        // release the host holds no press, and this ends nothing).
        host_.handle(event(Kind::CaptureLost, x, y, 0));
        return 0;
    case WM_RBUTTONDOWN: {
        ViewEvent e = event(Kind::Press, x, y, wParam);
        e.button = ViewEvent::Button::Right;
        host_.handle(e);
        return 0;
    }
    case WM_MOUSEMOVE:
        trackLeave();
        host_.handle(event(Kind::Move, x, y, wParam));
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        host_.handle(event(Kind::Leave, x, y, 0));
        return 0;
    case WM_MOUSEWHEEL: {
        POINT p{x, y}; // the wheel reports screen coordinates
        ScreenToClient(hwnd_, &p);
        ViewEvent e = event(Kind::Wheel, p.x, p.y, GET_KEYSTATE_WPARAM(wParam));
        // One notch is WHEEL_DELTA, 120, so a delta of -240 becomes -2.0 and a fine wheel's 30
        // becomes 0.25. Dividing as double keeps the fraction.
        e.wheel = GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA);
        host_.handle(e);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

// Packs RGBA bytes into 0x00RRGGBB, the layout paint() declares to GDI: bytes 12 34 56 (hex)
// become 0x00123456. The region must lie inside the editor. With a width of 400, the pixel at left
// 10 in row 2 is element 2 * 400 + 10 = 810.
void EditorView::copyFrame(const IRect& r) {
    IGraphics* g = graphics();
    const ImageBuffer& frame = g->frameBuffer();
    const int width = g->width();
    // The frame buffer is opaque, so its premultiplied colour is the colour.
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = frame.pixel(r.left, y);
        uint32_t* out = shown_.data() + static_cast<size_t>(y) * width + r.left;
        for (int x = r.left; x < r.right; ++x, p += 4)
            *out++ = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
}

void EditorView::invalidate(const IRect& a) {
    if (hwnd_ == nullptr) return;
    RECT area{a.left, a.top, a.right, a.bottom};
    InvalidateRect(hwnd_, &area, FALSE);
}

// ReleaseCapture would also take the mouse from another window of this thread, hence the ownership
// test. It sends WM_CAPTURECHANGED before returning, so handle() is entered again from here.
void EditorView::setCapture(bool held) {
    if (held)
        SetCapture(hwnd_);
    else if (GetCapture() == hwnd_)
        ReleaseCapture();
}

// shown_ keeps its size because it is unscaled; only the stretch in paint() changes. The handler
// runs last, when the child already has its new size.
void EditorView::resize(int width, int height) {
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (resizeHandler_) resizeHandler_(width, height);
}

void EditorView::paint() {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT. Both
    // ways out of this function need the matching EndPaint.
    HDC dc = BeginPaint(hwnd_, &ps);
    IGraphics* g = graphics();
    if (g == nullptr) {
        const EditorHost::ErrorScreen screen = host_.errorScreen();
        RECT all;
        GetClientRect(hwnd_, &all);
        HBRUSH background = CreateSolidBrush(colour(screen.background));
        FillRect(dc, &all, background);
        DeleteObject(background);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour(screen.text));
        for (const EditorHost::TextLine& line : screen.lines) {
            const std::wstring text = windows_text::wide(line.text);
            TextOutW(dc, line.x, line.y, text.c_str(), static_cast<int>(text.size()));
        }
        EndPaint(hwnd_, &ps);
        return;
    }
    const int width = g->width();
    const int height = g->height();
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
    if (g->scale() == 1.0) {
        SetStretchBltMode(dc, COLORONCOLOR);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        // HALFTONE stretching needs the brush origin set again after the mode is chosen, or the
        // brush pattern can be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, width, height, shown_.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd_, &ps);
}

// Blocks until the user chooses or dismisses; x and y are client pixels. TPM_RETURNCMD hands back
// the item id instead of posting a WM_COMMAND. Choosing the third item returns id 3, so index 2;
// dismissal returns 0, so -1.
int EditorView::popupMenu(const IPopupMenu& items, int x, int y) {
    HMENU menu = CreatePopupMenu();
    // Item ids count from 1: TrackPopupMenu returns 0 when the menu is dismissed.
    for (int i = 0; i < items.size(); ++i)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1),
                    windows_text::wide(items.item(i)).c_str());
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(hwnd_, &p);
    const int chosen = TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, p.x,
        p.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    return chosen - 1;
}
