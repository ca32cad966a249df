#include "X11EditorView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

namespace {

// A second left press within this time and distance of the first is a double click.
constexpr unsigned long kDoubleClickMs = 400;
// Applied to each axis separately, so the second press may fall anywhere in a square reaching 4
// pixels to every side of the first.
constexpr int kDoubleClickDistance = 4;

// Gives the position of a colour mask's lowest set bit: 0xFF0000 yields 16 and 0x00FF00 yields 8.
// An empty mask yields 0, as counting its zeros would give the full width of the type, which is no
// valid shift.
int shiftOf(unsigned long mask) {
    return mask == 0 ? 0 : std::countr_zero(mask);
}

ViewEvent event(ViewEvent::Kind kind, int x, int y, unsigned int state) {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.shift = (state & ShiftMask) != 0;
    e.ctrl = (state & ControlMask) != 0;
    e.alt = (state & Mod1Mask) != 0;
    return e;
}

} // namespace

X11EditorView::X11EditorView(IGraphics& editor, unsigned long parent, std::function<void()> tick,
                             const char* displayName)
    : editor_(editor), host_(editor, *this, std::move(tick), EditorHost::Scaling::One) {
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
    host_.start();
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
    // Xlib buffers requests; without the flush the change could wait until the next tick.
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
        case ButtonPress:
            buttonPressed(e.xbutton.button, e.xbutton.time, e.xbutton.x, e.xbutton.y,
                          e.xbutton.state);
            break;
        case ButtonRelease:
            if (e.xbutton.button == Button1)
                host_.handle(
                    event(ViewEvent::Kind::Release, e.xbutton.x, e.xbutton.y, e.xbutton.state));
            break;
        case MotionNotify: {
            // Only the latest position of a run of motion events matters.
            XEvent next;
            while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &next))
                e = next;
            host_.handle(event(ViewEvent::Kind::Move, e.xmotion.x, e.xmotion.y, e.xmotion.state));
            break;
        }
        case LeaveNotify:
            // The grab of a press sends a leave too: only a plain one counts.
            if (e.xcrossing.mode == NotifyNormal)
                host_.handle(
                    event(ViewEvent::Kind::Leave, e.xcrossing.x, e.xcrossing.y, e.xcrossing.state));
            break;
        default:
            break;
        }
    }
}

// Each byte is widened to 32 unsigned bits before shifting, so a channel in the top byte cannot
// run into a sign bit. With shifts 16, 8 and 0 and opaque_ 0xFF000000, the bytes 12 34 56 (hex)
// become 0xFF123456.
uint32_t X11EditorView::toPixel(const uint8_t* rgba) const {
    // The frame buffer is opaque, so its premultiplied colour is the colour.
    return (uint32_t{rgba[0]} << redShift_) | (uint32_t{rgba[1]} << greenShift_) |
           (uint32_t{rgba[2]} << blueShift_) | opaque_;
}

void X11EditorView::buttonPressed(unsigned int button, unsigned long time, int x, int y,
                                  unsigned int state) {
    if (button == Button4 || button == Button5) {
        ViewEvent e = event(ViewEvent::Kind::Wheel, x, y, state);
        e.wheel = button == Button4 ? 1.0 : -1.0;
        host_.handle(e);
    } else if (button == Button1) {
        const bool twice = !pressWasDouble_ && time - lastPressTime_ <= kDoubleClickMs &&
                           std::abs(x - lastPressX_) <= kDoubleClickDistance &&
                           std::abs(y - lastPressY_) <= kDoubleClickDistance;
        pressWasDouble_ = twice;
        lastPressTime_ = time;
        lastPressX_ = x;
        lastPressY_ = y;
        host_.handle(
            event(twice ? ViewEvent::Kind::DoublePress : ViewEvent::Kind::Press, x, y, state));
    } else if (button == Button3) {
        ViewEvent e = event(ViewEvent::Kind::Press, x, y, state);
        e.button = ViewEvent::Button::Right;
        host_.handle(e);
    }
}

void X11EditorView::copyFrame(const IRect& region) {
    copyFrom(region, editor_.frameBuffer());
}

void X11EditorView::copyFrom(const IRect& region, const ImageBuffer& frame) {
    const IRect r = region.intersection(editor_.bounds());
    if (r.empty() || !ok()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = frame.pixel(r.left, y);
        uint32_t* out = pixels_.data() + static_cast<std::size_t>(y) * editor_.width() + r.left;
        for (int x = r.left; x < r.right; ++x, p += 4)
            *out++ = toPixel(p);
    }
}

void X11EditorView::invalidate(const IRect& area) {
    put(area);
}

void X11EditorView::put(const IRect& area) {
    const IRect r = area.intersection(editor_.bounds());
    if (r.empty() || !ok()) return;
    XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

void X11EditorView::flush() {
    for (const IRect& r : exposed_)
        put(r);
    exposed_.clear();
    XFlush(display_);
}

void X11EditorView::present() {
    if (!ok()) return;
    host_.drawDirty();
    flush();
}

void X11EditorView::pump(IGraphics::Clock::time_point now) {
    // Input first, so that records the instrument sends back for a click
    // (the tick's idle call) are shown in the same pump.
    processEvents();
    host_.idle(now);
    if (ok()) flush();
}
