#pragma once

// Buttons and modifier keys held during a mouse event.
struct IMouseMod {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    // Shift or Ctrl ask for fine adjustment.
    bool fine() const { return shift || ctrl; }
};
