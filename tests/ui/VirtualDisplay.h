#pragma once

#include <string>
#include <sys/types.h>

#include "ImageBuffer.h"

// A private X server (Xvfb) for tests that open windows: started on a free
// display number, exported as DISPLAY, and stopped again by the destructor.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return pid_ > 0 && !name_.empty(); }
    const std::string& name() const { return name_; } // e.g. ":12"
    const std::string& error() const { return error_; }

    // The screen's pixels in the given rectangle, read from the server.
    ImageBuffer capture(int x, int y, int width, int height) const;
    // How many pop-up windows (menus, tooltips: mapped override-redirect
    // windows on the root) the screen shows now.
    int popupCount() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};
