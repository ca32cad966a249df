#pragma once

#include <functional>
#include <wx/frame.h>
#include <wx/timer.h>

class IPlugAPP;

// The main window "Corvane": the editor as its whole client area, the "&File"
// and "&Help" menus, and the 20 ms timer that runs the plug-in's idle work.
class MainFrame final : public wxFrame {
public:
    struct Actions {
        std::function<void()> preferences;
        std::function<void()> shutdown;       // stops audio and MIDI before the window goes
        std::function<bool()> raiseRequested; // polled: a later start knocked
    };

    MainFrame(IPlugAPP& plugin, Actions actions);

    void bringToFront();

private:
    void buildMenu();
    void createEditor();
    void onTimer(wxTimerEvent&);
    void onClose(wxCloseEvent&);

    IPlugAPP& plugin_;
    Actions actions_;
    wxWindow* editor_ = nullptr;
    wxTimer idleTimer_;
    int raisePoll_ = 0;
};
