/*
 * Starts Xvfb as a child process, learns its display number through a pipe and exports it as
 * DISPLAY. The constructor reports failure through the error text instead of throwing. Screen
 * capture and the pop-up count each open a short connection of their own, apart from the one the
 * windows use. The destructor stops the server and reaps it.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        // The child keeps the write end open across exec, since its number is what -displayfd
        // receives.
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output inherited
        // from the test process.
        _exit(127);
    }
    // With the parent's copy closed, the read below sees end of file if Xvfb dies, instead of
    // waiting out the deadline.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "fork failed";
        return;
    }
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most 100 ms at a time so the 20-second deadline is rechecked.
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not report a display (is the xvfb package installed?)";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // Marks the child as reaped, so the destructor does not signal or wait for it again.
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    // Also keeps -1 away from kill, where it would address every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

ImageBuffer VirtualDisplay::capture(int x, int y, int width, int height) const {
    ImageBuffer out(width, height);
    Display* d = XOpenDisplay(name_.c_str());
    // On failure the caller still gets a buffer of the requested size, just without screen pixels.
    if (d == nullptr) return out;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const unsigned long px = XGetPixel(image, col, row);
                // The pixel holds red, green and blue from the high byte down: 0x204060 gives 32,
                // 64 and 96.
                out.fill(IRect::fromSize(col, row, 1, 1), static_cast<uint8_t>(px >> 16),
                         static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), 255);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

int VirtualDisplay::popupCount() const {
    Display* d = XOpenDisplay(name_.c_str());
    if (d == nullptr) return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int popups = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Only direct children of the root are looked at. Ordinary frames are left out because
            // they do not set override_redirect.
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect)
                ++popups;
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(d);
    return popups;
}
