// The Xlib view's context menus: Xlib has none, so the toolkit draws the
// menu (PopupMenuPicture) over the editor's picture in the view's own window
// and the view runs it modally, as toolkits run theirs: the pointer is
// grabbed, moving highlights the item under it, a release or press on an
// item chooses it, a press outside dismisses the menu. The editor's own frame
// buffer is never drawn into, so what the editor shows stays its own.

#include "X11EditorView.h"

#include <poll.h>

#include <chrono>

#include "PopupMenuPicture.h"

// After the editor's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace {
// A menu nobody answers is dismissed after this long, so that a host whose
// window went away is never held.
constexpr std::chrono::seconds kMenuTimeout{60};
constexpr int kPollMs = 50;
} // namespace

int X11EditorView::runMenu(const IPopupMenu& menu, double x, double y) {
    const IFont* font = editor_.anyFont();
    if (!ok() || menu.empty() || font == nullptr) return -1;
    const PopupMenuPicture picture(menu, *font, x, y, editor_.bounds());
    const IRect area = picture.rect();
    int highlighted = -1;
    const auto show = [&] {
        ImageBuffer shown = editor_.frameBuffer();
        const ImageBuffer items = picture.render(highlighted);
        shown.blend(items, items.bounds(), area.left, area.top, area);
        copyFrom(area, shown);
        put(area);
        XFlush(display_);
    };
    editor_.draw(); // the picture under the menu is up to date
    copyFrame(editor_.bounds());
    put(editor_.bounds());
    show();
    const bool grabbed =
        XGrabPointer(display_, window_, False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime) == GrabSuccess;

    int chosen = -1;
    bool open = true;
    const auto deadline = std::chrono::steady_clock::now() + kMenuTimeout;
    while (open && std::chrono::steady_clock::now() < deadline) {
        if (XPending(display_) == 0) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, kPollMs);
            continue;
        }
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xany.window != window_) continue;
        switch (e.type) {
        case MotionNotify:
            if (const int item = picture.itemAt(e.xmotion.x, e.xmotion.y); item != highlighted) {
                highlighted = item;
                show();
            }
            break;
        case ButtonPress:
            if (e.xbutton.button != Button1 && e.xbutton.button != Button3) break;
            chosen = picture.itemAt(e.xbutton.x, e.xbutton.y);
            open = false; // on an item: chosen; elsewhere: dismissed
            break;
        case ButtonRelease:
            // A release on an item chooses it (press, move, release); one
            // elsewhere (the opening press let go) leaves the menu open.
            if (const int item = picture.itemAt(e.xbutton.x, e.xbutton.y); item >= 0) {
                chosen = item;
                open = false;
            }
            break;
        case Expose:
            show();
            break;
        default:
            break;
        }
    }
    if (grabbed) XUngrabPointer(display_, CurrentTime);
    copyFrame(area); // the editor's picture again where the menu was
    put(area);
    XFlush(display_);
    return chosen;
}
