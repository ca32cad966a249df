/*
 * Walks the X window tree to find windows by title, then closes or focuses them by id, and copies
 * pixels off the screen. Lookups start at the root and recurse, so a match may sit at any depth,
 * such as inside a window manager's frame. What find returns is a snapshot: its position does not
 * follow a window that moves later.
 */
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <functional>
#include <thread>

namespace {

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are dropped here and the failed call's return value tells
// instead.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

bool titled(Display* d, ::Window w, const std::string& title) {
    char* name = nullptr;
    bool match = false;
    if (XFetchName(d, w, &name) && name != nullptr) match = title == name;
    if (name != nullptr) XFree(name);
    return match;
}

::Window search(Display* d, ::Window w, const std::string& title) {
    // A window with the right title that is not viewable does not end the search; its children are
    // still tried.
    XWindowAttributes a;
    if (titled(d, w, title) && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
        return w;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = search(d, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

} // namespace

XSession::XSession(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    // The handler is process-wide, not tied to this display.
    XSetErrorHandler(&ignoreErrors);
}

XSession::~XSession() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<XSession::Window> XSession::find(const std::string& title,
                                               std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The body runs before the clock is checked, so a timeout of 0 ms still looks once.
    do {
        const ::Window w = search(display_, DefaultRootWindow(display_), title);
        if (w != 0) {
            XWindowAttributes a;
            ::Window child = 0;
            Window out;
            out.id = w;
            if (XGetWindowAttributes(display_, w, &a)) {
                out.width = a.width;
                out.height = a.height;
                // The attributes give a position relative to the parent, which may be a frame;
                // translating the window's own (0, 0) gives root coordinates.
                XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &out.x,
                                      &out.y, &child);
            }
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

bool XSession::gone(const std::string& title, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (search(display_, DefaultRootWindow(display_), title) != 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int XSession::popupCount() {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int popups = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return 0;
    // Direct children of the root suffice, since override-redirect windows are not reparented into
    // frames.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            a.override_redirect)
            ++popups;
    }
    if (children != nullptr) XFree(children);
    return popups;
}

void XSession::requestClose(const Window& window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window.id, False, NoEventMask, &e);
    // No reply is awaited, so without the flush the event could stay in Xlib's output buffer.
    XFlush(display_);
}

void XSession::focus(const Window& window) {
    XSetInputFocus(display_, window.id, RevertToParent, CurrentTime);
    XFlush(display_);
}

std::vector<uint32_t> XSession::capture(int x, int y, int width, int height) {
    std::vector<uint32_t> pixels;
    if (display_ == nullptr || width <= 0 || height <= 0) return pixels;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Pixel (col, row) lands at index row * width + col; the mask drops bits above the 24 colour
    // bits, so they cannot make equal pictures differ.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}
