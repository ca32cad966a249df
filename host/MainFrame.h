#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <wx/frame.h>
#include <wx/timer.h>

#include "StandaloneCore.h"

class IPlugAPP;

// The main window "Corvane": the editor as its whole client area (the editor
// panel also runs the plug-in's idle work every 20 ms) and the "&File",
// "&Edit" and "&Help" menus. Edit holds Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z,
// Ctrl+Y), named after the step they act on. Help > Read Manual shows the manual in a window of its
// own, or says where the file is when it cannot be read.
class MainFrame final : public wxFrame {
public:
    using EditMenuState = StandaloneCore::EditMenuState;
    struct Actions {
        std::function<void()> preferences;
        std::function<void()> shutdown;       // stops audio and MIDI before the window goes
        std::function<bool()> raiseRequested; // polled every 100 ms: a later start knocked
        std::function<void()> checkAudio;     // polled every 100 ms: has the stream ended?
        std::function<void(int)> document;    // a File menu command (menu_ids::kNew ...)
        std::function<std::string()> title;   // polled every 100 ms: the window title
        std::function<void(int)> edit;        // menu_ids::kUndo or kRedo
        // Asked when the Edit menu opens: its items' names ("Undo Cut off")
        // and whether they can act.
        std::function<EditMenuState()> editState;
        std::function<void(bool begins)> gesture; // the editor's gestures (IGraphics)
        // Asked when the user closes the window (not when a signal forces it):
        // false keeps it open (unsaved changes, and the user cancelled).
        std::function<bool()> mayClose;
        // A key of the computer keyboard's piano went down or up (true: it is
        // one); Space toggles STOP.
        std::function<bool(int key, bool down, bool shift)> pianoKey;
        std::function<void()> toggleStop;
        std::function<bool()> tapTempo; // Enter; true when "Tempo" changed
        std::function<void(const std::filesystem::path&)> openExample; // File > Open Example
    };

    MainFrame(IPlugAPP& plugin, Actions actions);

    void bringToFront();
    // The editor takes every control's value from its parameter (after a
    // whole state was loaded).
    void refreshEditor();
    // Ends a gesture of the editor that is under way (before an undo).
    void endEditorGesture();

private:
    void buildMenu();
    void createEditor();
    void openManual();
    // The Undo and Redo names; with `open` (the menu is showing) also whether
    // they can act (closed, both stay enabled so that their keys always work).
    void updateEditMenu(bool open);
    void onTimer(wxTimerEvent&);
    void onClose(wxCloseEvent& event);
    void onKey(wxKeyEvent& event, bool down);

    IPlugAPP& plugin_;
    Actions actions_;
    wxWindow* editor_ = nullptr;
    wxWindow* manual_ = nullptr; // the open manual window, if any
    wxMenu* editMenu_ = nullptr;
    wxTimer raiseTimer_; // polls for knocks from later starts and for a lost stream
};
