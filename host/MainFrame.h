#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <wx/frame.h>
#include <wx/timer.h>

#include "StandaloneCore.h"
#include "WindowActions.h"

class IPlugAPP;

// The main window "Corvane": the editor as its whole client area (the editor
// panel also runs the plug-in's idle work) and the menus and keys of
// MenuCommands.h. Undo and Redo are named after the step they act on. Help >
// Read Manual shows the manual in a window of its own, or says where the file
// is when it cannot be read.
class MainFrame final : public wxFrame {
public:
    using Actions = WindowActions;
    using EditMenuState = StandaloneCore::EditMenuState;

    MainFrame(IPlugAPP& plugin, Actions actions);

    void bringToFront();
    // The editor takes every control's value from its parameter (after a
    // whole state was loaded).
    void refreshEditor();
    // Ends a gesture of the editor that is under way (before an undo).
    void endEditorGesture();

private:
    void buildMenu();
    void appendExamples(wxMenu& menu, const char* label);
    void command(int id);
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
