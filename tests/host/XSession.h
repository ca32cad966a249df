#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// A client connection to the test's X server: finds windows by title and
// asks them to close, as a window manager would.
class XSession {
public:
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display_ != nullptr; }

    struct Window {
        unsigned long id = 0;
        int x = 0, y = 0; // on the screen
        int width = 0, height = 0;
    };
    // A mapped window with exactly this title, waiting up to the timeout.
    std::optional<Window> find(const std::string& title, std::chrono::milliseconds timeout);
    // Waits until no mapped window has this title; false when one still has
    // at the end of the timeout.
    bool gone(const std::string& title, std::chrono::milliseconds timeout);
    // How many pop-up windows (menus: mapped override-redirect windows on
    // the root) the screen shows now.
    int popupCount();
    // The window manager's close request (WM_DELETE_WINDOW).
    void requestClose(const Window& window);
    void focus(const Window& window);
    // The screen's pixels (0xRRGGBB) in a rectangle, row by row; empty when
    // the rectangle is not on the screen.
    std::vector<uint32_t> capture(int x, int y, int width, int height);

private:
    _XDisplay* display_ = nullptr;
};
