#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowActions.h"

class EditorView;
class IPlugAPP;

// The main window "Corvane" on Win32: the editor as its whole client area, a
// caption bar, system menu and minimise box, the menus and keys of
// MenuCommands.h, and the keys the window plays with (window_keys: the
// computer keyboard's piano, Space, Enter). Per-monitor DPI aware: the editor
// is scaled by the monitor's DPI / 96.
class MainWindow {
public:
    using Actions = WindowActions;

    MainWindow(IPlugAPP& plugin, Actions actions);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND window() const { return hwnd_; }
    // Runs the message loop until the window is gone; returns the exit code.
    int run();
    void bringToFront();
    void refreshEditor();
    void endEditorGesture();

    // Makes the process per-monitor DPI aware where the system offers it.
    static void becomeDpiAware();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void buildMenu();
    HMENU examplesMenu();
    // A key for the window (window_keys); true when it was one.
    bool key(const MSG& message);
    void updateEditMenu();
    // The editor at the scale of a monitor with this DPI.
    void applyDpi(UINT dpi);
    void fitToEditor(int width, int height, bool centre);
    void command(int id);
    // The user asked to quit: closes once unsaved changes are settled.
    void quitAsked();
    void close();

    IPlugAPP& plugin_;
    Actions actions_;
    HWND hwnd_ = nullptr;
    HMENU editMenu_ = nullptr;
    HACCEL keys_ = nullptr;
    std::vector<std::filesystem::path> examples_; // File > Open Example, by item
    bool closePending_ = false;                   // asked to close while a dialog was open
    std::unique_ptr<EditorView> editor_;
};
