#include "X11EditorView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

namespace {

// A second left press within this time and distance of the first is a double click.
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 4;

int shiftOf(unsigned long mask) {
    return mask == 0 ? 0 : std::countr_zero(mask);
}

IMouseMod modifiers(unsigned int state, bool rightPress) {
    IMouseMod mod;
    mod.right = rightPress;
    mod.left = !rightPress;
    mod.shift = (state & ShiftMask) != 0;
    mod.ctrl = (state & ControlMask) != 0;
    mod.alt = (state & Mod1Mask) != 0;
    return mod;
}

} // namespace

X11EditorView::X11EditorView(IGraphics& editor, unsigned long parent, const char* displayName)
    : editor_(editor) {
    display_ = XOpenDisplay(displayName);
    if (display_ == nullptr) return;
    // The window takes its parent's visual (a host's window may be 32-bit
    // with alpha): a differing visual would need a colormap of its own.
    XWindowAttributes parentAttributes;
    if (XGetWindowAttributes(display_, parent, &parentAttributes) == 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    Visual* visual = parentAttributes.visual;
    const int depth = parentAttributes.depth;
    if (visual->c_class != TrueColor || depth < 24) {
        // The frame buffer is copied as 8-bit channels only.
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    redShift_ = shiftOf(visual->red_mask);
    greenShift_ = shiftOf(visual->green_mask);
    blueShift_ = shiftOf(visual->blue_mask);
    // Bits of a 32-bit pixel outside the colour masks are alpha: opaque.
    opaque_ =
        depth == 32
            ? ~static_cast<uint32_t>(visual->red_mask | visual->green_mask | visual->blue_mask)
            : 0;

    const auto width = static_cast<unsigned>(editor_.width());
    const auto height = static_cast<unsigned>(editor_.height());
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | StructureNotifyMask;
    attributes.background_pixel = opaque_;
    attributes.border_pixel = 0;
    window_ = XCreateWindow(display_, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWEventMask | CWBackPixel | CWBorderPixel, &attributes);
    if (window_ == 0) return;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    image_ = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                          reinterpret_cast<char*>(pixels_.data()), width, height, 32, 0);
    if (image_ == nullptr) {
        XDestroyWindow(display_, window_);
        window_ = 0;
        return;
    }
    editor_.markAllDirty();
    editor_.setPopupMenuHandler(
        [this](const IPopupMenu& menu, double x, double y) { return runMenu(menu, x, y); });
    XMapWindow(display_, window_);
    // The host looks the window up on its own connection right away: it must
    // exist on the server by then.
    XSync(display_, False);
}

X11EditorView::~X11EditorView() {
    if (display_ == nullptr) return;
    if (window_ != 0) editor_.setPopupMenuHandler(nullptr);
    if (image_ != nullptr) {
        image_->data = nullptr; // the memory is pixels_
        XDestroyImage(image_);
    }
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

int X11EditorView::connectionFd() const {
    return display_ != nullptr ? ConnectionNumber(display_) : -1;
}

void X11EditorView::setVisible(bool visible) {
    if (!ok()) return;
    if (visible)
        XMapWindow(display_, window_);
    else
        XUnmapWindow(display_, window_);
    XFlush(display_);
}

void X11EditorView::processEvents() {
    if (!ok()) return;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xany.window != window_) continue;
        switch (e.type) {
        case Expose:
            exposed_.push_back(
                IRect::fromSize(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
            break;
        case ButtonPress: {
            const auto& b = e.xbutton;
            const double x = b.x, y = b.y;
            if (b.button == Button4 || b.button == Button5) {
                editor_.onMouseWheel(x, y, modifiers(b.state, false),
                                     b.button == Button4 ? 1.0 : -1.0);
            } else if (b.button == Button1) {
                const bool twice = !pressWasDouble_ && b.time - lastPressTime_ <= kDoubleClickMs &&
                                   std::abs(b.x - lastPressX_) <= kDoubleClickDistance &&
                                   std::abs(b.y - lastPressY_) <= kDoubleClickDistance;
                pressWasDouble_ = twice;
                lastPressTime_ = b.time;
                lastPressX_ = b.x;
                lastPressY_ = b.y;
                if (twice)
                    editor_.onMouseDoubleClick(x, y, modifiers(b.state, false));
                else
                    editor_.onMouseDown(x, y, modifiers(b.state, false));
            } else if (b.button == Button3) {
                editor_.onMouseDown(x, y, modifiers(b.state, true));
            }
            break;
        }
        case ButtonRelease:
            if (e.xbutton.button == Button1)
                editor_.onMouseUp(e.xbutton.x, e.xbutton.y, modifiers(e.xbutton.state, false));
            break;
        case MotionNotify: {
            // Only the latest position of a run of motion events matters.
            XEvent next;
            while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &next))
                e = next;
            editor_.onMouseMove(e.xmotion.x, e.xmotion.y, modifiers(e.xmotion.state, false));
            break;
        }
        case LeaveNotify:
            // A grab during a drag sends a leave too; the drag goes on.
            if (e.xcrossing.mode == NotifyNormal && editor_.capturedControl() == nullptr)
                editor_.onMouseOut();
            break;
        default:
            break;
        }
    }
}

uint32_t X11EditorView::toPixel(const uint8_t* rgba) const {
    // The frame buffer is opaque, so its premultiplied colour is the colour.
    return (uint32_t{rgba[0]} << redShift_) | (uint32_t{rgba[1]} << greenShift_) |
           (uint32_t{rgba[2]} << blueShift_) | opaque_;
}

void X11EditorView::put(const IRect& region, const ImageBuffer& frame) {
    const IRect r = region.intersection(editor_.bounds());
    if (r.empty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = frame.pixel(r.left, y);
        uint32_t* out = pixels_.data() + static_cast<std::size_t>(y) * editor_.width() + r.left;
        for (int x = r.left; x < r.right; ++x, p += 4)
            *out++ = toPixel(p);
    }
    XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

void X11EditorView::present() {
    if (!ok()) return;
    const std::vector<IRect> drawn = editor_.draw();
    for (const IRect& r : drawn)
        put(r);
    for (const IRect& r : exposed_)
        put(r);
    exposed_.clear();
    XFlush(display_);
}

void X11EditorView::pump(IGraphics::Clock::time_point now) {
    processEvents();
    editor_.onIdle(now);
    present();
}
