#pragma once

#include <memory>
#include <wx/app.h>

class DocumentDialogs;
class SingleInstance;
class MainFrame;
class StandaloneCore;

// The standalone application on wxWidgets: the window around StandaloneCore,
// with ALSA/JACK devices.
class StandaloneApp final : public wxApp {
public:
    StandaloneApp();
    ~StandaloneApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // SIGTERM and SIGINT close the main window as its close box does; an open
    // Preferences dialog is cancelled first. During a message box (the device
    // error box, About) the request waits until the box is closed.
    void requestClose();

private:
    void showPreferences();
    void editCommand(int id);
    void shutdown();

    bool secondInstance_ = false;
    bool closeRequested_ = false;
    class PreferencesDialog* preferences_ = nullptr;
    unsigned signalSources_[2] = {0, 0};
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::unique_ptr<StandaloneCore> core_;
    MainFrame* frame_ = nullptr;
};
