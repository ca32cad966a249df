#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "StandaloneCore.h"

class EditorView;
class IPlugAPP;

// The main window "Corvane" on Win32: the editor as its whole client area, a
// caption bar, system menu and minimise box, and the "&File", "&Edit" and
// "&Help" menus with the command ids of MenuIds.h and their keys (Ctrl+, for
// Preferences, Ctrl+S, Ctrl+O, Ctrl+Shift+S, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y).
// Per-monitor DPI aware: the editor is scaled by the monitor's DPI / 96.
class MainWindow {
public:
    using EditMenuState = StandaloneCore::EditMenuState;
    struct Actions {
        std::function<void()> preferences;
        std::function<void()> shutdown;       // stops audio and MIDI before the window goes
        std::function<bool()> raiseRequested; // polled every 100 ms: a later start knocked
        std::function<void()> poll;           // every 100 ms: lost stream, session writes
        std::function<void(int)> document;    // a File menu command (menu_ids::kNew ...)
        std::function<std::string()> title;   // polled every 100 ms: the window title
        std::function<void(int)> edit;        // menu_ids::kUndo or kRedo
        std::function<EditMenuState()> editState;
        std::function<void(bool begins)> gesture; // the editor's gestures
        std::function<void()> readManual;
        std::function<void()> cancelDialogs; // ends an open Preferences dialog as Cancel
    };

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
    void updateEditMenu();
    // The editor at the scale of a monitor with this DPI.
    void applyDpi(UINT dpi);
    void fitToEditor(int width, int height, bool centre);
    void command(int id);
    void close();

    IPlugAPP& plugin_;
    Actions actions_;
    HWND hwnd_ = nullptr;
    HMENU editMenu_ = nullptr;
    HACCEL keys_ = nullptr;
    bool closePending_ = false; // asked to close while a dialog was open
    std::unique_ptr<EditorView> editor_;
};
