#pragma once

#ifdef _WIN32

#include <cstdio>
#include <functional>

#include <windows.h>

// A test host's top-level window on Windows, whose client area of the given
// size takes a plug-in's editor; destroyed with the object (after the host
// has taken the editor out of it).
class Win32HostWindow {
public:
    Win32HostWindow(const wchar_t* className, const wchar_t* title, int width, int height)
        : width_(width), height_(height) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
        RECT frame{0, 0, width, height};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        AdjustWindowRect(&frame, style, FALSE);
        window_ =
            CreateWindowExW(0, className, title, style, 0, 0, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~Win32HostWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    Win32HostWindow(const Win32HostWindow&) = delete;
    Win32HostWindow& operator=(const Win32HostWindow&) = delete;

    // Null when the window could not be made.
    HWND handle() const { return window_; }

    // Shows the window, says so on stdout ("editor WxH shown"), then runs
    // its messages for `seconds`, calling eachTurn() between them (about
    // every 5 ms).
    void showFor(double seconds, const std::function<void()>& eachTurn) {
        ShowWindow(window_, SW_SHOW);
        std::printf("editor %dx%d shown\n", width_, height_);
        std::fflush(stdout);
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
        while (GetTickCount64() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            eachTurn();
            Sleep(5);
        }
    }

private:
    HWND window_ = nullptr;
    int width_ = 0, height_ = 0;
};

#endif
